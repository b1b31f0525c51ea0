#include "gui/request_server.h"

#include <unistd.h>

#include <utility>

namespace tama::gui {

TRequestServer::TRequestServer(TEventLoop& loop, int listenFd, bool background, THandler handler)
    : loop_(loop),
      listenFd_(listenFd),
      background_(background),
      handler_(std::move(handler)),
      self_(std::make_shared<TRequestServer*>(this)) {
  std::weak_ptr<TRequestServer*> self = self_;
  auto accepted = [self](unsigned) {
    if (auto s = self.lock()) (*s)->Accepted();
  };
  watch_ = background_ ? loop_.WatchBackground(listenFd_, TEventLoop::kReadable, accepted)
                       : loop_.Watch(listenFd_, TEventLoop::kReadable, accepted);
}

TRequestServer::~TRequestServer() {
  for (auto& [fd, p] : pending_) ::close(fd);
}

void TRequestServer::Detach() {
  if (watch_) loop_.Unwatch(watch_);
  watch_ = 0;
  for (auto& [fd, p] : pending_) Quiet(p);
}

void TRequestServer::Quiet(TPending& p) {
  if (p.watch) loop_.Unwatch(p.watch);
  if (p.timer) loop_.CancelTimer(p.timer);
  p.watch = 0;
  p.timer = 0;
}

void TRequestServer::Accepted() {
  const std::weak_ptr<TRequestServer*> alive = self_;
  // the connections already here are read first: bytes of an earlier one that
  // came in the same wait as a new connection are taken before it
  for (const int fd : std::deque<int>(order_)) {
    Readable(fd);
    if (alive.expired()) return;
  }
  // every connection waiting is taken; those beyond the bound are closed at once
  for (;;) {
    const int fd = ipc::AcceptPeer(listenFd_);
    if (fd < 0) return;
    if (static_cast<int>(pending_.size()) >= kMaxPending) {
      ::close(fd);
      continue;
    }
    TPending& p = pending_[fd];
    order_.push_back(fd);
    std::weak_ptr<TRequestServer*> self = self_;
    // a connection being read keeps no run alive of its own
    p.watch = loop_.WatchBackground(fd, TEventLoop::kReadable, [self, fd](unsigned) {
      if (auto s = self.lock()) (*s)->Readable(fd);
    });
    p.timer = loop_.AddBackgroundTimer(kRequestMs, [self, fd] {
      if (auto s = self.lock()) {
        auto it = (*s)->pending_.find(fd);
        if (it != (*s)->pending_.end()) it->second.timer = 0;  // it has run
        (*s)->Drop(fd);
      }
    });
    // the bytes may be there already; a request served here may end the server
    Readable(fd);
    if (alive.expired()) return;
  }
}

void TRequestServer::Drop(int fd) {
  auto it = pending_.find(fd);
  if (it == pending_.end()) return;
  Quiet(it->second);
  pending_.erase(it);
  std::erase(order_, fd);
  ::close(fd);
  // the requests that waited for this one go on
  Serve();
}

void TRequestServer::Readable(int fd) {
  auto it = pending_.find(fd);
  if (it == pending_.end() || it->second.whole) return;
  switch (it->second.reader.Read(fd, it->second.request)) {
    case ipc::TRequestReader::kMore:
      return;
    case ipc::TRequestReader::kBad:
      Drop(fd);
      return;
    case ipc::TRequestReader::kDone:
      break;
  }
  it->second.whole = true;
  Quiet(it->second);
  Serve();
}

void TRequestServer::Serve() {
  const std::weak_ptr<TRequestServer*> alive = self_;
  while (!order_.empty()) {
    auto it = pending_.find(order_.front());
    if (it == pending_.end() || !it->second.whole) return;
    // the connection leaves the server before the handler runs: the handler
    // may run program code, which may end this server
    ipc::TRequest request = std::move(it->second.request);
    pending_.erase(it);
    order_.pop_front();
    THandler handler = handler_;
    handler(request);
    if (request.fd >= 0) ::close(request.fd);
    if (alive.expired()) return;
  }
}

}  // namespace tama::gui
