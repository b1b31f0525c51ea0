// The event slots of objects: attaching handlers, and turning an event into
// program execution, at once when the program is idle, as an event-call frame
// when it is busy.
#include <iterator>
#include <string>

#include "engine/runstop.h"
#include "gui/objects.h"

namespace tama::gui {

namespace {

void EmptySlot(TObjNode& node, int slot) {
  node.eventText[slot].clear();
  node.eventEntry[slot] = TPos{};
}

bool Enclosed(std::string_view v, char open, char close) {
  return v.size() >= 2 && v.front() == open && v.back() == close;
}

}  // namespace

void AttachHandler(TTamaBase& t, TObjNode& node, int slot, std::string_view written) {
  if (slot < 0 || slot >= kSlotCount) return;
  std::string v(written);
  if (v == "\"\"" || v == "``") {
    EmptySlot(node, slot);
    return;
  }
  if (Enclosed(v, '`', '`'))
    v = v.substr(1, v.size() - 2);
  else if (Enclosed(v, '"', '"'))
    v = t.EvaluateText(v);  // a literal stands for its text
  if (!v.empty()) {
    THashNodeRef word = t.words.FindRef(v, false);
    if (!word) word = t.words.FindRef(v, true);
    if (word && word->Kind == wkLabel && word->Link) {
      node.eventText[slot].clear();
      node.eventEntry[slot] = word->Link;
      return;
    }
    if (word && word->Kind == wkVariable)
      t.Raise("計算式に誤りがあります。イベントに変数を設定することは出来ません。ラベルを指定してください。");
  }
  if (!v.empty() && v.front() == '(') v = v.back() == ')' && v.size() >= 2 ? v.substr(1, v.size() - 2) : v.substr(1);
  if (v.empty()) {
    EmptySlot(node, slot);
    return;
  }
  // the handler runs the text itself; the entry keeps the text alive
  TTextRef text = MakeText(v);
  node.eventText[slot] = std::move(v);
  node.eventEntry[slot] = TPos{text, text->begin()};
}

void AttachGenericHandler(TTamaBase& t, TObjNode& node, std::string_view value) {
  if (value.empty() || value == "\\NULL-VALUE") {
    EmptySlot(node, kSlotEvent);
    return;
  }
  AttachHandler(t, node, kSlotEvent, value);
  // an emptied generic slot leaves the kind's own event as it was
  const int slot = DefaultSlot(node.kind);
  if (slot > 0 && node.eventEntry[kSlotEvent]) {
    node.eventText[slot] = node.eventText[kSlotEvent];
    node.eventEntry[slot] = node.eventEntry[kSlotEvent];
  }
}

namespace {

// The words a widget event sets for its handler, as they were when it was
// queued.
class TWidgetEvent : public TQueuedEvent {
 public:
  explicit TWidgetEvent(TTamaBase& t) : t_(t) {
    for (size_t i = 0; i < std::size(kWords); ++i) values_[i] = t.QuickWord(kWords[i]).Value();
    source_ = t.QuickWord("イベントオブジェクト").Id;
  }
  void Install() override {
    for (size_t i = 0; i < std::size(kWords); ++i) t_.QuickWord(kWords[i]).SetValue(values_[i]);
    THashNode& source = t_.QuickWord("イベントオブジェクト");
    source.Kind = wkObject;
    source.Id = source_;
  }

 private:
  static constexpr const char* kWords[] = {"マウスX", "マウスY", "押されたキー", "押された特殊キー", "イベントの値"};
  TTamaBase& t_;
  std::string values_[std::size(kWords)];
  int32_t source_ = 0;
};

// What a handler queued while another waited to start puts back when it
// returns: that handler's event, which is then the one to run next.
class TResume : public TQueuedEvent {
 public:
  TResume(TTamaBase& t, std::shared_ptr<TQueuedEvent> event, TPos at)
      : t_(t), event_(std::move(event)), at_(std::move(at)) {}
  void Install() override {
    TGuiState& g = Gui(t_);
    g.lastQueued = event_;
    g.lastQueuedAt = at_;
    if (event_) event_->Install();
  }
  const TQueuedEvent* Event() const { return event_.get(); }

 private:
  TTamaBase& t_;
  std::shared_ptr<TQueuedEvent> event_;
  TPos at_;
};

}  // namespace

void QueueHandler(TTamaBase& t, TRunControl frame, const TPos& entry, std::shared_ptr<TQueuedEvent> event) {
  TGuiState& g = Gui(t);
  // the handler queued last and not started yet is where this one returns to
  const TPos here = t.Here();
  if (g.lastQueuedAt && here.p == g.lastQueuedAt.p)
    frame.resumes = std::make_shared<TResume>(t, g.lastQueued, g.lastQueuedAt);
  frame.resume = here;
  t.frames.PushFrame(std::move(frame));
  t.Jump(entry);
  if (event) event->Install();
  g.lastQueued = std::move(event);
  g.lastQueuedAt = entry;
}

TWaiting HandlerWaiting(TTamaBase& t, const TQueuedEvent& event) {
  const TGuiState& g = Gui(t);
  if (g.lastQueued.get() == &event && t.cur && t.cur == g.lastQueuedAt.p) return TWaiting::kNext;
  // a handler queued after it returns to it
  for (int32_t i = 0; i < t.frames.FrameCount(); ++i)
    if (const auto* r = dynamic_cast<const TResume*>(t.frames.At(static_cast<size_t>(i)).resumes.get());
        r && r->Event() == &event)
      return TWaiting::kLater;
  return TWaiting::kNo;
}

namespace {

// Runs the handler at `entry` for the object numbered `number`: when the
// program is busy, queued as an event-call frame the executor takes next (it
// returns to where the program was); when it is idle, at once in a nested
// run. The entry holds its text, so a handler that rewrites its own slot
// runs on.
void RunHandler(TTamaBase& t, int number, const TPos entry) {
  if (!entry) return;
  TRunControl frame;
  frame.kind = fkEventCall;
  frame.savedFileName = t.programFileName;
  THashNode& source = t.QuickWord("イベントオブジェクト");
  source.Kind = wkObject;
  source.Id = number;
  if (Busy(t)) {
    QueueHandler(t, std::move(frame), entry, std::make_shared<TWidgetEvent>(t));
    return;
  }
  {
    TTamaBase::TNested nested(t);
    frame.resume = t.Here();
    t.frames.PushFrame(std::move(frame));
    t.Jump(entry);
    t.RunProgram();
  }
  UnwindIfStopped(t);
}

}  // namespace

void Dispatch(TTamaBase& t, int number) {
  TObjNode* node = Gui(t).Find(number);
  if (!node) t.Raise("オブジェクト\"" + std::to_string(number) + "\"が特定できません。");
  RunHandler(t, number, node->eventEntry[kSlotEvent]);
}

std::string ModifierText(unsigned modifiers) {
  static const char* const kNames[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
  std::string out;
  for (unsigned i = 0; i < 7; ++i) {
    if (!(modifiers & (1u << i))) continue;
    if (!out.empty()) out += "\r\n";
    out += kNames[i];
  }
  return out;
}

void RaiseSlotEvent(TTamaBase& t, TObjNode& node, int slot, const TEventArgs& args) {
  if (slot < 0 || slot >= kSlotCount) return;
  if (args.mouse) {
    t.QuickWord("マウスX").SetValue(std::to_string(args.mouseX));
    t.QuickWord("マウスY").SetValue(std::to_string(args.mouseY));
    t.QuickWord("押された特殊キー").SetValue(ModifierText(args.modifiers));
  }
  if (!node.eventEntry[slot]) return;
  if (args.key) {
    t.QuickWord("押されたキー").SetValue(std::to_string(args.keyCode));
    t.QuickWord("押された特殊キー").SetValue(ModifierText(args.modifiers));
  }
  if (args.hasValue) t.QuickWord("イベントの値").SetValue(args.value);
  // the slot's own entry runs: slot 0 stays as the program set it
  RunHandler(t, node.number, node.eventEntry[slot]);
}

}  // namespace tama::gui
