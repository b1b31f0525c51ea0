// One step of a script of user events (--events): its line in the file, its
// verb and its arguments (UTF-8 as written; object names are turned to
// Shift-JIS when used). The dialogs read the steps that answer them with the
// answer forms of gui/dialogs.h.
#pragma once
#include <string>
#include <vector>

namespace tama::gui {

struct TStep {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
};

}  // namespace tama::gui
