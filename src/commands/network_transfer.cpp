#include "commands/network_transfer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "engine/event_loop.h"
#include "engine/modules.h"
#include "engine/tama.h"
#include "gui/dialogs.h"
#include "gui/model.h"
#include "gui/scripted_user.h"
#include "support/textops.h"

namespace tama::netcmd {

namespace {
constexpr int kStepMs = 100;  // the longest sleep between two pump steps
}

net::INetClient& Client(TTamaBase& t, std::string_view command) {
  std::string error;
  auto* client = LoadModule<net::INetClient>("net", error);
  if (!client) RaiseModuleMissing(t, command, "net");
  return *client;
}

TProgressScope::TProgressScope(TTamaBase& t, std::string_view message, net::TTransferControl* control) : t_(t) {
  std::function<void()> stop;
  if (control) stop = [control] { control->abort = true; };
  gui::OpenProgress(t, message, std::move(stop));
}

TProgressScope::~TProgressScope() { gui::CloseProgress(t_); }

void TProgressScope::Set(int position, int maximum, std::string_view message) {
  gui::SetProgress(t_, position, maximum, message);
}

void Pump(TTamaBase& t) {
  TEventLoop* loop = t.host.Loop();
  gui::TGuiState& g = gui::Gui(t);
  auto stopped = [&] { return t.stopFlag || (loop && loop->QuitRequested()); };
  if (g.waitHook) g.waitHook(t);
  if (gui::TScriptedUser* user = g.script.get())
    while (!stopped() && user->Act(t, gui::TPump::kBusy)) {
    }
  gui::PumpProgress(t);
  if (loop) loop->ProcessPending();
}

void PauseMs(TTamaBase& t, int ms) {
  TEventLoop* loop = t.host.Loop();
  Pump(t);
  if (!loop) return;
  const int64_t end = loop->Now() + ms;
  while (!t.stopFlag && !loop->QuitRequested() && loop->Now() < end) {
    loop->WaitUntil(end);
    Pump(t);
  }
}

net::TReply Run(TTamaBase& t, net::ISession& session, const net::TRequest& request, net::TTransferControl& control,
                std::string_view message) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    net::TReply reply;
    reply.outcome = net::TOutcome::kFailed;
    reply.error = "no pipe for the transfer";
    return reply;
  }
  SetLimits(control);
  std::atomic<bool> finished{false};
  net::TReply reply;
  std::thread worker([&] {
    reply = session.Perform(request, control);
    finished = true;
    const char byte = 1;
    (void)!::write(fds[1], &byte, 1);
  });
  TEventLoop* loop = t.host.Loop();
  auto drain = [fd = fds[0]](unsigned) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
  };
  const TEventLoop::TWatchId watch = loop ? loop->Watch(fds[0], TEventLoop::kReadable, drain) : 0;
  const bool showing = gui::Dialogs(t).progress.open;
  int64_t shownDone = -1;
  while (!finished) {
    Pump(t);
    if (t.stopFlag || (loop && loop->QuitRequested())) control.abort = true;
    if (finished) break;
    const int64_t done = control.done, total = control.total;
    if (showing && done != shownDone) {
      shownDone = done;
      int64_t pos = done, max = total > 0 ? total : 100;
      while (max > INT_MAX) {
        max /= 1024;
        pos /= 1024;
      }
      if (total <= 0) pos = 0;
      gui::SetProgress(t, static_cast<int>(pos), static_cast<int>(max), message);
    }
    if (loop && !loop->QuitRequested() && !control.abort) {
      loop->WaitUntil(loop->Now() + kStepMs);
    } else {
      pollfd p{fds[0], POLLIN, 0};
      ::poll(&p, 1, kStepMs);
      drain(0);
    }
  }
  worker.join();
  if (watch) loop->Unwatch(watch);
  ::close(fds[0]);
  ::close(fds[1]);
  return reply;
}

bool PlainHost(std::string_view host) {
  if (host.empty()) return false;
  for (unsigned char c : host)
    if (c <= 0x20 || c >= 0x7F || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\') return false;
  return true;
}

std::string Masked(std::string_view text, std::string_view password) {
  std::string s(text);
  if (!password.empty())
    for (size_t at = s.find(password); at != std::string::npos; at = s.find(password, at + 4)) s.replace(at, password.size(), "****");
  // user information of URLs: scheme://user:password@host
  for (size_t at = s.find("://"); at != std::string::npos; at = s.find("://", at + 3)) {
    const size_t start = at + 3;
    size_t end = start;
    while (end < s.size() && s[end] != '/' && s[end] != '@' && static_cast<unsigned char>(s[end]) > 0x20 && s[end] != '"') ++end;
    if (end < s.size() && s[end] == '@') s.replace(start, end - start, "****");
  }
  return s;
}

namespace {

// A whole number of the environment at least `least`, else `deflt`.
long long Setting(const char* name, long long least, long long deflt) {
  if (const char* v = std::getenv(name); v && *v) {
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v, &end, 10);
    if (end && !*end && errno == 0 && n >= least) return n;
  }
  return deflt;
}

}  // namespace

long IdleSeconds() { return static_cast<long>(std::min<long long>(Setting("TAMAKAZU_NET_IDLE_SECONDS", 1, 300), LONG_MAX)); }

void SetLimits(net::TTransferControl& control) {
  control.idleSeconds = IdleSeconds();
  control.minSpeed = static_cast<long>(std::min<long long>(Setting("TAMAKAZU_NET_MIN_SPEED", 1, 1024), LONG_MAX));
  control.deadlineSeconds =
      static_cast<long>(std::min<long long>(Setting("TAMAKAZU_NET_DEADLINE_SECONDS", 0, 0), LONG_MAX));
  control.maxBody = static_cast<uint64_t>(
      std::min<long long>(Setting("TAMAKAZU_NET_MAX_TEXT", 1, textops::kMaxTextBytes), textops::kMaxTextBytes));
}

}  // namespace tama::netcmd
