/*
 * Owns descriptors and opens IPv4 TCP listening sockets, closing the socket on any failure through
 * UniqueFd.
 */
#include "ListeningSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// Closes any held descriptor before taking the new one.
void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

UniqueFd OpenListeningSocket(const ListenRequest& request, int* port, std::string* error) {
  UniqueFd socketFd(
      socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (request.nonBlocking ? SOCK_NONBLOCK : 0), 0));
  if (!socketFd) {
    *error = std::string("socket: ") + std::strerror(errno);
    return {};
  }
  const int one = 1;
  // Address reuse lets a restart bind while old connections linger in TIME_WAIT.
  setsockopt(socketFd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(request.port));
  if (inet_pton(AF_INET, request.address.c_str(), &addr.sin_addr) != 1) {
    *error = "bad address " + request.address;
    return {};
  }
  if (bind(socketFd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(socketFd.Get(), request.backlog) != 0) {
    *error = "cannot listen on " + request.address + ":" + std::to_string(request.port) + ": " +
             std::strerror(errno);
    return {};
  }
  socklen_t len = sizeof(addr);
  // With port 0 the kernel picks the port; this reads which one it chose.
  getsockname(socketFd.Get(), reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return socketFd;
}
