/*
 * Creates, replaces, links, copies and re-modes files by walking folders one component at a time
 * from the root. Each component is opened relative to the last with O_NOFOLLOW, so a link on the
 * way makes the walk fail. TFolder owns a path-only folder descriptor. TReplaceFile writes into a
 * locked temporary file beside the target, named by PartPrefix plus random letters, and Commit
 * renames it into place. RemoveStaleParts deletes such temporaries that no writer has locked.
 * Failures leave errno set, and the functions that take a reason string turn it into text.
 */
#include "support/writes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "support/fileops.h"
#include "support/path.h"

namespace tama::support {

namespace {

// Every temporary name begins with this mark, which is how RemoveStaleParts recognises them.
constexpr std::string_view kPartMark = ".tamakazu-part-";

// Reads errno at the moment of the call, so it must run before anything else can change errno.
std::string Reason() { return std::strerror(errno); }

// Calls f with each component of a native path (no empty ones).
template <class F>
void ForEachComponent(std::string_view path, F&& f) {
  // Leading, trailing and repeated slashes give empty slices that are skipped, so "/a//b/" yields
  // "a" and "b". "." and ".." are passed on as they are.
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) f(path.substr(i, j - i));
    i = j + 1;
  }
}

}  // namespace

std::string PartPrefix(std::string_view name) {
  // FNV-1a of the name: a name may be too long to be repeated in another
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(kPartMark) + hex + "-";
}

namespace {

// RemoveStaleParts uses this same count to tell a temporary name from any other.
constexpr size_t kPartRandom = 6;

// The name of a temporary file for `name`: its prefix and random letters.
std::string PartName(std::string_view name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[kPartRandom];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // no entropy yet: the time and the process tell names apart well enough,
    // since the file is made exclusively anyway
    const uint64_t x = static_cast<uint64_t>(time(nullptr)) * 1000003u + static_cast<uint64_t>(getpid());
    // The fallback spreads x over the six bytes by shifting 5 bits per byte. A name clash is still
    // caught, by O_EXCL or by the EEXIST retries of the callers.
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(x >> (i * 5));
  }
  std::string out = PartPrefix(name);
  // Each random byte picks one of the 62 letters by its remainder.
  for (unsigned char r : random) out += kLetters[r % (sizeof kLetters - 1)];
  return out;
}

bool ReplaceEntry(int dir, const std::string& temp, const std::string& name, bool replace) {
  // renameat swaps the name in atomically over any existing entry. RENAME_NOREPLACE instead fails
  // with EEXIST when the name exists.
  if (replace) return renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
  if (renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only EINVAL or ENOSYS, which mean the flag is not supported, lead to the link fallback. Any
  // other failure, such as EEXIST, is returned.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // a file system without the no-replace rename: a second name, then the first goes
  if (linkat(dir, temp.c_str(), dir, name.c_str(), 0) != 0) return false;
  unlinkat(dir, temp.c_str(), 0);
  return true;
}

// A link `name` in the folder pointing at `target`, made beside it and put in
// its place (an existing file or link of that name is replaced).
bool PlaceLink(int dir, const std::string& target, const std::string& name) {
  // Up to eight temporary names are tried, and only EEXIST moves on to the next one. After eight
  // clashes errno is EEXIST.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temp = PartName(name);
    if (symlinkat(target.c_str(), dir, temp.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // The rename replaces an existing file or link but fails when the name is a folder. The
    // temporary link is then removed, and the rename's errno is kept.
    if (renameat(dir, temp.c_str(), dir, name.c_str()) == 0) return true;
    const int e = errno;
    unlinkat(dir, temp.c_str(), 0);
    errno = e;
    return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

std::string WritePlace(std::string_view native);

namespace {

// A place as it is; a name not yet resolved (relative) as its place.
std::string Absolute(std::string_view placeOrName) {
  // A leading slash marks a place, which is taken as given without being resolved.
  if (!placeOrName.empty() && placeOrName[0] == '/') return std::string(placeOrName);
  return WritePlace(placeOrName);
}

}  // namespace

std::string WritePlace(std::string_view native) { return RealPathOfExistingPart(native); }

std::string EntryPlace(std::string_view native) {
  // For a plain base name, only the folder part goes through RealPathOfExistingPart and the base
  // is joined as given. An empty base, ".", or ".." makes the whole name go through WritePlace.
  std::string_view base = NativeBaseName(native);
  if (!IsPlainComponent(base)) return WritePlace(native);
  return JoinNative(RealPathOfExistingPart(NativeDirName(native)), base);
}

bool HasSecurityIniComponent(std::string_view native) {
  bool found = false;
  // Every component is tested, not just the last, so a matching folder anywhere on the path
  // counts.
  ForEachComponent(native, [&](std::string_view c) {
    if (IsSecurityIniNative(c)) found = true;
  });
  return found;
}

bool IsPlainComponent(std::string_view name) {
  // Rejects names that would leave or stay in the folder, and any name with a slash, so the name
  // always denotes an entry directly inside the folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// ---- folders ----

TFolder::~TFolder() {
  if (fd_ >= 0) close(fd_);
}

// The source is left with -1, so only one object ever closes the descriptor.
TFolder::TFolder(TFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TFolder& TFolder::operator=(TFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool TFolder::Open(std::string_view absoluteFolder) {
  // Any descriptor already held is closed first. On failure the folder is left holding -1.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (absoluteFolder.empty() || absoluteFolder[0] != '/') {
    errno = EINVAL;
    return false;
  }
  // The walk starts at the root and opens each component relative to the last with O_NOFOLLOW, so
  // a link anywhere on the way makes the open fail.
  int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  ForEachComponent(absoluteFolder, [&](std::string_view c) {
    if (!ok || c == ".") return;
    if (c == "..") {  // a place never holds one
      ok = false;
      errno = EINVAL;
      return;
    }
    const std::string name(c);
    const int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      ok = false;
      return;
    }
    close(fd);
    fd = next;
  });
  if (!ok) {
    // The errno of the failed step is kept across the close.
    const int e = errno;
    close(fd);
    errno = e;
    return false;
  }
  fd_ = fd;
  return true;
}

bool TFolder::OpenSub(std::string_view name, bool create, TFolder& out) const {
  if (!IsPlainComponent(name)) {
    errno = EINVAL;
    return false;
  }
  const std::string n(name);
  int fd = openat(fd_, n.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A folder is made only when the open found no entry. EEXIST from mkdirat is accepted because
  // another process may have made the folder in between, and the open is retried.
  if (fd < 0 && errno == ENOENT && create) {
    if (IsSecurityIniNative(n)) {
      errno = EPERM;
      return false;
    }
    // The 0777 is reduced by the process umask.
    if (mkdirat(fd_, n.c_str(), 0777) != 0 && errno != EEXIST) return false;
    fd = openat(fd_, n.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return false;
  // Assigning a fresh TFolder closes whatever out held before it takes the new descriptor.
  out = TFolder();
  out.fd_ = fd;
  return true;
}

// ---- replacing a whole file ----

TReplaceFile::~TReplaceFile() { Drop(); }

void TReplaceFile::Drop() {
  // After a successful Commit, temp_ is already empty, so Drop only closes descriptors and removes
  // nothing.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (dir_ >= 0) {
    if (!temp_.empty()) unlinkat(dir_, temp_.c_str(), 0);
    close(dir_);
  }
  dir_ = -1;
  temp_.clear();
}

bool TReplaceFile::Open(std::string_view placeOrName) {
  const std::string place = Absolute(placeOrName);
  TFolder folder;
  const std::string_view name = NativeBaseName(place);
  // A base name that is not plain is reported as EISDIR.
  if (!IsPlainComponent(name)) {
    errno = EISDIR;
    return false;
  }
  if (!folder.Open(NativeDirName(place))) return false;
  return OpenIn(folder, name);
}

bool TReplaceFile::OpenIn(const TFolder& folder, std::string_view name) {
  Drop();
  if (!IsPlainComponent(name)) {
    errno = EINVAL;
    return false;
  }
  // The folder descriptor is duplicated, so this object does not depend on how long the TFolder
  // lives.
  dir_ = fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
  if (dir_ < 0) return false;
  name_ = name;
  // Up to eight names are tried. EEXIST moves on to a fresh name, and any other open error ends
  // the attempts.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string temp = PartName(name);
    // 0666 less the umask: the mode a new file gets
    fd_ = openat(dir_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // held while it is written, so RemoveStaleParts leaves it alone; when the
    // cleaning of another writer took it before the lock, it is made again
    struct stat held, now;
    if (flock(fd_, LOCK_EX) == 0 && fstat(fd_, &held) == 0 &&
        fstatat(dir_, temp.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino) {
      temp_ = std::move(temp);
      created_ = held.st_mode & 0666;  // what the mask left of 0666: SetMode's bits are masked with it
      return true;
    }
    close(fd_);
    fd_ = -1;
  }
  // After the last try, errno is the one from the final failure, kept across Drop.
  const int e = errno;
  Drop();
  errno = e;
  return false;
}

// Names the open temporary file through /proc. The name only works while fd_ is open, that is,
// before Commit or Drop.
std::string TReplaceFile::FdPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

// Fails once Commit or Drop has closed the file, because fd_ is then -1.
bool TReplaceFile::Write(std::string_view bytes) { return fd_ >= 0 && WriteAll(fd_, bytes.data(), bytes.size()); }

bool TReplaceFile::Commit(bool replace) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  struct stat old;
  // The name is examined without following a link. Only a regular file found there has its owner
  // and mode carried over and is synced first.
  const bool exists = fstatat(dir_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  const bool replacing = exists && S_ISREG(old.st_mode);
  bool ok = true;
  // When a mode was set, it is masked with created_ plus execute bits wherever read survived. With
  // umask 022, created_ is 0644 and the mask becomes 0755, so 0777 turns into 0755.
  if (hasMode_) {
    // execute where the mask lets read through
    ok = fchmod(fd_, mode_ & (created_ | ((created_ & 0444) >> 2))) == 0;
  } else if (replacing) {
    // the old file's owner where the process may give it, then its mode
    if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)fchown(fd_, old.st_uid, old.st_gid);
    // The result of the owner change is ignored, since it can fail for an unprivileged process.
    // The old mode, including the setuid, setgid and sticky bits, decides ok.
    ok = fchmod(fd_, old.st_mode & 07777) == 0;
  }
  // what replaces a file is on the disk before the name moves; the lock is
  // held until then, so no cleaning takes the finished file
  if (ok && replacing) ok = fdatasync(fd_) == 0;
  // replace decides whether an existing name is overwritten or makes the commit fail.
  if (ok) ok = ReplaceEntry(dir_, temp_, name_, replace);
  // Clearing temp_ keeps Drop from removing any name once the move has happened.
  if (ok) temp_.clear();
  int e = errno;
  // An error from close counts only when every earlier step succeeded. Otherwise the errno of the
  // first failure is kept.
  if (close(fd_) != 0 && ok) {
    ok = false;
    e = errno;
  }
  // fd_ is cleared first so Drop does not close it a second time.
  fd_ = -1;
  Drop();
  errno = e;
  return ok;
}

bool ReplaceWholeFile(std::string_view place, std::string_view bytes, std::string& reason) {
  TReplaceFile f;
  // The first failing step ends the chain. The destructor of f then removes the temporary file,
  // after reason has been read from errno.
  if (!f.Open(place) || !f.Write(bytes) || !f.Commit()) {
    reason = Reason();
    return false;
  }
  return true;
}

int OpenAtPlace(std::string_view placeOrName, int flags, mode_t mode) {
  const std::string place = Absolute(placeOrName);
  const std::string_view name = NativeBaseName(place);
  if (!IsPlainComponent(name)) {
    errno = EISDIR;
    return -1;
  }
  TFolder folder;
  if (!folder.Open(NativeDirName(place))) return -1;
  // The check applies only when O_CREAT is requested, so an existing file of that name can still
  // be opened.
  if ((flags & O_CREAT) && IsSecurityIniNative(name)) {
    errno = EPERM;
    return -1;
  }
  // O_NOFOLLOW is always added, so a link at the name is not followed.
  return openat(folder.Fd(), std::string(name).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool MakeFoldersAt(std::string_view place, std::string& reason) {
  if (place.empty() || place[0] != '/') {
    reason = "not an absolute name";
    return false;
  }
  TFolder cur;
  if (!cur.Open("/")) {
    reason = Reason();
    return false;
  }
  bool ok = true;
  ForEachComponent(place, [&](std::string_view c) {
    // Each component is opened or made below the previous one. "." is skipped, and ".." fails in
    // OpenSub as a name that is not plain.
    if (!ok || c == ".") return;
    TFolder next;
    if (!cur.OpenSub(c, true, next)) {
      // A refusal for the protected name reports that name as the reason, instead of the errno
      // text.
      reason = errno == EPERM && IsSecurityIniNative(c) ? std::string("security.ini") : Reason();
      ok = false;
      return;
    }
    cur = std::move(next);
  });
  return ok;
}

bool MakeLinkAt(std::string_view placeOrName, const std::string& target, std::string& reason) {
  const std::string place = Absolute(placeOrName);
  const std::string name(NativeBaseName(place));
  TFolder folder;
  // errno is set before the chained test, so the reason for a base name that is not plain reads as
  // EISDIR.
  if (!IsPlainComponent(name)) errno = EISDIR;
  if (!IsPlainComponent(name) || !folder.Open(NativeDirName(place)) || !PlaceLink(folder.Fd(), target, name)) {
    reason = Reason();
    return false;
  }
  return true;
}

bool HardLinkInto(const TFolder& fromFolder, std::string_view fromName, const TFolder& folder, std::string_view name) {
  if (!IsPlainComponent(fromName) || !IsPlainComponent(name)) {
    errno = EINVAL;
    return false;
  }
  const std::string from(fromName), to(name);
  struct stat st;
  if (fstatat(fromFolder.Fd(), from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Only a regular file gets a second name. A link, folder or device gives EPERM.
  if (!S_ISREG(st.st_mode)) {
    errno = EPERM;
    return false;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temp = PartName(to);
    // flags 0: a link named `from` would itself get the second name, never what it points to
    if (linkat(fromFolder.Fd(), from.c_str(), folder.Fd(), temp.c_str(), 0) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (renameat(folder.Fd(), temp.c_str(), folder.Fd(), to.c_str()) == 0) return true;
    // After a failed rename the temporary name is removed and the rename's errno is kept.
    const int e = errno;
    unlinkat(folder.Fd(), temp.c_str(), 0);
    errno = e;
    return false;
  }
  errno = EEXIST;
  return false;
}

bool ChangeModeAt(std::string_view placeOrName, mode_t mode, std::string& reason) {
  const std::string place = Absolute(placeOrName);
  const std::string name(NativeBaseName(place));
  TFolder folder;
  if (!IsPlainComponent(name)) {
    // the root, or a name ending in "." or "..": the folder itself
    if (chmod(place.c_str(), mode) == 0) return true;
    reason = Reason();
    return false;
  }
  if (!folder.Open(NativeDirName(place))) {
    reason = Reason();
    return false;
  }
  // The entry is opened path-only without following a link. fstat then reveals whether the name is
  // itself a link, and such a name is refused with ELOOP rather than changing the link's target.
  const int fd = openat(folder.Fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  bool ok = fd >= 0 && fstat(fd, &st) == 0;
  if (ok && S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    ok = false;
  }
  // the open file by its name in /proc: chmod cannot take a path-only descriptor
  if (ok) ok = chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode) == 0;
  if (!ok) reason = Reason();
  if (fd >= 0) close(fd);
  return ok;
}

void RemoveStaleParts(std::string_view place) {
  TFolder folder;
  const std::string name(NativeBaseName(place));
  if (!IsPlainComponent(name) || !folder.Open(NativeDirName(place))) return;
  const std::string prefix = PartPrefix(name);
  // The folder is reopened readable, because a path-only descriptor cannot be listed.
  const int listFd = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  // fdopendir takes over listFd when it succeeds, so only the failure path closes it.
  DIR* d = fdopendir(listFd);
  if (!d) {
    close(listFd);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    // A name matches only with the exact prefix followed by exactly kPartRandom more bytes.
    if (n.size() == prefix.size() + kPartRandom && n.substr(0, prefix.size()) == prefix) stale.emplace_back(n);
  }
  // Names are collected first and handled after closedir, so removing entries does not disturb the
  // listing.
  closedir(d);
  for (const std::string& n : stale) {
    // O_NONBLOCK keeps the open from waiting on a fifo under such a name, and the S_ISREG test
    // then skips it.
    const int fd = openat(folder.Fd(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // only this user's, and only when no live writer holds its lock (and the
    // name still is that file)
    struct stat held, now;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(folder.Fd(), n.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == held.st_dev && now.st_ino == held.st_ino)
      unlinkat(folder.Fd(), n.c_str(), 0);
    close(fd);
  }
}

// ---- copying ----

namespace {

// The real path of an open folder.
std::string PathOfFd(int fd) {
  std::string buf(PATH_MAX, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), buf.data(), buf.size());
  // readlink writes no terminating zero byte, so the buffer is cut to the returned length. A
  // failure gives "", which CopyEntry treats as unknown and skips the self-copy check.
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return buf;
}

bool CopyFileInto(const TFolder& folder, const std::string& name, const std::string& source, TCopyReport& report) {
  // O_NOFOLLOW refuses a source that is itself a link, and O_NONBLOCK keeps the open from waiting
  // on a fifo.
  const int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat src;
  if (in < 0 || fstat(in, &src) != 0) {
    report.failed = source;
    report.reason = Reason();
    if (in >= 0) close(in);
    return false;
  }
  if (!S_ISREG(src.st_mode)) {  // a device or a pipe: it has no content to copy
    close(in);
    report.skipped.push_back(source);
    return true;
  }
  struct stat dst;
  // A target name that is already the source file, same device and inode, is refused before any
  // temporary file is made.
  if (fstatat(folder.Fd(), name.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0 && dst.st_dev == src.st_dev &&
      dst.st_ino == src.st_ino) {
    close(in);
    report.failed = source;
    report.reason = "the same file";
    return false;
  }
  TReplaceFile out;
  bool ok = out.OpenIn(folder, name);
  char buf[65536];
  // Reads until end of file (0) or an error, retrying after EINTR.
  while (ok) {
    const ssize_t got = read(in, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    ok = out.Write(std::string_view(buf, static_cast<size_t>(got)));
  }
  if (ok) {
    // Only the source's 0777 bits are passed on, and Commit masks them further as set out there.
    out.SetMode(src.st_mode & 0777);
    ok = out.Commit();
  }
  // errno is saved before close(in) can change it.
  const int e = errno;
  close(in);
  if (!ok) {
    report.failed = source;
    report.reason = std::strerror(e);
  }
  return ok;
}

bool CopyEntry(const TFolder& folder, const std::string& name, const std::string& source, TCopyReport& report,
               int depth) {
  struct stat st;
  // lstat examines the source entry itself, so a link is recognised as a link.
  if (lstat(source.c_str(), &st) != 0) {
    report.failed = source;
    report.reason = Reason();
    return false;
  }
  // An entry with the protected name is recorded as skipped and never copied in any form.
  if (IsSecurityIniNative(name)) {
    report.skipped.push_back(source);
    return true;
  }
  if (S_ISLNK(st.st_mode)) {
    std::string target(PATH_MAX, '\0');
    // A link is copied as a new link with the same target text, read as at most PATH_MAX bytes.
    const ssize_t n = readlink(source.c_str(), target.data(), target.size());
    if (n < 0 || !PlaceLink(folder.Fd(), target.substr(0, static_cast<size_t>(n)), name)) {
      report.failed = source;
      report.reason = Reason();
      return false;
    }
    return true;
  }
  if (!S_ISDIR(st.st_mode)) return CopyFileInto(folder, name, source, report);
  // depth counts the folders below the first one, and past 256 the copy stops.
  if (depth > 256) {
    report.failed = source;
    report.reason = "folders nested too deeply";
    return false;
  }
  // Only the top call checks whether the destination folder lies inside the source folder,
  // comparing their real paths with IsInsideFolder. Such a copy would otherwise recurse into its
  // own output.
  if (depth == 0) {
    const std::string from = RealPathOfExistingPart(source), into = PathOfFd(folder.Fd());
    if (!into.empty() && IsInsideFolder(from, into)) {
      report.failed = source;
      report.reason = "a folder cannot be copied into itself";
      return false;
    }
  }
  TFolder sub;
  if (!folder.OpenSub(name, true, sub)) {
    report.failed = source;
    report.reason = Reason();
    return false;
  }
  std::vector<TDirEntry> entries;
  // The sub-folder is made before the source is listed, so a listing failure leaves an empty
  // folder at the target.
  if (!ListFolder(source, entries)) {
    report.failed = source;
    report.reason = Reason();
    return false;
  }
  // The first failing entry stops the whole copy, and what was already copied stays in place.
  for (const auto& e : entries)
    if (!CopyEntry(sub, e.name, JoinNative(source, e.name), report, depth + 1)) return false;
  return true;
}

}  // namespace

bool CopyInto(const TFolder& folder, std::string_view name, const std::string& source, TCopyReport& report) {
  // report.failed and report.reason describe only the first failure. report.skipped collects every
  // entry left out.
  if (!IsPlainComponent(name)) {
    report.failed = source;
    report.reason = std::strerror(EINVAL);
    return false;
  }
  return CopyEntry(folder, std::string(name), source, report, 0);
}

}  // namespace tama::support
