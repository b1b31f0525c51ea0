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
#include "support/writes.h"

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

// HTTPダウンロード u, f: u with a GET into a temporary file beside f, which
// replaces f when the whole resource has arrived.
void HttpDownload(TTamaBase& t, int) {
  const std::string file = t.PopArgValue();
  const std::string url = t.PopArgValue();
  const std::string shown = Masked(url);
  const std::string failure = "\"" + shown + "\"からのダウンロードに失敗";
  net::ISession& session = HttpSession(t, "HTTPダウンロード");
  if (support::HasLineBreak(url)) t.Raise(failure);
  const std::string place = support::WritePlace(support::NativePath(file));
  if (AskSecurityAt(t, file, place, "\"" + file + "\"へ書き込みます。")) t.Raise(failure);
  net::TTransferControl control;
  const std::string message = "\"" + shown + "\" よりHTTPデータ取得中";
  TProgressScope progress(t, message, &control);
  Pump(t);
  // what a killed run of an earlier download left beside the target goes
  support::RemoveStaleParts(place);
  support::TReplaceFile out;
  if (!out.Open(place)) t.Raise(failure);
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
