// The fixed metrics and the state of the object model (the kind table is gui/kinds.h).
#include "gui/model.h"

#include <cmath>

#include "engine/tama.h"
#include "sjis/sjis.h"

namespace tama::gui {

int PixelSize(int points) { return ClampInt(static_cast<int64_t>(std::trunc(points * 96.0 / 72.0 + 0.5))); }

int TextWidth(std::string_view text, int pixelSize) {
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (sjis::IsLead(text[i]) && i + 1 < text.size()) {
      width += pixelSize;
      ++i;
    } else {
      width += pixelSize / 2;
    }
  }
  return ClampInt(width);
}

TGuiState::TGuiState() : view(std::make_unique<TView>()) {}

TObjNode* TGuiState::FindByName(std::string_view name) {
  for (auto& node : objects)
    if (node && node->name == name) return node.get();
  return nullptr;
}

TGuiState& Gui(TTamaBase& t) {
  return t.State<TGuiState>();
}

}  // namespace tama::gui
