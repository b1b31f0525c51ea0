// The archive commands: 圧縮, 解凍 and 自己解凍書庫作成.
//
// The family of an archive comes from its name's extension. LHA archives
// are written by the run-time itself (support/lha_writer.h); every other
// family is read and written by the archive module (libtamakazu-archive.so,
// loaded on first use). An archive is built in a private temporary file in
// its own folder and renamed over the old one only when it is complete.
// Unpacking never writes outside the destination folder.
#include "commands/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <stdexcept>

#include "commands/archive_backend.h"
#include "commands/files_internal.h"
#include "engine/files_state.h"
#include "engine/modules.h"
#include "engine/security.h"
#include "engine/tama.h"
#include "sjis/convert.h"
#include "sjis/sjis.h"
#include "support/archiver_options.h"
#include "support/fileops.h"
#include "support/lha_writer.h"
#include "support/lines.h"
#include "support/path.h"
#include "support/textops.h"
#include "support/writes.h"

namespace tama {

namespace {

using support::TArchiverOptions;

enum TArchiverType { atLha, atZip, atCab, atArj, atTar, atTgz, atBZ2, atRar, atBga, atGCA, at7z, atNone };

class TArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TArchiverType TypeOfName(std::string_view name) {
  const std::string ext = textops::AsciiLower(support::ExtensionPart(name));
  if (ext == ".lzh") return atLha;
  if (ext == ".zip" || ext == ".jar") return atZip;
  if (ext == ".cab") return atCab;
  if (ext == ".arj") return atArj;
  if (ext == ".a" || ext == ".lib" || ext == ".tar" || ext == ".deb" || ext == ".rpm" || ext == ".cpio") return atTar;
  if (ext == ".z" || ext == ".gz" || ext == ".tgz" || ext == ".taz") return atTgz;
  if (ext == ".bz2") return atBZ2;
  if (ext == ".rar") return atRar;
  if (ext == ".gza" || ext == ".bza") return atBga;
  if (ext == ".gca") return atGCA;
  if (ext == ".7z") return at7z;
  return atNone;
}

const char* Description(TArchiverType type) {
  switch (type) {
    case atLha: return "LHA 形式書庫";
    case atZip: return "ZIP 形式書庫";
    case atCab: return "CAB 形式書庫";
    case atArj: return "ARJ 形式書庫";
    case atTar: case atTgz: case atBZ2: return "tar/tgz/taz/bz2 形式書庫";
    case atRar: return "RAR 形式書庫";
    case atBga: return "BGA 形式書庫";
    case at7z: return "7z 形式書庫";
    default: return "";
  }
}

[[noreturn]] void RaiseNoBackend(TArchiverType type, bool packing) {
  throw TArchiveError(std::string(Description(type)) + " を扱うには " + (packing ? "作成機能" : "展開機能") +
                      " が 必要です。");
}

// The type, or the error of a name no family is known for.
void CheckKnown(TArchiverType type) {
  if (type == atGCA) throw TArchiveError("書庫の形式を特定できませんでした。");
  if (type == atNone) throw TArchiveError("書庫の形式を判別できません。");
}

IArchiveBackend& Backend(TArchiverType type) {
  std::string why;
  IArchiveBackend* b = LoadModule<IArchiveBackend>("archive", why);
  if (!b)
    throw TArchiveError(std::string(Description(type)) + " を扱うには " + ModuleFileName("archive") + " が 必要です。");
  return *b;
}

std::string Native(std::string_view sjisName) { return support::AbsolutePath(support::NativePath(sjisName)); }

std::string LibraryText(const std::string& utf8) { return sjis::Utf8ToSjisLossy(utf8); }

bool IsFolder(const std::string& native) {
  struct stat st{};
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- the file list ----

struct TListed {
  std::string name;    // as the list names it (Shift-JIS)
  std::string native;  // the file
};

bool HasWild(std::string_view s) { return s.find('*') != std::string_view::npos || s.find('?') != std::string_view::npos; }

// The files of one folder that match the pattern, and with `recurse` those of
// every folder below it.
void ListMatches(const std::string& folderName, const std::string& folderNative, const std::string& pattern,
                 bool hidden, bool recurse, std::vector<TListed>& out, int depth = 0) {
  const std::string folder = folderNative.empty() ? std::string(".") : folderNative;
  std::vector<support::TDirEntry> entries;
  if (depth > 64 || !support::ListFolder(folder, entries)) return;
  const char sep = folderName.find('/') != std::string::npos ? '/' : '\\';
  for (const auto& e : entries) {
    if (e.folder) continue;
    if (!hidden && !e.name.empty() && e.name[0] == '.') continue;
    const std::string name = support::FromNativePath(e.name);
    if (support::FileWildMatch(pattern, name)) out.push_back({folderName + name, support::JoinNative(folder, e.name)});
  }
  if (!recurse) return;
  for (const auto& e : entries) {
    if (!e.folder || e.link) continue;
    const std::string name = support::FromNativePath(e.name);
    ListMatches(folderName + name + sep, support::JoinNative(folder, e.name),
                pattern, hidden, recurse, out, depth + 1);
  }
}

// The expanded list: every line of the list relative to the base folder.
std::vector<TListed> ExpandList(const std::vector<std::string>& lines, const std::string& base,
                                const TArchiverOptions& o) {
  const int r = o.Get("r"), a = o.Get("a"), p = o.Get("p");
  std::vector<TListed> found;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    const bool absolute = support::IsAbsoluteName(line);
    const std::string full = absolute ? line : base + line;
    std::string folder, pattern;
    if (r > 1 && IsFolder(Native(full))) {
      folder = line;
      if (!support::EndsWithSeparator(folder)) folder += line.find('/') != std::string::npos ? '/' : '\\';
      pattern = "*.*";
    } else {
      folder = std::string(support::PathPart(line));
      pattern = std::string(support::FileNamePart(line));
    }
    const std::string folderNative = Native(absolute ? folder : base + folder);
    const bool recurse = r > 0 && (p < 0 || HasWild(pattern));
    ListMatches(folder, folderNative, pattern, a > 0, recurse, found);
  }
  std::sort(found.begin(), found.end(), [](const TListed& x, const TListed& y) { return x.name < y.name; });
  found.erase(std::unique(found.begin(), found.end(), [](const TListed& x, const TListed& y) { return x.name == y.name; }),
              found.end());
  return found;
}

// A name as it is stored: "/" between folders, no drive or leading separator.
std::string StoredName(std::string name) {
  if (name.size() >= 2 && name[1] == ':' && !sjis::IsLead(name[0])) name.erase(0, 2);
  std::string s;
  for (size_t i = 0; i < name.size();) {
    const size_t n = sjis::CharLen(name, i);
    if (n == 1 && name[i] == '\\')
      s += '/';
    else
      s.append(name, i, n);
    i += n;
  }
  while (!s.empty() && s.front() == '/') s.erase(0, 1);
  return s;
}

// Packs the files into the archive (program name) at its place. `line`
// receives the command line of the LHA form.
void PackFiles(const std::string& archive, const std::string& place, const std::vector<std::string>& lines,
               const std::string& base, TArchiverOptions o, std::string& line) {
  const TArchiverType type = TypeOfName(archive);
  const std::vector<TListed> files = ExpandList(lines, base, o);
  o.Clear("r");
  o.Set("p", 1);
  o.jo.clear();
  o.job.clear();
  if (type == atLha) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.name);
    line = support::LhaCommandLine("u", o, archive, base, names);
  }
  if (type == atCab || type == atRar || type == atArj || type == atBga) RaiseNoBackend(type, true);
  const std::string ext = textops::AsciiLower(support::ExtensionPart(archive));
  if (ext == ".deb" || ext == ".rpm") RaiseNoBackend(type, true);
  CheckKnown(type);
  if (files.empty()) {
    // nothing to pack: no archive is made, and the old one is gone
    unlink(place.c_str());
    return;
  }
  support::TReplaceFile temp;
  if (!temp.Open(place)) throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
  if (type == atLha) {
    std::vector<support::TLhaMember> members;
    for (const auto& f : files) {
      std::string data;
      if (!files::ReadWholeFile(f.native, data))
        throw TArchiveError(LibraryText(f.native + ": " + std::strerror(errno)));
      struct stat st{};
      stat(f.native.c_str(), &st);
      members.push_back({StoredName(f.name), std::move(data), static_cast<int64_t>(st.st_mtime)});
    }
    if (!temp.Write(support::LhaArchive(members))) throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
  } else {
    std::string format = "tar", filter;
    const std::string lower = textops::AsciiLower(archive);
    auto endsWith = [&](const char* s) {
      const size_t n = std::strlen(s);
      return lower.size() >= n && lower.compare(lower.size() - n, n, s) == 0;
    };
    if (type == atZip) format = "zip";
    if (type == at7z) format = "7z";
    if (ext == ".a" || ext == ".lib") format = "ar";
    if (ext == ".cpio") format = "cpio";
    if (ext == ".gz" || ext == ".tgz") filter = "gzip";
    if (ext == ".z" || ext == ".taz") filter = "compress";
    if (ext == ".bz2") filter = "bzip2";
    if ((ext == ".gz" && !endsWith(".tar.gz")) || (ext == ".bz2" && !endsWith(".tar.bz2")))
      if (files.size() == 1) format = "raw";
    std::vector<TArchiveItem> items;
    for (const auto& f : files) items.push_back({f.native, sjis::SjisToUtf8(StoredName(f.name))});
    std::string why;
    if (!Backend(type).Pack(format, filter, temp.FdPath(), items, why)) throw TArchiveError(LibraryText(why));
  }
  if (!temp.Commit()) throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
}

// The lines of a file list, the base folder and the lines without it.
void ListAndBase(std::string_view list, std::vector<std::string>& lines, std::string& base) {
  lines.clear();
  for (auto& l : support::SplitLines(support::TrimControl(list))) lines.push_back(std::string(l));
  size_t longest = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() > lines[longest].size()) longest = i;
  base = lines.empty() ? std::string() : std::string(support::PathPart(lines[longest]));
  if (base.empty()) return;
  for (auto& l : lines)
    if (l.compare(0, base.size(), base) == 0) l.erase(0, base.size());
}

std::string WithLzh(std::string name) {
  if (support::ExtensionPart(name).empty()) name += ".lzh";
  return name;
}

// 圧縮 after its confirmation, into the place of the archive.
void Pack(TTamaBase& t, const std::string& archive, const std::string& place, std::string_view list) {
  const std::string word = t.QuickWord("圧縮オプション").Value();
  std::string line;
  try {
    std::vector<std::string> lines;
    std::string base;
    ListAndBase(list, lines, base);
    TArchiverOptions o;
    support::ParseArchiverOptions(word, o);
    o.Set("x", 1);
    o.Set("jso", 1);
    PackFiles(archive, place, lines, base, o, line);
  } catch (const TArchiveError& e) {
    throw std::runtime_error("ファイル圧縮のエラー。コマンドライン=\"" + line + "\"。オプション=\"" + word + "\"。" +
                             e.what());
  }
}

void Asshuku(TTamaBase& t, int) {
  const std::string archive = WithLzh(t.PopArgValue());
  const std::string list = t.PopArgValue();
  const std::string place = support::WritePlace(support::NativePath(archive));
  if (AskSecurityAt(t, archive, place, "\"" + archive + "\"へ圧縮します。")) return;
  Pack(t, archive, place, list);
}

// The type of an archive to read: ".exe" by what the file holds.
TArchiverType ReadType(const std::string& archive, const std::string& native) {
  TArchiverType type = TypeOfName(archive);
  if (type == atNone && textops::AsciiLower(support::ExtensionPart(archive)) == ".exe") {
    IArchiveBackend& b = Backend(atLha);
    static const std::pair<const char*, TArchiverType> kOrder[] = {
        {"lha", atLha}, {"cab", atCab}, {"zip", atZip}, {"rar", atRar}, {"tar", atTar}};
    for (const auto& [family, t] : kOrder)
      if (b.IsFamily(native, family)) return t;
  }
  CheckKnown(type);
  if (type == atArj || type == atBga) RaiseNoBackend(type, false);
  return type;
}

// The name of a member cut into its components ("" and "." dropped).
std::vector<std::string> Components(std::string_view name) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= name.size()) {
    size_t end = name.find('/', i);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(i, end - i);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    i = end + 1;
  }
  return parts;
}

bool PointsOutside(std::string_view name, const std::vector<std::string>& parts) {
  if (!name.empty() && name.front() == '/') return true;
  for (const auto& p : parts)
    if (p == "..") return true;
  return false;
}

// Where the members of 解凍 go: files, folders and links that stay in the
// destination folder, and nothing else. Every member is written through
// support/writes.h: a file beside its old one and then in its place, a
// folder of the way never reached through a link; members named
// security.ini, and devices, pipes and sockets, are skipped with a warning.
class TUnpackInto : public IUnpackSink {
 public:
  TUnpackInto(TTamaBase& t, std::string place, bool keepPaths) : t_(t), place_(std::move(place)), keep_(keepPaths) {}

  bool Open() { return root_.Open(place_); }
  int refused = 0;    // members that point outside the folder
  std::string error;  // why the unpacking stopped
  std::vector<std::string> iniSkipped;  // members named security.ini

  bool Begin(const TArchiveMember& m) override {
    file_.reset();
    const std::string shown = LibraryText(m.name);
    std::vector<std::string> parts = Components(m.name);
    if (PointsOutside(m.name, parts)) return Refuse();
    if (!keep_) {
      if (m.kind == TArchiveMember::kFolder || parts.empty()) return false;
      parts = {parts.back()};
    }
    if (parts.empty()) return false;
    for (const auto& p : parts)
      if (support::IsSecurityIniNative(p)) return Skip(shown);
    if (m.kind == TArchiveMember::kOther) {
      t_.Warn("書庫の\"" + shown + "\"は、ファイルでもフォルダでもリンクでもないので、解凍しませんでした。");
      return false;
    }
    const size_t folders = m.kind == TArchiveMember::kFolder ? parts.size() : parts.size() - 1;
    support::TFolder folder;
    if (!Walk(parts, folders, true, folder)) return false;
    if (m.kind == TArchiveMember::kFolder) return false;
    const std::string& last = parts.back();
    std::string folderPlace = place_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) folderPlace = support::JoinNative(folderPlace, parts[i]);
    switch (m.kind) {
      case TArchiveMember::kFile:
        file_ = std::make_unique<support::TReplaceFile>();
        if (!file_->OpenIn(folder, last)) return Fail(shown);
        file_->SetMode(m.perm);  // less the file-creation mask; never set-id bits
        mtime_ = m.mtime;
        return true;
      case TArchiveMember::kLink: {
        // a link stays inside: where it points, its links followed
        const std::vector<std::string> target = Components(m.link);
        if (m.link.empty() || PointsOutside(m.link, target)) return Refuse();
        const std::string lands = support::RealPathOfExistingPart(support::JoinNative(folderPlace, m.link));
        if (!support::IsInsideFolder(place_, lands)) return Refuse();
        std::string reason;
        if (!support::MakeLinkAt(support::JoinNative(folderPlace, last), m.link, reason)) {
          error = shown + ": " + reason;
          stop_ = true;
        }
        return false;
      }
      case TArchiveMember::kHardLink: {
        std::vector<std::string> target = Components(m.link);
        if (PointsOutside(m.link, target) || target.empty()) return Refuse();
        for (const auto& p : target)
          if (support::IsSecurityIniNative(p)) return Skip(shown);
        if (!keep_) target = {target.back()};
        support::TFolder from;
        if (!Walk(target, target.size() - 1, false, from)) return false;
        if (!support::HardLinkInto(from, target.back(), folder, last)) {
          if (errno == EPERM || errno == ENOENT) return Refuse();
          return Fail(shown);
        }
        return false;
      }
      default: return false;
    }
  }

  bool Data(const char* bytes, size_t n) override {
    if (file_ && file_->Write(std::string_view(bytes, n))) return true;
    if (file_ && error.empty()) error = std::strerror(errno);
    stop_ = true;
    return false;
  }

  bool End() override {
    if (stop_) return false;
    if (!file_) return true;
    const timespec times[2] = {{mtime_, 0}, {mtime_, 0}};
    futimens(file_->Fd(), times);
    const bool ok = file_->Commit();
    if (!ok) error = std::strerror(errno);
    file_.reset();
    return ok;
  }

 private:
  bool Refuse() {
    ++refused;
    return false;
  }
  bool Skip(const std::string& shown) {
    iniSkipped.push_back(shown);
    return false;
  }
  bool Fail(const std::string& shown) {
    error = shown + ": " + std::strerror(errno);
    stop_ = true;
    return false;
  }
  // The folder of the first `count` parts, made when `create`; a link or a
  // file on the way makes the member one that points outside.
  bool Walk(const std::vector<std::string>& parts, size_t count, bool create, support::TFolder& out) {
    support::TFolder cur;
    if (!cur.Open(place_)) return Fail(place_);
    for (size_t i = 0; i < count; ++i) {
      support::TFolder next;
      if (!cur.OpenSub(parts[i], create, next)) {
        if (errno == ENOTDIR || errno == ELOOP || errno == ENOENT) return Refuse();
        return Fail(LibraryText(parts[i]));
      }
      cur = std::move(next);
    }
    out = std::move(cur);
    return true;
  }

  TTamaBase& t_;
  std::string place_;
  bool keep_;
  support::TFolder root_;
  std::unique_ptr<support::TReplaceFile> file_;
  int64_t mtime_ = 0;
  bool stop_ = false;
};

void Kaitou(TTamaBase& t, int) {
  const std::string dest = t.PopArgValue();
  const std::string archive = WithLzh(t.PopArgValue());
  const std::string place = support::WritePlace(support::NativePath(dest.empty() ? std::string(".") : dest));
  if (AskSecurityAt(t, dest, place, "\"" + dest + "\"へ解凍します。")) return;
  const std::string word = t.QuickWord("解凍オプション").Value();
  try {
    TArchiverOptions o;
    support::ParseArchiverOptions(word, o);
    o.Set("jse", 1);
    o.Set("jso", 1);
    const std::string native = Native(archive);
    const TArchiverType type = ReadType(archive, native);
    IArchiveBackend& b = Backend(type);
    std::string reason;
    if (!support::MakeFoldersAt(place, reason)) throw TArchiveError(LibraryText(place + ": " + reason));
    // a file compressed alone is named after the archive without its extension
    std::string raw = std::string(support::NativeBaseName(native));
    const size_t dot = raw.rfind('.');
    if (dot != std::string::npos && dot > 0) raw.resize(dot);
    TUnpackInto into(t, place, o.Get("x") != 0);
    if (!into.Open()) throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
    std::string why;
    const bool read = b.Unpack(native, raw, into, why);
    WarnSecurityIniSkipped(t, into.iniSkipped);
    if (!read) throw TArchiveError(LibraryText(why));
    if (!into.error.empty()) throw TArchiveError(LibraryText(into.error));
    if (into.refused > 0) throw TArchiveError("書庫の中に解凍先の外を指す名前があります。");
  } catch (const TArchiveError& e) {
    throw std::runtime_error("解凍のエラー。解凍先\"" + dest + "\"、解凍元\"" + archive + "\"。オプション=\"" + word +
                             "\"。" + e.what());
  }
}

// The program that unpacks what follows it: a shell script, then a
// gzip-compressed tar after its marker line.
const char kStub[] =
    "#!/bin/sh\n"
    "# A self-extracting archive: the files after the marker line are a\n"
    "# gzip-compressed tar, unpacked into the current folder.\n"
    "set -e\n"
    "me=$0\n"
    "line=$(awk '/^__TAMAKAZU_ARCHIVE__$/ { print NR + 1; exit 0 }' \"$me\")\n"
    "[ -n \"$line\" ] || { echo \"$me: no archive inside\" >&2; exit 1; }\n"
    "tail -n +\"$line\" \"$me\" | tar -tzf - | while IFS= read -r n; do\n"
    "  case \"$n\" in\n"
    "    /*|..|../*|*/..|*/../*) echo \"$me: a name outside the folder: $n\" >&2; exit 1 ;;\n"
    "  esac\n"
    "done\n"
    "tail -n +\"$line\" \"$me\" | tar -xzf - --no-same-owner --no-same-permissions\n"
    "exit 0\n"
    "__TAMAKAZU_ARCHIVE__\n";

void JikoKaitouShokoSakusei(TTamaBase& t, int) {
  const std::string program = t.PopArgValue();
  std::string source = t.PopArgValue();
  const std::string place = support::WritePlace(support::NativePath(program));
  if (AskSecurityAt(t, program, place, "\"" + program + "\"へ自己解凍書庫を作成します。")) return;
  std::string tempArchive;
  struct TRemove {
    std::string* path;
    ~TRemove() {
      if (!path->empty()) unlink(path->c_str());
    }
  } removeTemp{&tempArchive};
  try {
    if (textops::AsciiLower(support::ExtensionPart(source)) != ".lzh") {
      // a file list: packed into a private temporary archive first
      std::string templ = PrivateTempFolder(t) + "sfx-XXXXXX.lzh";
      std::vector<char> buf(templ.begin(), templ.end());
      buf.push_back(0);
      const int fd = mkstemps(buf.data(), 4);
      if (fd < 0) throw TArchiveError(LibraryText(templ + ": " + std::strerror(errno)));
      close(fd);
      tempArchive = buf.data();
      const std::string tempName = support::FromNativePath(tempArchive);
      if (AskSecurity(t, tempName, "\"" + tempName + "\"へ圧縮します。")) return;
      Pack(t, tempName, tempArchive, source);
      source = tempName;
    }
    TArchiverOptions o;
    support::ParseArchiverOptions(t.QuickWord("自己解凍書庫オプション").Value(), o);
    o.Set("jso", 1);
    const std::string native = Native(source);
    IArchiveBackend& b = Backend(atLha);
    // The library of the original writes the program beside the archive (the
    // first 8 characters of its name and ".exe") and then moves it to P; the
    // program is written at P's place directly, which shows the same and
    // never replaces an unrelated file of that name beside the archive.
    support::TReplaceFile payload;
    if (!payload.Open(place)) throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
    std::string why;
    if (!b.ToTarGz(native, payload.FdPath(), why)) throw TArchiveError(LibraryText(why));
    std::string bytes;
    if (!files::ReadWholeFile(payload.FdPath(), bytes))
      throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
    support::TReplaceFile out;
    if (!out.Open(place) || !out.Write(kStub) || !out.Write(bytes))
      throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
    out.SetMode(0777);  // a program (less what the file-creation mask takes)
    if (!out.Commit()) throw TArchiveError(LibraryText(place + ": " + std::strerror(errno)));
  } catch (const TArchiveError& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace

static const TCommandDef kDefs[] = {
    {"圧縮", "?を,?へ", kCmdAsshuku, Asshuku},
    {"解凍", "?を,?へ", kCmdKaitou, Kaitou},
    {"自己解凍書庫作成", "?を,?へ", kCmdJikoKaitouShokoSakusei, JikoKaitouShokoSakusei},
};

static const TCommandFamily kFamily = {"archive", kDefs, std::size(kDefs)};

const TCommandFamily& ArchiveFamily() { return kFamily; }

}  // namespace tama
