// The language server: the Language Server Protocol over a pair of
// descriptors (standard input and output), for editors. It answers
// completion, hover, definition and document symbols and publishes the
// check's warnings, for programs the editor holds open.
#pragma once

namespace tama::lang {

// Serves until the client sends "exit" or closes its end. The exit status:
// 0 after a shutdown request, 1 otherwise.
int RunLanguageServer(int in, int out);

}  // namespace tama::lang
