// The toolkit's set-up for a window: what the process is told while the
// application object is made, and what only the web engine needs, made when
// the first ブラウザ opens it. A plain form pays for neither.
#pragma once
#include <string>
#include <vector>

namespace tama::qt {

// The environment the toolkit reads while the application object is made:
// each setting of the table in setup.cpp that the user has not made is set
// for the object's making and taken back after (when this goes), so that the
// processes a program starts inherit the user's environment unchanged.
class TStartEnvironment {
 public:
  TStartEnvironment();
  ~TStartEnvironment();
  TStartEnvironment(const TStartEnvironment&) = delete;
  TStartEnvironment& operator=(const TStartEnvironment&) = delete;

 private:
  std::vector<std::string> set_;
};

// Before the web module is opened: the shared graphics context the engine
// draws through, which a window without a ブラウザ never makes.
void PrepareWebEngine();

}  // namespace tama::qt
