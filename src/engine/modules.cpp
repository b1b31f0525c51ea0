#include "engine/modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/tama.h"
#include "support/fileops.h"
#include "support/fmix.h"

#ifndef TAMA_BUILD_ID
#define TAMA_BUILD_ID "unknown"
#endif
#ifndef TAMA_MODULE_INSTALL_DIR
#define TAMA_MODULE_INSTALL_DIR "/usr/local/lib/tamakazu"
#endif

namespace tama {

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SelfPath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The prefix of module entries: "<" and ">" cannot stand in a file name
// written on Windows, and the packer refuses them in front of its files.
constexpr std::string_view kEntryPrefix = "<MODULES>\\";

// Where a module is looked for: a folder on disk, or the modules the
// run-time's own container carries.
struct TPlace {
  std::string folder;
  bool packed = false;
};

// The search order. The modules a packed program carries come before the
// installed folders: they were built with the very run-time copied into the
// packed file, while an installed run-time of the same version may have been
// built from other sources. Files beside the run-time still come first, so a
// module can be replaced without packing again.
std::vector<TPlace> SearchOrder() {
  std::vector<TPlace> places;
  auto add = [&places](std::string folder) {
    for (const TPlace& p : places)
      if (!p.packed && p.folder == folder) return;
    places.push_back({std::move(folder), false});
  };
  if (const char* dir = std::getenv("TAMAKAZU_MODULE_DIR"); dir && *dir) add(dir);
  const std::string self = SelfPath();
  if (!self.empty()) {
    const size_t slash = self.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash == 0 ? 1 : slash);
    add(folder);
    places.push_back({std::string(), true});
    add(folder + "/../lib/tamakazu");
  }
  // the installed folder, and those of the usual prefixes: a run-time copied
  // out of its installation (or packed) still finds an installed set
  for (const char* folder : {TAMA_MODULE_INSTALL_DIR, "/usr/local/lib/tamakazu", "/usr/lib/tamakazu"}) add(folder);
  return places;
}

// True when the bytes hold the build id as a whole C string: not the tail
// of a longer id ("10.1.0-…" holds "0.1.0-…").
bool HoldsIdString(const char* p, size_t size, std::string_view id) {
  const char* end = p + size;
  for (const char* at = p; at < end;) {
    const void* hit = memmem(at, static_cast<size_t>(end - at), id.data(), id.size() + 1);  // with its zero byte
    if (!hit) return false;
    const char* h = static_cast<const char*>(hit);
    const char before = h == p ? '\0' : h[-1];
    const bool partOfId = (before >= '0' && before <= '9') || (before >= 'A' && before <= 'Z') ||
                          (before >= 'a' && before <= 'z') || before == '.' || before == '-' || before == '_';
    if (!partOfId) return true;
    at = h + 1;
  }
  return false;
}

// True when the file holds the build id: a module keeps the id it compares
// with its caller's, so this is the test its entry makes, without loading it.
bool HoldsBuildId(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool found = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      found = HoldsIdString(static_cast<const char*>(map), size, ModuleBuildId());
      munmap(map, size);
    }
  }
  close(fd);
  return found;
}

// Entries found so far: a module is looked for once per process.
struct TLoaded {
  void* iface = nullptr;
  std::string error;
};
std::map<std::string, TLoaded, std::less<>>& Loaded() {
  static std::map<std::string, TLoaded, std::less<>> loaded;
  return loaded;
}

// The modules of the run-time's own container. Process-wide like the loaded
// modules themselves, which are never closed; its folder goes when the
// process ends.
TPackedModules& OwnPackedModules() {
  static TPackedModules own(SelfPath());
  return own;
}

}  // namespace

const char* ModuleBuildId() { return TAMA_BUILD_ID; }

std::string ModuleFileName(std::string_view name) { return "libtamakazu-" + std::string(name) + ".so"; }

const std::vector<TModuleInfo>& KnownModules() {
  static const std::vector<TModuleInfo> modules = {
      {"qt", "web"}, {"web", ""}, {"media", ""}, {"net", ""}, {"archive", ""}, {"db", ""},
  };
  return modules;
}

std::vector<std::string> ModuleFolders() {
  std::vector<std::string> folders;
  for (TPlace& p : SearchOrder())
    if (!p.packed) folders.push_back(std::move(p.folder));
  return folders;
}

std::string ModuleFileFor(std::string_view name) {
  const std::string file = ModuleFileName(name);
  for (const std::string& folder : ModuleFolders()) {
    const std::string path = folder + "/" + file;
    if (IsFile(path) && HoldsBuildId(path)) return path;
  }
  return {};
}

std::string PackedModuleEntry(std::string_view name) {
  return support::EntryNameKey(std::string(kEntryPrefix) + ModuleFileName(name));
}

bool IsPackedModuleEntry(std::string_view entryName) {
  return support::EntryNameKey(entryName).compare(0, kEntryPrefix.size(), kEntryPrefix) == 0;
}

TPackedModules::TPackedModules(std::string exePath) : exePath_(std::move(exePath)) {}

TPackedModules::~TPackedModules() {
  reader_.reset();
  if (!folder_.empty()) {
    std::string reason;
    support::RemoveTree(folder_.substr(0, folder_.size() - 1), reason);
  }
}

bool TPackedModules::Open() {
  if (!opened_) {
    opened_ = true;
    try {
      support::TContainerPlace place;
      if (!exePath_.empty() && support::ReadOverlay(exePath_, place))
        reader_ = std::make_unique<support::TFileMixReader>(exePath_, place.offset, place.length);
    } catch (const std::exception&) {
      reader_.reset();  // a broken container: the start reports it
    }
  }
  return reader_ != nullptr;
}

bool TPackedModules::Extract(std::string_view name, std::string& error) {
  if (extracted_.count(name)) return true;
  const std::string entry = PackedModuleEntry(name);
  if (!reader_->Find(entry)) return false;
  if (folder_.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tamakazu-modules-XXXXXX";
    if (!mkdtemp(folder.data())) {
      error = folder + ": " + std::strerror(errno);
      return false;
    }
    folder_ = folder + "/";
  }
  const std::string path = folder_ + ModuleFileName(name);
  if (!reader_->ExtractToFile(entry, path)) {
    error = path + ": cannot be written";
    return false;
  }
  extracted_.emplace(name);
  return true;
}

std::string TPackedModules::FileFor(std::string_view name, std::string& error) {
  if (!Open() || !Extract(name, error)) return {};
  for (const TModuleInfo& m : KnownModules())
    if (m.name == name && !m.companion.empty()) {
      std::string ignored;  // the companion is wanted only later, if at all
      Extract(m.companion, ignored);
    }
  return folder_ + ModuleFileName(name);
}

void* LoadModuleInterface(std::string_view name, std::string& error) {
  auto& loaded = Loaded();
  if (auto it = loaded.find(name); it != loaded.end()) {
    error = it->second.error;
    return it->second.iface;
  }
  TLoaded& entry = loaded[std::string(name)];
  const std::string file = ModuleFileName(name);
  const std::string symbol = "tama_module_" + std::string(name);
  entry.error = file + ": not found";
  for (const TPlace& place : SearchOrder()) {
    std::string path;
    if (place.packed) {
      std::string why;
      path = OwnPackedModules().FileFor(name, why);
      if (!why.empty()) entry.error = why;
      if (path.empty()) continue;
    } else {
      path = place.folder + "/" + file;
      if (!IsFile(path)) continue;
    }
    // modules are never closed: their objects live to the end of the process
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // a module taken out of the container is mapped now: its file can go
    if (place.packed) unlink(path.c_str());
    if (!lib) {
      const char* why = dlerror();
      entry.error = why ? why : path + ": cannot be loaded";
      continue;
    }
    using TEntry = void* (*)(const char*);
    auto fn = reinterpret_cast<TEntry>(dlsym(lib, symbol.c_str()));
    if (!fn) {
      entry.error = path + ": no " + symbol;
      continue;
    }
    void* iface = fn(ModuleBuildId());
    if (!iface) {
      entry.error = path + ": built for another run-time";
      continue;
    }
    entry.iface = iface;
    entry.error.clear();
    break;
  }
  error = entry.error;
  return entry.iface;
}

void RaiseModuleMissing(TTamaBase& t, std::string_view command, std::string_view name) {
  t.Raise("\"" + std::string(command) + "\"命令に必要な部品\"" + ModuleFileName(name) + "\"が見つかりません。");
}

}  // namespace tama
