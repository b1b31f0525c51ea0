/*
 * Keeps the file state of one interpreter: a private temporary folder made on first need, the
 * program folder's real path, name lookup across several folders in a fixed order, and extraction
 * of files packed into the executable. Files(t) fetches the TFileState held in the interpreter's
 * state, and PrivateTempFolder and ProgramFolderReal fill their cached fields once and return the
 * cached string after that. ExtractPackedFile copies an entry into the temporary folder and
 * records where it put it. The destructor removes those copies, the owned container and the
 * folder. ReadableFileName prefers a packed entry and falls back to the folder search.
 */
#include "engine/files_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/security.h"
#include "engine/tama.h"
#include "sjis/sjis.h"
#include "support/fileops.h"
#include "support/path.h"

namespace tama {

namespace {

// An empty name is refused before stat, and a folder counts as not found, so a folder with the
// wanted name never ends the search.
bool IsFileNotFolder(const std::string& native) {
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string WithSlash(std::string s) {
  // A slash is added only when missing, so "/tmp/x" and "/tmp/x/" both give "/tmp/x/", which can
  // then be used as a prefix.
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// The first of the folders (program names ending in a separator, or empty
// for the working folder) in which the name is an existing file.
std::string FirstExisting(std::string_view name, std::initializer_list<std::string> folders) {
  for (const std::string& folder : folders) {
    // The empty first folder leaves the bare name, which stat resolves against the working folder.
    std::string candidate = folder + std::string(name);
    if (IsFileNotFolder(support::NativePath(candidate))) return candidate;
  }
  // When no folder holds the file, the name comes back as written, so a later open reports the
  // name the program gave.
  return std::string(name);
}

}  // namespace

TFileState::~TFileState() {
  // Handles, shared blocks and the reader are released before any file is unlinked.
  handles.clear();
  sharedBlocks.clear();
  reader.reset();
  for (const std::string& f : extracted) unlink(f.c_str());
  if (!ownedContainer.empty()) unlink(ownedContainer.c_str());
  if (!tempFolder.empty()) {
    std::string reason;
    // tempFolder always ends in '/' because WithSlash built it, so dropping the last character
    // gives the folder itself; the failure reason is collected and not used.
    support::RemoveTree(tempFolder.substr(0, tempFolder.size() - 1), reason);
  }
}

TFileState& Files(TTamaBase& t) {
  return t.State<TFileState>();
}

const std::string& PrivateTempFolder(TTamaBase& t) {
  TFileState& fs = Files(t);
  if (fs.tempFolder.empty()) {
    // An empty TMPDIR counts as unset and falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = support::JoinNative(tmp && *tmp ? tmp : "/tmp", "tamakazu-XXXXXX");
    // mkdtemp replaces the X's inside the string's own buffer, which is why folder.data() is
    // passed.
    if (!mkdtemp(folder.data())) throw std::runtime_error("一時フォルダを作成できません。");
    fs.tempFolder = WithSlash(std::move(folder));
  }
  return fs.tempFolder;
}

const std::string& ProgramFolderReal(TTamaBase& t) {
  TFileState& fs = Files(t);
  if (fs.programFolderReal.empty()) {
    // An empty program folder means the working folder; only the part of the absolute path that
    // exists is resolved to its real form.
    std::string folder = t.programFolder.empty() ? std::string(".") : support::NativePath(t.programFolder);
    fs.programFolderReal = WithSlash(support::RealPathOfExistingPart(support::AbsolutePath(folder)));
  }
  return fs.programFolderReal;
}

std::string ProgramFolderName(TTamaBase& t) { return support::FromNativePath(ProgramFolderReal(t)); }

std::string ResolveFileName(TTamaBase& t, std::string_view name) {
  // Empty names, absolute names and names holding ':' are returned as given, with no search.
  if (name.empty() || support::IsAbsoluteName(name) || name.find(':') != std::string_view::npos)
    return std::string(name);
  // The search order is the working folder, the program folder, the runtime's folder, then the
  // current program file's folder; the first existing file wins.
  return FirstExisting(name, {std::string(), ProgramFolderName(t), std::string(support::PathPart(t.runtimePath)),
                              std::string(support::PathPart(t.programFileName))});
}

std::string ResolveForChange(TTamaBase& t, std::string_view name) {
  if (name.empty() || support::IsAbsoluteName(name) || name.find(':') != std::string_view::npos)
    return std::string(name);
  // Names that will be changed are looked for only in the working and program folders, so a file
  // beside the runtime or the program file is never chosen for a change.
  return FirstExisting(name, {std::string(), ProgramFolderName(t)});
}

std::string ExtractPackedFile(TTamaBase& t, std::string_view name) {
  TFileState* state = t.slots.Find<TFileState>();
  // With no file state or no packed reader nothing is packed; the empty result tells callers to
  // fall back to the folders.
  if (!state || !state->reader || name.empty()) return {};
  TFileState& fs = *state;
  std::string entry(name);
  const support::TFileMixEntry* found = fs.reader->Find(entry);
  if (!found) {
    // a name written with "/" finds the entry stored with "\"
    std::string alt;
    // CharLen steps over whole Shift-JIS characters, so a trail byte equal to '/' is never
    // replaced.
    for (size_t i = 0; i < entry.size(); i += sjis::CharLen(entry, i)) {
      if (entry[i] == '/')
        alt += '\\';
      else
        alt.append(entry, i, sjis::CharLen(entry, i));
    }
    // A name with no '/' gives the same alternate spelling, which is not looked up a second time.
    if (alt == entry || !(found = fs.reader->Find(alt))) return {};
  }
  // the stored name: every spelling of the entry gives one copy
  entry = found->name;
  // one component inside the private folder: every separator becomes "__"
  std::string flat;
  // For example, a stored "data\a.txt" becomes "data__a.txt"; NUL bytes are dropped.
  for (size_t i = 0; i < entry.size(); i += sjis::CharLen(entry, i)) {
    char c = entry[i];
    if (c == ':' || c == '\\' || c == '/')
      flat += "__";
    else if (c != '\0')
      flat.append(entry, i, sjis::CharLen(entry, i));
  }
  // Names that would be empty, "." or ".." get a leading '_' so they can't name the folder itself
  // or its parent.
  if (flat.empty() || flat == "." || flat == "..") flat = "_" + flat;
  const std::string native = PrivateTempFolder(t) + support::ToNativePath(flat);
  const std::string result = support::FromNativePath(native);
  struct stat st;
  // lstat is used so that anything already at that path, even a dangling link, counts as extracted
  // and is reused without asking again.
  if (lstat(native.c_str(), &st) == 0) return result;
  // When AskSecurity returns true the extraction is skipped, and the empty result sends callers to
  // the folder search.
  if (AskSecurity(t, result, "\"" + std::string(name) + "\"を、一時フォルダへ展開します。")) return {};
  if (!fs.reader->ExtractToFile(entry, native))
    t.Raise("実行ファイルに梱包されている\"" + std::string(name) + "\"の展開に失敗しました。");
  // Recorded so that the destructor unlinks the copy.
  fs.extracted.push_back(native);
  return result;
}

std::string ReadableFileName(TTamaBase& t, std::string_view name) {
  std::string packed = ExtractPackedFile(t, name);
  if (!packed.empty()) return packed;
  return ResolveFileName(t, name);
}

}  // namespace tama
