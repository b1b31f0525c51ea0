/*
 * File-system helpers on native paths: complete writes, sorted folder listings, wildcard matching
 * of names, and copying, moving and removing trees while refusing any file named security.ini. A
 * move tries rename first and only across devices falls back to copying and then removing the
 * source. MoveToTrash uses the freedesktop trash layout: it picks a trash folder on the file's own
 * device, reserves a unique .trashinfo name with O_EXCL, writes it, then renames the file into
 * files/. When no trash fits, the path is removed outright and *deleted reports that.
 */
#include "support/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "sjis/lcmap.h"
#include "sjis/sjis.h"
#include "support/path.h"
#include "support/textops.h"
#include "support/writes.h"

namespace tama::support {

// Loops over partial writes and retries EINTR; a write returning 0 or any other error fails with
// part of the data possibly written.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t put = write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

namespace {

std::string Reason() { return std::strerror(errno); }

// Compares ASCII letters without case byte by byte, then shorter first, then exact bytes, so names
// differing only in case keep a fixed order; "a" sorts before "B".
int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}


}  // namespace

bool ListFolder(const std::string& folder, std::vector<TDirEntry>& out) {
  out.clear();
  // An empty folder name means the current folder.
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    TDirEntry entry;
    entry.name = n;
    std::string full = JoinNative(folder.empty() ? "." : folder, n);
    struct stat st;
    // When lstat fails, link and folder keep TDirEntry's initial values.
    if (lstat(full.c_str(), &st) == 0) {
      entry.link = S_ISLNK(st.st_mode);
      // A link counts as a folder when its target is one; a dangling link does not.
      if (entry.link) {
        struct stat target;
        entry.folder = stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
      } else {
        entry.folder = S_ISDIR(st.st_mode);
      }
    }
    out.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(out.begin(), out.end(),
            [](const TDirEntry& a, const TDirEntry& b) { return CompareFolded(a.name, b.name) < 0; });
  return true;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Both texts are uppercased so case is ignored; ? takes one whole character, and * remembers where
// it started so a failed match backtracks and lets the star take one more character. "A*C" against
// "abxc": the star is retried at B, then X, and C matches at the end.
bool FileWildMatch(std::string_view pattern, std::string_view name) {
  // "*.*" matches every name, even one without a dot.
  if (pattern == "*.*" || pattern == "*") return true;
  const std::string p = sjis::ToUpper(pattern), s = sjis::ToUpper(name);
  size_t pi = 0, si = 0;
  size_t starP = std::string::npos, starS = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '?') {
      ++pi;
      si += sjis::CharLen(s, si);
    } else if (pi < p.size() && p[pi] == '*') {
      starP = ++pi;
      starS = si;
    } else if (pi < p.size() && sjis::CharLen(p, pi) == sjis::CharLen(s, si) &&
               p.compare(pi, sjis::CharLen(p, pi), s, si, sjis::CharLen(s, si)) == 0) {
      size_t len = sjis::CharLen(p, pi);
      pi += len;
      si += len;
    } else if (starP != std::string::npos) {
      pi = starP;
      starS += sjis::CharLen(s, starS);
      si = starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool IsSecurityIniNative(std::string_view native) {
  std::string_view base = NativeBaseName(native);
  // Only a base name of exactly twelve bytes equal to SECURITY.INI without ASCII case counts.
  if (base.size() != 12) return false;
  for (size_t i = 0; i < 12; ++i) {
    char c = base[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != "SECURITY.INI"[i]) return false;
  }
  return true;
}

bool CopyTree(const std::string& from, const std::string& to, std::string& reason) {
  TFolder folder;
  // The destination's parent folder is opened and the tree copied into it under the destination's
  // base name.
  const std::string place = EntryPlace(to);
  if (!folder.Open(NativeDirName(place))) {
    reason = std::strerror(errno);
    return false;
  }
  TCopyReport report;
  if (!CopyInto(folder, NativeBaseName(place), from, report)) {
    reason = report.reason;
    return false;
  }
  return true;
}

bool ContainsSecurityIni(const std::string& path, int depth) {
  if (IsSecurityIniNative(path)) return true;
  struct stat st;
  // Links are not followed (lstat), and a depth past 256 answers false.
  if (depth > 256 || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::vector<TDirEntry> entries;
  // a folder that cannot be read may hold one
  if (!ListFolder(path, entries)) return true;
  for (const auto& e : entries)
    if (ContainsSecurityIni(JoinNative(path, e.name), depth + 1)) return true;
  return false;
}

// Depth-first: files are unlinked, and folders are emptied and then removed. A security.ini file
// refuses removal, which leaves its folder non-empty so that rmdir fails too. Each failing child
// overwrites reason, and a failing rmdir sets it only when every child succeeded.
bool RemoveTree(const std::string& path, std::string& reason) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    reason = Reason();
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (IsSecurityIniNative(path)) {
      reason = "security.ini";
      return false;
    }
    if (unlink(path.c_str()) != 0) {
      reason = Reason();
      return false;
    }
    return true;
  }
  std::vector<TDirEntry> entries;
  if (!ListFolder(path, entries)) {
    reason = Reason();
    return false;
  }
  bool ok = true;
  for (const auto& e : entries)
    if (!RemoveTree(JoinNative(path, e.name), reason)) ok = false;
  if (rmdir(path.c_str()) != 0) {
    if (ok) reason = Reason();
    return false;
  }
  return ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::string& reason) {
  // EINVAL or ENOSYS means the file system lacks the no-replace flag, and the fallback below is
  // used; any other error fails.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    reason = Reason();
    return false;
  }
  // a file system without the no-replace rename
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    reason = Reason();
    return false;
  }
  if (lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    // link fails when the target exists, so a non-folder is never replaced; the source name is
    // then unlinked.
    if (link(from.c_str(), to.c_str()) != 0) {
      reason = Reason();
      return false;
    }
    unlink(from.c_str());
    return true;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    reason = Reason();
    return false;
  }
  return true;
}

bool MovePath(const std::string& from, const std::string& to, std::string& reason) {
  // Refused when the destination is named security.ini or the source holds one anywhere.
  if (IsSecurityIniNative(to) || ContainsSecurityIni(from)) {
    reason = "security.ini";
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  // Only EXDEV, a move across devices, falls back to copying and removing.
  if (errno != EXDEV) {
    reason = Reason();
    return false;
  }
  if (!CopyTree(from, to, reason)) return false;
  return RemoveTree(from, reason);
}

bool MakeFolders(const std::string& path, std::string& reason) {
  if (path.empty()) {
    reason = "empty name";
    return false;
  }
  return MakeFoldersAt(WritePlace(path), reason);
}

// ---- the trash ----

namespace {

// The device of the nearest existing folder of a path.
bool DeviceOfNearest(std::string path, dev_t& dev) {
  // Climbs to parent folders until one exists; gives up at "/" or ".".
  for (;;) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      dev = st.st_dev;
      return true;
    }
    if (path == "/" || path == ".") return false;
    path = NativeDirName(path);
  }
}

bool MakePrivateFolder(const std::string& p) {
  // An existing folder is accepted only if it is a real directory, not a link, and owned by the
  // effective user.
  if (mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

std::string HomeTrash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when absolute; otherwise HOME/.local/share/Trash, and empty without
  // HOME.
  if (data && *data == '/') return JoinNative(data, "Trash");
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return JoinNative(home, ".local/share/Trash");
}

// The trash folder for a file on the device; empty when there is none.
std::string TrashFor(const std::string& absPath, dev_t dev) {
  std::string home = HomeTrash();
  dev_t homeDev;
  // The home trash is used only on the file's device and only when its folders can be made.
  if (!home.empty() && DeviceOfNearest(home, homeDev) && homeDev == dev) {
    std::string why;
    if (MakeFolders(home, why)) return home;
  }
  // the top folder of the file's mount
  std::string top = NativeDirName(absPath);
  // Climbs while the parent is on the same device, ending at the top folder of the file's mount.
  for (;;) {
    if (top == "/") break;
    std::string parent = NativeDirName(top);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 || st.st_dev != dev) break;
    top = parent;
  }
  const std::string uid = std::to_string(geteuid());
  std::string shared = JoinNative(top, ".Trash");
  struct stat st;
  // A shared .Trash must be a directory with the sticky bit; the user's subfolder in it is tried
  // before .Trash-uid.
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    std::string mine = JoinNative(shared, uid);
    if (MakePrivateFolder(mine)) return mine;
  }
  std::string own = JoinNative(top, ".Trash-" + uid);
  if (MakePrivateFolder(own)) return own;
  return {};
}

// Local time without a zone, as YYYY-MM-DDThh:mm:ss.
std::string DeletionDate() {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

bool MoveToTrash(const std::string& path, std::string& reason, bool* deleted) {
  if (deleted) *deleted = false;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    reason = Reason();
    return false;
  }
  // A tree holding security.ini is refused before any trash is chosen.
  if (ContainsSecurityIni(path)) {
    reason = "security.ini";
    return false;
  }
  const std::string abs = AbsolutePath(path);
  std::string trash = TrashFor(abs, st.st_dev);
  dev_t trashDev;
  std::string why;
  // The device check makes sure the final rename never crosses devices.
  if (trash.empty() || !DeviceOfNearest(trash, trashDev) || trashDev != st.st_dev ||
      !MakePrivateFolder(JoinNative(trash, "files")) || !MakePrivateFolder(JoinNative(trash, "info"))) {
    // no trash can take it: deleted for good, as without a recycle bin
    if (deleted) *deleted = true;
    return RemoveTree(path, reason);
  }
  const std::string base(NativeBaseName(abs));
  // Tries base, base.2, base.3 and so on; O_EXCL on the info file reserves a name, and a name
  // already taken under files/ releases the reservation and moves on.
  for (int k = 1; k < 10000; ++k) {
    std::string name = k == 1 ? base : base + "." + std::to_string(k);
    std::string info = JoinNative(trash, "info/" + name + ".trashinfo");
    std::string target = JoinNative(trash, "files/" + name);
    int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      reason = Reason();
      return false;
    }
    struct stat exists;
    if (lstat(target.c_str(), &exists) == 0) {
      close(fd);
      unlink(info.c_str());
      continue;
    }
    // The path is percent-encoded, keeping letters, digits, slashes and the listed marks.
    std::string text = "[Trash Info]\nPath=" + textops::PercentEncode(abs, "-_.!~*'()/") +
                       "\nDeletionDate=" + DeletionDate() + "\n";
    bool ok = WriteAll(fd, text.data(), text.size());
    if (close(fd) != 0) ok = false;
    // A failed write, close or rename removes the info file, so no entry is left pointing at a
    // file that never arrived.
    if (ok && rename(path.c_str(), target.c_str()) == 0) return true;
    reason = Reason();
    unlink(info.c_str());
    return false;
  }
  reason = "no free name in the trash";
  return false;
}

}  // namespace tama::support
