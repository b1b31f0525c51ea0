// The net module: the protocol client of the network commands on libcurl.
// Each session is one easy handle, so its connection (an FTP login, a POP3
// mailbox) and its cookies last from request to request.
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "support/fileops.h"
#include "support/netclient.h"

namespace tama::net {
namespace {

// The per-transfer state that the callbacks share through their user pointer. It lives on
// Perform's stack for one curl_easy_perform only.
struct TCall {
  const TRequest* request = nullptr;
  TTransferControl* control = nullptr;
  TReply* reply = nullptr;
  // How many bytes of uploadData have already been handed to the library.
  size_t uploadPos = 0;
  // Lets Perform report errno from the failed file write instead of the library's generic write
  // error.
  bool writeFailed = false;
};

// Returning anything other than n makes libcurl stop the transfer with a write error, and that is
// how abort, the size bound and a failed file write all end it.
size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  TCall& c = *static_cast<TCall*>(user);
  const size_t n = size * count;
  if (c.control->abort) return 0;
  if (c.request->downloadFd < 0) {
    // the body is refused before it passes its bound, not after it has taken the memory
    if (n > c.control->maxBody - std::min<uint64_t>(c.reply->body.size(), c.control->maxBody)) {
      c.reply->tooLarge = true;
      return 0;
    }
    std::string& body = c.reply->body;
    // grown by doubling, but never beyond the bound
    if (body.size() + n > body.capacity())
      body.reserve(static_cast<size_t>(std::min<uint64_t>(c.control->maxBody, std::max(body.capacity() * 2, body.size() + n))));
    body.append(data, n);
    return n;
  }
  if (!support::WriteAll(c.request->downloadFd, data, n)) {
    c.writeFailed = true;
    return 0;
  }
  return n;
}

// Returning 0 tells libcurl the upload data has ended.
size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  TCall& c = *static_cast<TCall*>(user);
  const size_t room = size * count;
  if (c.control->abort) return CURL_READFUNC_ABORT;
  // An interrupted read is retried, and any other error aborts the transfer; a read of 0 at end of
  // file ends the upload.
  if (c.request->uploadFd >= 0) {
    for (;;) {
      const ssize_t r = ::read(c.request->uploadFd, buffer, room);
      if (r >= 0) return static_cast<size_t>(r);
      if (errno != EINTR) return CURL_READFUNC_ABORT;
    }
  }
  const std::string& data = c.request->uploadData;
  // uploadPos never passes data.size(), so the subtraction cannot wrap. For example, 10 bytes with
  // room 4 go out as 4, 4, 2 and then 0.
  const size_t n = std::min(room, data.size() - c.uploadPos);
  std::memcpy(buffer, data.data() + c.uploadPos, n);
  c.uploadPos += n;
  return n;
}

// Publishes the totals for the direction in use, which libcurl reports as 0 while unknown; a
// nonzero return aborts the transfer.
int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  TCall& c = *static_cast<TCall*>(user);
  if (c.request->upload) {
    c.control->total = ulTotal;
    c.control->done = ulNow;
  } else {
    c.control->total = dlTotal;
    c.control->done = dlNow;
  }
  return c.control->abort ? 1 : 0;
}

// The protocols a URL may use: those of its own scheme (a download never
// reads a local file, a redirect never leaves HTTP).
const char* ProtocolsOf(const std::string& url) {
  auto starts = [&](const char* p) { return url.compare(0, std::strlen(p), p) == 0; };
  if (starts("http://") || starts("https://")) return "http,https";
  if (starts("ftp://")) return "ftp";
  if (starts("smtp://")) return "smtp";
  if (starts("pop3://")) return "pop3";
  return "";
}

// The handle is reused and reset before each request; live connections and cookies survive the
// reset, while every option is set anew.
class TSession : public ISession {
 public:
  TSession() : curl_(curl_easy_init()) {}
  ~TSession() override {
    if (curl_) curl_easy_cleanup(curl_);
  }

  TReply Perform(const TRequest& r, TTransferControl& control) override {
    TReply reply;
    if (!curl_) {
      reply.outcome = TOutcome::kFailed;
      reply.error = "the client could not start";
      return reply;
    }
    if (!*ProtocolsOf(r.url)) {
      reply.outcome = TOutcome::kFailed;
      reply.error = "the URL's scheme is not one of this command";
      return reply;
    }
    CURL* h = curl_;
    // Reset drops every option of the previous request.
    curl_easy_reset(h);
    // The buffer is on this frame, so it is detached from the handle before Perform returns.
    char errorBuffer[CURL_ERROR_SIZE] = "";
    TCall call{&r, &control, &reply};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, ProtocolsOf(r.url));
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // NOSIGNAL keeps libcurl from using signals, for example for name-lookup timeouts, which a
    // multi-threaded program needs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // "*" bypasses proxies for every host, so proxy settings from the environment are ignored.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    // A transfer slower than minSpeed, but never below 1 byte per second, for idleSeconds is
    // ended. A minSpeed of 0 therefore still ends a fully stalled transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, std::max(control.minSpeed, 1L));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, control.idleSeconds);
    // When deadlineSeconds is 0 or less, there is no overall time limit.
    if (control.deadlineSeconds > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, control.deadlineSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &call);
    // The progress callback is called only while NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &call);
    if (!r.user.empty()) {
      curl_easy_setopt(h, CURLOPT_USERNAME, r.user.c_str());
      curl_easy_setopt(h, CURLOPT_PASSWORD, r.password.c_str());
    }
    if (r.noBody) curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (!r.customRequest.empty()) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.customRequest.c_str());
    curl_slist* quote = nullptr;
    for (const std::string& q : r.quote) quote = curl_slist_append(quote, q.c_str());
    if (quote) curl_easy_setopt(h, CURLOPT_QUOTE, quote);
    curl_slist* rcpt = nullptr;
    for (const std::string& a : r.mailRcpt) rcpt = curl_slist_append(rcpt, a.c_str());
    // The sender is set whenever a sender or any recipient is given, even when the sender is
    // empty.
    if (!r.mailFrom.empty() || rcpt) {
      curl_easy_setopt(h, CURLOPT_MAIL_FROM, r.mailFrom.c_str());
      if (rcpt) curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    }
    if (r.upload) {
      curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(h, CURLOPT_READFUNCTION, OnRead);
      curl_easy_setopt(h, CURLOPT_READDATA, &call);
      // A negative uploadSize leaves the size unknown to the library.
      const int64_t size = r.uploadFd >= 0 ? r.uploadSize : static_cast<int64_t>(r.uploadData.size());
      if (size >= 0) curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    }
    curl_slist* headers = nullptr;
    for (const std::string& s : r.headers) headers = curl_slist_append(headers, s.c_str());
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // The "http" prefix covers https as well.
    if (r.url.compare(0, 4, "http") == 0) {
      // the cookie engine, once: the cookies outlive the reset of the options
      if (!cookies_) curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
      cookies_ = true;
      if (!r.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, r.userAgent.c_str());
      if (r.failOnError) curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
      if (r.maxRedirects > 0) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(r.maxRedirects));
      }
      // The size is set before COPYPOSTFIELDS so that exactly that many bytes are copied and sent;
      // the copy means postFields need not outlive the call.
      if (r.post) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.postFields.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, r.postFields.c_str());
      }
    }
    if (r.url.compare(0, 6, "ftp://") == 0) {
      // "-" lets libcurl choose the local address for active (PORT) mode.
      if (r.ftpActive) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
      if (r.ftpAscii) curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
      // SINGLECWD makes libcurl change to the full directory with one CWD command and then name
      // the file.
      if (r.ftpAbsolutePaths) curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    }
    const CURLcode rc = curl_easy_perform(h);
    long code = 0;
    // The code stays 0 when no response arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    reply.status = code;
    if (const char* entry = nullptr; curl_easy_getinfo(h, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
      reply.entryPath = entry;
    if (const char* url = nullptr; curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
      reply.effectiveUrl = url;
    // Later messages replace earlier ones, so a too-large body wins over a failed file write, and
    // both win over the library's own text.
    if (rc != CURLE_OK) {
      reply.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
      if (call.writeFailed) reply.error = std::string("the file could not be written: ") + std::strerror(errno);
      if (reply.tooLarge) reply.error = "the response is longer than " + std::to_string(control.maxBody) + " bytes";
      // The abort flag is checked first, so a cancelled transfer counts as aborted whatever code
      // came back; only name-lookup and connection failures count as kConnect.
      if (control.abort || rc == CURLE_ABORTED_BY_CALLBACK)
        reply.outcome = TOutcome::kAborted;
      else if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT)
        reply.outcome = TOutcome::kConnect;
      else
        reply.outcome = TOutcome::kFailed;
    }
    // the handle keeps no pointer to what goes now
    curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    // The lists are freed only after the handle has stopped pointing at them.
    curl_slist_free_all(quote);
    curl_slist_free_all(rcpt);
    curl_slist_free_all(headers);
    return reply;
  }

 private:
  // curl_ is null when curl_easy_init failed, and Perform then fails every request.
  CURL* curl_;
  // Records whether the cookie engine has been turned on for this handle.
  bool cookies_ = false;
};

class TClient : public INetClient {
 public:
  // curl_global_init runs once, when the static client is built on the module's first call.
  TClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  std::unique_ptr<ISession> NewSession() override { return std::make_unique<TSession>(); }
};

}  // namespace
}  // namespace tama::net

// The build id check and the single static instance work the same way as the other modules'
// entries.
extern "C" __attribute__((visibility("default"))) tama::net::INetClient* tama_module_net(const char* buildId) {
  if (!buildId || std::string(buildId) != TAMA_BUILD_ID) return nullptr;
  static tama::net::TClient client;
  return &client;
}
