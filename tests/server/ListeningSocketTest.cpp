// The listeners' socket: a port of its own or the one asked for, a refusal
// that says why and keeps no descriptor, and one owner that closes it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "ListeningSocket.h"

namespace {

bool Accepts(int port) {
  UniqueFd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  return connect(client.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(ListeningSocketTest, AFreePortListensAndClosesWithItsOwner) {
  int port = 0;
  std::string error;
  int fd = -1;
  {
    UniqueFd listening = OpenListeningSocket({"127.0.0.1", 0, 8, true}, &port, &error);
    ASSERT_TRUE(listening) << error;
    fd = listening.Get();
    EXPECT_GT(port, 0);
    EXPECT_TRUE(Accepts(port));
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    UniqueFd moved = std::move(listening);
    EXPECT_FALSE(listening);
    EXPECT_EQ(moved.Get(), fd);
  }
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_FALSE(Accepts(port));
}

TEST(ListeningSocketTest, RefusalsSayWhyAndKeepNoDescriptor) {
  int taken = 0;
  std::string error;
  const UniqueFd first = OpenListeningSocket({"127.0.0.1", 0, 8, false}, &taken, &error);
  ASSERT_TRUE(first) << error;
  struct Case {
    std::string address;
    int port;
    std::string says;
  };
  const Case cases[] = {
      {"127.0.0.1", taken, "cannot listen on 127.0.0.1:" + std::to_string(taken)},
      {"localhost", 0, "bad address localhost"},
      {"127.0.0.256", 0, "bad address 127.0.0.256"},
  };
  for (const Case& c : cases) {
    // The descriptor a leaked socket would have held is the next free one.
    const int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(next);
    int port = -1;
    error.clear();
    const UniqueFd refused = OpenListeningSocket({c.address, c.port, 8, false}, &port, &error);
    EXPECT_FALSE(refused) << c.address;
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_EQ(port, -1) << c.address;
    EXPECT_FALSE(IsOpen(next)) << c.address;
  }
}

}  // namespace
