#include "setup.h"

#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// The toolkit's own process-wide shared context, which the application object
// makes at start when asked to and the web engine looks for when it starts.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace tama::qt {

namespace {

// The settings of the start, one row each with what it saves (figures of
// bench/window_memory.sh, examples/form.tmk on Xvfb). Only what changes
// nothing that is drawn belongs here.
struct TStartSetting {
  const char* name;
  const char* value;
};
constexpr TStartSetting kStartSettings[] = {
    // On desktops whose colours come through the other toolkit's theme
    // (GNOME, Xfce...), that toolkit opens the display at start and probes
    // its graphics contexts, which loads the software renderer (some 53 MB
    // on a display without a graphics card); the theme needs none.
    {"GDK_GL", "disable"},
};

}  // namespace

TStartEnvironment::TStartEnvironment() {
  for (const TStartSetting& s : kStartSettings) {
    if (std::getenv(s.name)) continue;  // the user's own choice stands
    if (setenv(s.name, s.value, 0) == 0) set_.emplace_back(s.name);
  }
}

TStartEnvironment::~TStartEnvironment() {
  for (const std::string& name : set_) unsetenv(name.c_str());
}

void PrepareWebEngine() {
  if (qt_gl_global_share_context()) return;
#if defined(__SANITIZE_ADDRESS__)
  // on a real display a context made under the address checker's
  // interceptors deadlocks inside the software renderer
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || std::strncmp(platform, "offscreen", 9) != 0) return;
#endif
  // The context the application object makes at start when asked to (with
  // the attribute that says there is one; set this late, the toolkit says so
  // among the warnings it keeps to itself), made here instead: on a display
  // without a graphics card it loads the software renderer, some 58 MB, which
  // a window without a page never needs.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  auto* context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();
  qt_gl_set_global_share_context(context);
  qAddPostRoutine([] {
    delete qt_gl_global_share_context();
    qt_gl_set_global_share_context(nullptr);
  });
}

}  // namespace tama::qt
