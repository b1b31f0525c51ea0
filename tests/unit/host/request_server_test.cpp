// The server of the local request transport on the headless loop: requests
// are handled in the order their connections came, whatever order their bytes
// come in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gui/request_server.h"
#include "harness/watchdog.h"
#include "host/headless.h"
#include "support/ipc.h"

namespace tama::host {
namespace {

class RequestServer : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/tama-request-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/s";
    std::string error;
    listen_ = ipc::ListenAt(path_, error);
    ASSERT_GE(listen_, 0) << error;
  }
  void TearDown() override {
    if (listen_ >= 0) ::close(listen_);
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
  }
  int Connect() {
    std::string error;
    const int fd = ipc::ConnectTo(path_, error);
    EXPECT_GE(fd, 0) << error;
    return fd;
  }
  // Runs the loop until `count` requests were handled (at most two seconds).
  void RunUntil(THeadlessLoop& loop, size_t count) {
    test::TWaiting waiting("the requests to be handled");
    const int64_t end = loop.Now() + 2000;
    while (got_.size() < count && loop.Now() < end) loop.WaitUntil(loop.Now() + 20);
  }

  std::string folder_, path_;
  int listen_ = -1;
  std::vector<std::string> got_;
};

TEST_F(RequestServer, ALaterConnectionNeverOvertakesAnEarlierOne) {
  THeadlessLoop loop;
  gui::TRequestServer server(loop, listen_, false, [this](ipc::TRequest& r) {
    got_.push_back(r.data);
    ipc::Reply(r, true);
  });
  const int first = Connect(), second = Connect();
  ASSERT_TRUE(ipc::WriteRequest(second, "t", "second"));
  RunUntil(loop, 1);
  EXPECT_TRUE(got_.empty()) << "the second request was handled before the first had come";
  ASSERT_TRUE(ipc::WriteRequest(first, "t", "first"));
  RunUntil(loop, 2);
  EXPECT_EQ(got_, (std::vector<std::string>{"first", "second"}));
  server.Detach();
  ::close(first);
  ::close(second);
}

TEST_F(RequestServer, ADroppedConnectionLetsTheNextOneGoOn) {
  THeadlessLoop loop;
  gui::TRequestServer server(loop, listen_, false, [this](ipc::TRequest& r) {
    got_.push_back(r.data);
    ipc::Reply(r, true);
  });
  const int broken = Connect(), second = Connect();
  ASSERT_TRUE(ipc::WriteRequest(second, "t", "second"));
  RunUntil(loop, 1);
  EXPECT_TRUE(got_.empty());
  // a peer that goes before its request is whole is dropped
  ASSERT_EQ(::write(broken, "\0\0", 2), 2);
  ::close(broken);
  RunUntil(loop, 1);
  EXPECT_EQ(got_, (std::vector<std::string>{"second"}));
  server.Detach();
  ::close(second);
}

}  // namespace
}  // namespace tama::host
