// HTTPダウンロード and HTTPポスト on one session for the run (its cookies
// last for the run).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "commands/network_internal.h"
#include "commands/network_transfer.h"
#include "engine/security.h"
#include "engine/tama.h"
#include "support/fileops.h"
#include "support/mailtext.h"
#include "support/path.h"
#include "support/textops.h"

namespace tama::netcmd {

namespace {

struct THttpState {
  std::unique_ptr<net::ISession> session;
  // the request's content type: "text/html" until the first form is posted
  bool posted = false;
};

// The session of the run (its cookies last for the run), made at the first
// request.
THttpState& Http(TTamaBase& t) { return t.State<THttpState>(); }

net::ISession& HttpSession(TTamaBase& t, std::string_view command) {
  net::INetClient& client = Client(t, command);
  THttpState& h = Http(t);
  if (!h.session) h.session = client.NewSession();
  return *h.session;
}

net::TRequest HttpRequest(TTamaBase& t, const std::string& url) {
  net::TRequest r;
  r.url = url;
  r.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
  r.headers = {"Accept: text/html, */*",
               std::string("Content-Type: ") + (Http(t).posted ? "application/x-www-form-urlencoded" : "text/html")};
  r.failOnError = true;
  r.maxRedirects = 10;
  return r;
}

}  // namespace

namespace {

// The part of the temporary names that names the target: FNV-1a of its file
// name in hexadecimal (a name may be too long to be repeated in another).
std::string PartPrefix(std::string_view fileName) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : fileName) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(".tamakazu-part-") + hex + "-";
}

// Removes the temporary files of the target in the folder that nobody holds
// locked: a writer holds its lock from the moment the file is made (and makes
// another when its file went before it was locked).
void RemoveStaleParts(const std::string& folder, const std::string& prefix) {
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  DIR* d = ::fdopendir(dir);
  if (!d) {
    ::close(dir);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) names.emplace_back(name);
  }
  for (const std::string& name : names) {
    const int fd = ::openat(dirfd(d), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, now;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirfd(d), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_ino == held.st_ino && now.st_dev == held.st_dev)
      ::unlinkat(dirfd(d), name.c_str(), 0);
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace

TReplacingFile::TReplacingFile(std::string native) : native_(std::move(native)) {}

TReplacingFile::~TReplacingFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

bool TReplacingFile::Open() {
  const size_t slash = native_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : native_.substr(0, slash + 1);
  const std::string prefix = PartPrefix(slash == std::string::npos ? native_ : native_.substr(slash + 1));
  RemoveStaleParts(folder, prefix);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = folder + prefix + "XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // another download's cleaning may take the file between its making and
    // the lock: then it is made again
    struct stat held, now;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &now) == 0 &&
        now.st_ino == held.st_ino && now.st_dev == held.st_dev) {
      fd_ = fd;
      temp_ = name;
      return true;
    }
    ::close(fd);
  }
  return false;
}

bool TReplacingFile::Commit(bool replace) {
  if (fd_ < 0) return false;
  // the mode a new file gets (the temporary one is private)
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  const mode_t mode = ::stat(native_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask);
  ::fchmod(fd_, mode);
  // written out before it takes the target's name; the lock is kept until
  // the rename, so no cleaning takes the finished file
  if (::fdatasync(fd_) != 0) return false;
  if (replace) {
    if (::rename(temp_.c_str(), native_.c_str()) != 0) return false;
  } else {
    std::string reason;
    if (!support::RenameNoReplace(temp_, native_, reason)) return false;
  }
  temp_.clear();
  const bool ok = ::close(fd_) == 0;
  fd_ = -1;
  return ok;
}

// HTTPダウンロード u, f: u with a GET into a temporary file beside f, which
// replaces f when the whole resource has arrived.
void HttpDownload(TTamaBase& t, int) {
  const std::string file = t.PopArgValue();
  const std::string url = t.PopArgValue();
  const std::string shown = Masked(url);
  const std::string failure = "\"" + shown + "\"からのダウンロードに失敗";
  net::ISession& session = HttpSession(t, "HTTPダウンロード");
  if (support::HasLineBreak(url)) t.Raise(failure);
  if (AskSecurity(t, file, "\"" + file + "\"へ書き込みます。")) t.Raise(failure);
  net::TTransferControl control;
  const std::string message = "\"" + shown + "\" よりHTTPデータ取得中";
  TProgressScope progress(t, message, &control);
  Pump(t);
  TReplacingFile out(support::NativePath(file));
  if (!out.Open()) t.Raise(failure);
  net::TRequest r = HttpRequest(t, url);
  r.downloadFd = out.Fd();
  const net::TReply reply = Run(t, session, r, control, message);
  if (reply.outcome != net::TOutcome::kOk || !out.Commit()) t.Raise(failure);
}

// HTTPポスト t, u: the form body of t posted to u; それ = the response body.
void HttpPost(TTamaBase& t, int) {
  const std::string url = t.PopArgValue();
  const std::string form = t.PopArgValue();
  net::ISession& session = HttpSession(t, "HTTPポスト");
  const std::string shown = Masked(url);
  if (support::HasLineBreak(url)) throw std::runtime_error("\"" + shown + "\" holds a line break");
  net::TTransferControl control;
  const std::string message = "\"" + shown + "\" よりHTTPポスト中";
  TProgressScope progress(t, message, &control);
  Pump(t);
  Http(t).posted = true;
  net::TRequest r = HttpRequest(t, url);
  r.post = true;
  // the values %-encoded as URL query values take them (space as %20)
  r.postFields = support::FormBody(form, [](const std::string& v) { return textops::PercentEncode(v, "-._~"); });
  net::TReply reply = Run(t, session, r, control, message);
  if (reply.tooLarge)
    throw std::length_error("\"" + shown + "\"からの応答が、" + std::to_string(control.maxBody) + "バイトを超えました。");
  if (reply.outcome != net::TOutcome::kOk) throw std::runtime_error(Masked(reply.error));
  t.SetResult(std::move(reply.body), kTagString);
}

}  // namespace tama::netcmd
