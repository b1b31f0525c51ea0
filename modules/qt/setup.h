// The toolkit's set-up for a window: what the process is told before the
// application object exists, and what only the web engine needs, made when
// the first ブラウザ opens it. A plain form pays for neither.
#pragma once

namespace tama::qt {

// Before the application object is made.
void PrepareToolkit();

// Before the web module is opened: the shared graphics context the engine
// draws through, which a window without a ブラウザ never makes.
void PrepareWebEngine();

}  // namespace tama::qt
