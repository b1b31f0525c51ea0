// The run-time's modules: shared libraries with the heavy toolkits, opened
// the first time a command needs one and never closed. A module NAME lives in
// the file "libtamakazu-NAME.so" and exports one C function
// `tama_module_NAME(buildId)` returning its interface, or null when it was
// built from other sources or flags than this run-time.
//
// A packed program may carry the modules of the run-time that packed it in
// its container (entries "<MODULES>\LIBTAMAKAZU-NAME.SO"); they are taken out
// on first need into a private folder, loaded from there and removed.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tama {

class TTamaBase;

namespace support {
class TFileMixReader;
}

// This run-time's build id (version and a hash of the build flags).
const char* ModuleBuildId();

// The file name of a module ("libtamakazu-qt.so").
std::string ModuleFileName(std::string_view name);

// One module of the run-time: its name and the module it opens itself from
// its own folder (the view opens the web engine's module beside it), which
// must therefore lie beside it wherever it is put.
struct TModuleInfo {
  std::string_view name;
  std::string_view companion;
};
// Every module, in the order the packer writes them.
const std::vector<TModuleInfo>& KnownModules();

// The folders searched on disk, in order: $TAMAKAZU_MODULE_DIR, the
// run-time's own folder, ../lib/tamakazu beside it, the installed folder and
// the folders of the usual install prefixes (/usr/local and /usr). The
// modules a packed run-time carries come right after its own folder.
std::vector<std::string> ModuleFolders();

// The file of the module that this run-time would load from its folders: the
// first one holding this run-time's build id; empty when there is none. The
// packer packs these.
std::string ModuleFileFor(std::string_view name);

// The name of a module's entry in a container ("<MODULES>\LIBTAMAKAZU-QT.SO",
// upper-cased as the container keeps its names). No file the packer takes
// can have such a name: it refuses one.
std::string PackedModuleEntry(std::string_view name);
bool IsPackedModuleEntry(std::string_view entryName);

// The modules carried by a packed executable. A module is taken out on first
// need (with its companion) into a private folder made in $TMPDIR (or /tmp)
// with mode 0700, each file created exclusively; the folder and what is still
// in it go with the object.
class TPackedModules {
 public:
  // `exePath`: the executable whose container is read (opened on first need).
  explicit TPackedModules(std::string exePath);
  ~TPackedModules();
  TPackedModules(const TPackedModules&) = delete;
  TPackedModules& operator=(const TPackedModules&) = delete;

  // The path of the module's file, taken out now when needed; empty when the
  // executable carries no such module, with the reason in `error` when it
  // carries one that could not be written out.
  std::string FileFor(std::string_view name, std::string& error);
  // The private folder (ending in "/"); empty until a module was taken out.
  const std::string& Folder() const { return folder_; }

 private:
  bool Open();
  bool Extract(std::string_view name, std::string& error);

  std::string exePath_;
  bool opened_ = false;
  std::unique_ptr<support::TFileMixReader> reader_;
  std::string folder_;
  std::set<std::string, std::less<>> extracted_;
};

// The interface of a module (its entry's result), loaded on first use; null
// with the reason in `error` when the file is missing, cannot be loaded, has
// no entry or was built otherwise.
void* LoadModuleInterface(std::string_view name, std::string& error);

template <class T>
T* LoadModule(std::string_view name, std::string& error) {
  return static_cast<T*>(LoadModuleInterface(name, error));
}

// The error of a command whose module is missing:
// "\"命令\"命令に必要な部品\"libtamakazu-NAME.so\"が見つかりません。"
[[noreturn]] void RaiseModuleMissing(TTamaBase& t, std::string_view command, std::string_view name);

}  // namespace tama
