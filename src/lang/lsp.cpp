#include "lang/lsp.h"

namespace tama::lang {

int RunLanguageServer(int in, int out) {
  (void)in;
  (void)out;
  return 1;
}

}  // namespace tama::lang
