// メール送信 (SMTP), メール受信 (POP3) and MBXメッセージ取得. The mail text is
// written by support/mailtext; the client only carries it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <cmath>
#include <stdexcept>

#include "commands/files_internal.h"
#include "commands/network_internal.h"
#include "commands/network_transfer.h"
#include "engine/files_state.h"
#include "engine/security.h"
#include "engine/tama.h"
#include "support/fileops.h"
#include "support/lines.h"
#include "support/mailtext.h"
#include "support/number.h"
#include "support/path.h"
#include "support/writes.h"

namespace tama::netcmd {

namespace {

// The current value of the program word of that name, as text; every mail setting below is read
// this way.
std::string Var(TTamaBase& t, std::string_view name) { return t.QuickWord(name).Value(); }

// The lines of a text, each trimmed, empty ones dropped, joined with ",".
std::string JoinedLines(std::string_view text) {
  std::string out;
  support::ForEachLine(text, [&](std::string_view line) {
    // Each line is trimmed and blank ones are dropped. For example, lines "a", "" and " b" give
    // "a,b".
    line = support::TrimControl(line);
    if (line.empty()) return;
    // The comma goes only between entries, so the result never starts or ends with one.
    if (!out.empty()) out += ",";
    out += line;
  });
  return out;
}

// Creates the file `name` in the folder (never over an existing entry, never
// through a link) with exactly these bytes. False with errno EEXIST when the
// name is taken.
bool WriteNewFile(const support::TFolder& folder, const std::string& name, std::string_view bytes) {
  support::TReplaceFile out;
  // The chain stops at the first step that fails, and errno stays as that step set it;
  // StoreMessage relies on this when it looks for EEXIST.
  return out.OpenIn(folder, name) && out.Write(bytes) && out.Commit(false);
}

std::string UniqueId() {
  // The counter rises on each call, so two ids made in the same microsecond by one process still
  // differ. For example, tv_sec 10 and tv_nsec 5000000 give "10.5000.<pid>.1".
  static unsigned counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec / 1000) + "." +
         std::to_string(::getpid()) + "." + std::to_string(++counter);
}

}  // namespace

// ---- メール送信 ----

void MailSoushin(TTamaBase& t, int) {
  // Host, recipient and body are checked before the client is taken, so a missing setting raises
  // its own message first.
  const std::string host = Var(t, "メールホスト");
  if (host.empty()) t.Raise("メールの送信エラー。ホスト名が未設定です。");
  const std::string to(support::TrimControl(Var(t, "メール送信先")));
  if (to.empty()) t.Raise("メールの送信エラー。送信先が未設定です。");
  const std::string body = Var(t, "メール本文");
  if (body.empty()) t.Raise("メールの送信エラー。本文が未設定です。");
  net::INetClient& client = Client(t, "メール送信");

  support::TOutgoingMail mail;
  std::vector<std::string> rcpt;
  // A std::exception thrown while the mail is put together, such as the line break check below, is
  // raised as the decode failure.
  try {
    mail.from = std::string(support::TrimControl(Var(t, "メール送信元")));
    mail.to = to;
    // an address with a line break would add header lines and commands
    if (support::HasLineBreak(mail.from) || support::HasLineBreak(mail.to))
      throw std::runtime_error("an address holds a line break");
    mail.senderName = Var(t, "メール送信者名");
    mail.subject = Var(t, "メールタイトル");
    mail.cc = JoinedLines(Var(t, "メールCC"));
    mail.body = body;
    mail.date = std::time(nullptr);
    mail.uniqueId = UniqueId();
    // Each line names one attachment. It is resolved like any file name and read whole, and only
    // its file name part goes into the mail.
    support::ForEachLine(Var(t, "メール添付ファイル"), [&](std::string_view line) {
      const std::string path = ResolveFileName(t, line);
      std::string bytes;
      if (!files::ReadWholeFile(support::NativePath(path), bytes))
        t.Raise("メールの送信エラー。添付ファイル\"" + path + "\"がありません。");
      mail.attachments.push_back({std::string(support::FileNamePart(path)), std::move(bytes)});
    });
    // The envelope gets the To and CC addresses first.
    for (const std::string* list : {&mail.to, &mail.cc})
      for (std::string& a : support::EnvelopeAddresses(*list)) rcpt.push_back(std::move(a));
    // The BCC addresses go only into the envelope and are never set on `mail`, so BuildMail does
    // not see them.
    for (std::string& a : support::EnvelopeAddresses(JoinedLines(Var(t, "メールBCC")))) rcpt.push_back(std::move(a));
  } catch (const std::exception&) {
    t.Raise("メールのデコードに失敗");
  }
  net::TRequest r;
  r.uploadData = support::BuildMail(mail);
  r.upload = true;
  r.url = "smtp://" + host + "/";
  const std::vector<std::string> from = support::EnvelopeAddresses(mail.from);
  // The first address parsed from the sender, or empty when none can be parsed.
  r.mailFrom = from.empty() ? std::string() : from[0];
  r.mailRcpt = std::move(rcpt);
  net::TTransferControl control;
  TProgressScope progress(t, "サーバーに接続中", &control);
  Pump(t);
  // A host that PlainHost rejects raises the connect failure before any session is made.
  if (!PlainHost(host)) t.Raise("接続に失敗");
  // A fresh session for each send, so nothing from an earlier send carries over.
  std::unique_ptr<net::ISession> session = client.NewSession();
  progress.Set(0, 100, "メール送信");
  const net::TReply reply = Run(t, *session, r, control, "メール送信");
  // A failure to connect has its own message; every other failure carries the masked error text.
  if (reply.outcome == net::TOutcome::kConnect) t.Raise("接続に失敗");
  if (reply.outcome != net::TOutcome::kOk) t.Raise("送信に失敗。" + Masked(reply.error));
  progress.Set(100, 100, "完了(^v^)Y");
  PauseMs(t, 100);
}

// ---- メール受信 ----

namespace {

// Holds what every POP3 request of one receive shares. An empty path lists the messages, path "i"
// fetches message i, and with `dele` it deletes message i.
struct TMailbox {
  TTamaBase& t;
  net::ISession& session;
  net::TTransferControl& control;
  std::string base;  // "pop3://host/"
  std::string user, password;

  net::TReply Request(const std::string& path, bool dele, std::string_view message) {
    net::TRequest r;
    r.url = base + path;
    r.user = user;
    r.password = password;
    if (dele) {
      // The deletion is sent as a custom DELE request with no body expected.
      r.customRequest = "DELE";
      r.noBody = true;
    }
    return Run(t, session, r, control, message);
  }
};

// Stores message i (its bytes) into the folder of the place; raises the bare
// message. An attachment named security.ini is skipped with a warning.
void StoreMessage(TTamaBase& t, const std::string& place, const std::string& bytes, int i) {
  const support::TReceivedMail mail = support::ParseMail(bytes);
  std::vector<std::string> listed;
  const std::string failed = std::to_string(i) + "番のメール受信に失敗しました。";
  support::TFolder folder;
  if (!folder.Open(place)) throw std::runtime_error(failed);
  std::vector<std::string> iniSkipped;
  for (const support::TMailAttachment& a : mail.attachments) {
    std::string name = support::AttachmentFileName(a.name);
    // `listed` keeps each attachment's name before any "_" is added, including the skipped
    // security.ini ones.
    listed.push_back(name);
    if (support::IsSecurityIniName(name)) {
      iniSkipped.push_back(name);
      continue;
    }
    // A taken name gets "_" in front until it is free. For example, "a.txt" becomes "_a.txt", then
    // "__a.txt". Any other error, or a name over 200 bytes, fails the message.
    for (;;) {
      if (WriteNewFile(folder, support::ToNativePath(name), a.bytes)) break;
      if (errno != EEXIST || name.size() > 200) throw std::runtime_error(failed);
      name = "_" + name;
    }
  }
  WarnSecurityIniSkipped(t, iniSkipped);
  const std::string text = support::StoredMailText(mail, listed);
  // The mail text goes to the first free "n.txt", counting from 1. The raw bytes then go to the
  // .eml file with the same stem.
  for (int n = 1;; ++n) {
    const std::string stem = std::to_string(n);
    if (!WriteNewFile(folder, stem + ".txt", text)) {
      if (errno == EEXIST) continue;
      throw std::runtime_error(failed);
    }
    support::TReplaceFile eml;
    if (!eml.OpenIn(folder, stem + ".eml") || !eml.Write(bytes) || !eml.Commit()) throw std::runtime_error(failed);
    break;
  }
}

}  // namespace

void MailJushin(TTamaBase& t, int) {
  std::string folder = t.PopArgValue();
  // The folder always ends with a separator, so "mail" becomes "mail\".
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += "\\";
  // A name with no ':' that is not absolute is taken under the program's folder.
  if (folder.find(':') == std::string::npos && !support::IsAbsoluteName(folder)) folder = ProgramFolderName(t) + folder;
  const std::string noFolder = "メールの受信エラー。メール受信用フォルダが作成できません。";
  const std::string place = support::WritePlace(support::NativePath(folder));
  // A true answer means the write was refused.
  if (AskSecurityAt(t, folder, place, "\"" + folder + "\"へ受信したメールを書き込みます。")) t.Raise(noFolder);
  std::string reason;
  if (!support::MakeFoldersAt(place, reason)) t.Raise(noFolder);
  const std::string host = Var(t, "メールホスト");
  if (host.empty()) t.Raise("メールの受信エラー。ホスト名が未設定です。");
  const std::string user = Var(t, "メールID");
  if (user.empty()) t.Raise("メールの受信エラー。ユーザーＩＤが未設定です。");
  const std::string password = Var(t, "メールパスワード");
  if (password.empty()) t.Raise("メールの受信エラー。パスワードが未設定です。");
  net::INetClient& client = Client(t, "メール受信");
  // The number is truncated, so "0.5" leaves messages on the server and "1" deletes them.
  const bool remove = std::trunc(TextToNumber(Var(t, "メールサーバーから削除"))) != 0;

  net::TTransferControl control;
  TProgressScope progress(t, "メールの受信：ホストに接続中", &control);
  // A line break in the user or password is refused before either reaches a request.
  if (!PlainHost(host) || support::HasLineBreak(user) || support::HasLineBreak(password))
    t.Raise("メールの受信エラー。接続に失敗");
  std::unique_ptr<net::ISession> session = client.NewSession();
  TMailbox box{t, *session, control, "pop3://" + host + "/", user, password};
  net::TReply list = box.Request("", false, "メールの受信：ホストに接続中");
  if (list.outcome != net::TOutcome::kOk) t.Raise("メールの受信エラー。" + Masked(list.error, password));
  try {
    int n = 0;
    // Each non-blank line of the listing counts as one message. Three lines give n = 3, and
    // messages "1", "2" and "3" are fetched.
    support::ForEachLine(list.body, [&](std::string_view line) {
      if (!support::TrimControl(line).empty()) ++n;
    });
    const std::string of = std::to_string(n);
    progress.Set(0, 100, "メールの受信：" + of + " 通のメール");
    PauseMs(t, 10);
    for (int i = 1; i <= n; ++i) {
      const std::string message = std::to_string(i) + "/" + of + "番目のメールを受信中";
      progress.Set(0, 100, message);
      const std::string failed = std::to_string(i) + "番のメール受信に失敗しました。";
      net::TReply got = box.Request(std::to_string(i), false, message);
      if (got.outcome != net::TOutcome::kOk) throw std::runtime_error(failed);
      StoreMessage(t, place, got.body, i);
      // A message is deleted only after it has been stored, and a failed delete fails that
      // message.
      if (remove && box.Request(std::to_string(i), true, message).outcome != net::TOutcome::kOk)
        throw std::runtime_error(failed);
      progress.Set(100, 100, message);
      PauseMs(t, 10);
    }
  } catch (const ETama&) {
    // The program's own errors pass on unchanged; any other error gets the receive prefix, with
    // the password masked.
    throw;
  } catch (const std::exception& e) {
    t.Raise("メールの受信エラー。メールの受信に失敗しました。" + Masked(e.what(), password));
  }
  // the session ends with QUIT, which commits the deletions
  session.reset();
}

// ---- MBXメッセージ取得 ----

void MbxMessageShutoku(TTamaBase& t, int) {
  std::string name = t.PopArgText();
  // A name in backquotes loses them, so "`box`" becomes "box".
  if (name.size() >= 2 && name.front() == '`' && name.back() == '`') name = name.substr(1, name.size() - 2);
  THashNodeRef word = t.words.FindRef(name, false);
  if (!word) {
    // An unknown name gives an empty result instead of an error.
    t.SetResult("", kTagString);
    return;
  }
  std::string rest;
  std::string message = support::TakeMailboxMessage(word->Value(), rest);
  // The variable keeps only what follows the message taken, so each call returns the next message.
  word->SetValue(std::move(rest));
  t.SetResult(std::move(message), kTagString);
}

}  // namespace tama::netcmd
