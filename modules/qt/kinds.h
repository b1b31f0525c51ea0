// One class per object kind in the window: the widget it makes (with the
// signals that report the user's input to the sink), what of its record it
// shows beyond what every widget shows, and the scripted steps it takes as
// the toolkit's own input. The view keeps one instance per kind.
#pragma once
#include <QWidget>
#include <span>
#include <string>
#include <vector>

#include "gui/model.h"
#include "view.h"

namespace tama::qt {

// A scripted step the kind's widget takes as its own input (the arguments
// as the step writes them, UTF-8, the object's name first); false when the
// widget cannot take it, so that the model answers the step.
struct TInjectVerb {
  const char* verb;
  bool (*inject)(TView& view, TItem& item, const gui::TObjNode& node, const std::vector<std::string>& args);
};

class TKindView {
 public:
  virtual ~TKindView() = default;
  // The widget of a new object on `parent` (its container); the item gets
  // the container objects placed on it go into, when that is another widget.
  virtual QWidget* Make(TView& view, TItem& item, const gui::TObjNode& node, QWidget* parent) const = 0;
  // Shows what the record holds beyond the place, font, colours and
  // visibility every widget shows.
  virtual void Apply(TView& view, TItem& item, const gui::TObjNode& node) const {
    (void)view;
    (void)item;
    (void)node;
  }
  // An object placed on the widget (`container`, its item) took its place
  // or size: a widget whose inner area follows what it holds fits it again.
  virtual void Placed(TView& view, TItem& container, const gui::TObjNode& node) const {
    (void)view;
    (void)container;
    (void)node;
  }
  // A window of its own: made and shown by the view's window handling, not
  // placed on a container.
  virtual bool TopLevel() const { return false; }
  // The steps the widget takes as input.
  virtual std::span<const TInjectVerb> Verbs() const { return {}; }
};

// The class of a kind.
const TKindView& KindView(int kind);

}  // namespace tama::qt
