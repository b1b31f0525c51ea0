// A server of the local request transport (support/ipc.h) on the run's event
// loop: the editor link and the DDE server topics. A connection is read as its
// bytes come, between the loop's other work, so a peer that sends a frame
// slowly never holds the program; a request not whole within a few seconds,
// and connections beyond a small number at once, are dropped. Requests are
// handled in the order their connections came, whatever order their bytes
// come in: a peer's second request never overtakes its first.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "engine/event_loop.h"
#include "support/ipc.h"

namespace tama::gui {

class TRequestServer {
 public:
  // The handler gets each whole request and answers it (ipc::Reply); it may
  // run program code and may end the server itself.
  using THandler = std::function<void(ipc::TRequest&)>;
  // Serves the listening socket `listenFd` (kept open by the caller); a
  // background server keeps no run alive.
  TRequestServer(TEventLoop& loop, int listenFd, bool background, THandler handler);
  // Closes the connections being read; the loop is told only by Detach (it
  // may be gone by the end of the process).
  ~TRequestServer();
  // Takes the server's watches and timers off the loop.
  void Detach();

  TRequestServer(const TRequestServer&) = delete;
  TRequestServer& operator=(const TRequestServer&) = delete;

  static constexpr int kMaxPending = 16;       // connections read at once
  static constexpr int64_t kRequestMs = 5000;  // the longest a request may take to come

 private:
  struct TPending {
    ipc::TRequestReader reader;
    TEventLoop::TWatchId watch = 0;
    TEventLoop::TTimerId timer = 0;
    bool whole = false;  // the request is read and waits for those before it
    ipc::TRequest request;
  };
  void Accepted();
  void Readable(int fd);
  void Drop(int fd);
  // Stops reading a connection (its watch and timer go).
  void Quiet(TPending& p);
  // Hands the whole requests at the head of the order to the handler.
  void Serve();

  TEventLoop& loop_;
  int listenFd_;
  bool background_;
  THandler handler_;
  TEventLoop::TWatchId watch_ = 0;
  std::map<int, TPending> pending_;
  std::deque<int> order_;  // the connections being read or waiting, as they came
  // the callbacks hold this: a callback that runs after the server went does nothing
  std::shared_ptr<TRequestServer*> self_;
};

}  // namespace tama::gui
