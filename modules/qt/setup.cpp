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

bool Offscreen() {
  const char* p = std::getenv("QT_QPA_PLATFORM");
  return p && std::strncmp(p, "offscreen", 9) == 0;
}

}  // namespace

void PrepareToolkit() {}

void PrepareWebEngine() {
  if (qt_gl_global_share_context()) return;
#if defined(__SANITIZE_ADDRESS__)
  // on a real display a context made under the address checker's
  // interceptors deadlocks inside the software renderer
  if (!Offscreen()) return;
#else
  (void)Offscreen;
#endif
  // The context the application object would have made at start had it been
  // asked (and the attribute that says there is one), made here instead: on
  // a display without a graphics card it loads the software renderer, some
  // fifty megabytes, which a window without a page never needs.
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
