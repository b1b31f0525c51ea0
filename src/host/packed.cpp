/*
 * Handles the container that sits behind an executable, or in a file of its own. ReadOverlay
 * locates it, and a TFileMixReader installed as the file state's reader serves its entries. The
 * reader comes from the run-time's own image, from "-runtime", or from "-resource". PackProgram
 * builds such a file by writing the run-time image, the container and then a trailer that records
 * where the container begins.
 */
#include "host/packed.h"

#include "support/fileops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/files_state.h"
#include "engine/modules.h"
#include "engine/tama.h"
#include "sjis/convert.h"
#include "support/fmix.h"
#include "support/writes.h"

namespace tama::host {

namespace {

// The name of the entry that holds the program text.
constexpr const char* kProgramEntry = "tamakazu.tmk";

// The size comes from tellg at the end. A failed open, a negative size or a short read gives
// false; an empty file gives true with empty out.
bool ReadBytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(out.data(), size));
}

}  // namespace

bool LoadPackedProgram(TTamaBase& tama, const std::string& exePath, const std::string& firstArg) {
  if (firstArg == "-run") return false;
  try {
    support::TContainerPlace place;
    // Without an overlay, the interpreter state is left untouched.
    if (!support::ReadOverlay(exePath, place)) return false;
    TFileState& fs = Files(tama);
    // Any previous reader is replaced, and the new one stays installed even when the entry is
    // missing below.
    fs.reader = std::make_unique<support::TFileMixReader>(exePath, place.offset, place.length,
                                                          sjis::Utf8ToSjisLossy(exePath));
    std::string text;
    if (!fs.reader->Extract(kProgramEntry, text)) return false;
    tama.sourceText = std::move(text);
    // error lines name the executable that carries the program
    tama.programFileName = sjis::Utf8ToSjisLossy(exePath);
    tama.packedSource = true;
    return true;
  } catch (const ETama&) {
    throw;
  } catch (const std::exception& e) {
    tama.Raise(std::string("ファイルの展開に失敗しました。") + e.what());
  }
}

bool CarriesProgram(const std::string& exePath) {
  try {
    support::TContainerPlace place;
    if (!support::ReadOverlay(exePath, place)) return false;
    support::TFileMixReader reader(exePath, place.offset, place.length);
    return reader.Find(kProgramEntry) != nullptr;
  } catch (const std::exception&) {
    // An unreadable container counts as carrying a program, so that loading it reports the cause.
    return true;
  }
}

bool OpenResource(TTamaBase& tama, const std::string& path) {
  try {
    support::TContainerPlace place;
    std::string head;
    {
      std::ifstream in(path, std::ios::binary);
      char m[4] = {};
      // A file shorter than four bytes is no container.
      if (!in.read(m, 4)) return false;
      head.assign(m, 4);
    }
    // A file that begins with the magic is read as a container by itself, with place as
    // constructed; anything else needs an overlay.
    if (head != support::kFileMixMagic && !support::ReadOverlay(path, place)) return false;
    Files(tama).reader =
        std::make_unique<support::TFileMixReader>(path, place.offset, place.length, sjis::Utf8ToSjisLossy(path));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string ResourceEntryName(const std::string& nativePath) {
  std::string_view p = nativePath;
  while (p.size() > 2 && p.substr(0, 2) == "./") p.remove_prefix(2);
  std::string name = sjis::Utf8ToSjisLossy(p);
  for (char& c : name)
    if (c == '/') c = '\\';  // "/" is never the second byte of a character
  return name;
}

std::vector<TModuleFile> ModulesToPack() {
  std::vector<TModuleFile> files;
  for (const TModuleInfo& m : KnownModules())
    if (std::string path = ModuleFileFor(m.name); !path.empty()) files.push_back({std::string(m.name), std::move(path)});
  return files;
}

std::string PackProgram(const std::string& runtimeExe, const std::string& programText, const std::string& output,
                        const std::vector<std::string>& resources, const std::vector<TModuleFile>& modules) {
  std::string runtime;
  if (!ReadBytes(runtimeExe, runtime)) return "cannot read the run-time " + runtimeExe;
  // a run-time that carries a program itself passes on only its own image
  support::TContainerPlace carried;
  // Cutting at the carried container's offset keeps packed programs from nesting.
  if (support::ReadOverlay(runtimeExe, carried)) runtime.resize(carried.offset);
  std::vector<support::TFileMixItem> items;
  items.push_back({"TAMAKAZU.TMK", programText, 1});
  for (const std::string& r : resources) {
    support::TFileMixItem item;
    item.name = ResourceEntryName(r);
    // A resource is refused before it is read when its name would clash with a module entry.
    if (IsPackedModuleEntry(item.name)) return r + ": a name kept for the run-time's modules";
    if (!ReadBytes(r, item.bytes)) return "cannot read " + r;
    items.push_back(std::move(item));
  }
  for (const TModuleFile& m : modules) {
    support::TFileMixItem item;
    item.name = PackedModuleEntry(m.name);
    if (!ReadBytes(m.path, item.bytes)) return "cannot read " + m.path;
    items.push_back(std::move(item));
  }
  std::string container;
  try {
    container = support::BuildFileMix(items);
  } catch (const std::exception& e) {
    // The builder's message is Shift-JIS, while this function returns UTF-8.
    return sjis::SjisToUtf8(e.what());
  }
  support::TReplaceFile out;
  bool ok = out.Open(support::WritePlace(output));
  if (ok) {
    out.SetMode(0755);
    // The trailer records the run-time's size, which is the offset where the container starts.
    ok = out.Write(runtime) && out.Write(container) && out.Write(support::ContainerTrailer(runtime.size())) &&
         out.Commit();
  }
  // errno holds the cause from whichever step failed.
  if (!ok) return "cannot write " + output + ": " + std::strerror(errno);
  return {};
}

}  // namespace tama::host
