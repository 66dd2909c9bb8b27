#pragma once
// The service's two listeners (reports and dashboard) open their sockets the
// same way; a descriptor has one owner that closes it.
#include <string>
#include <utility>

// Owns a file descriptor; move-only, closes it once.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  [[nodiscard]] int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct ListenRequest {
  std::string address;  // dotted IPv4
  int port = 0;         // 0: a free one
  int backlog = 64;
  bool nonBlocking = false;
};

// A bound, listening TCP socket (close-on-exec, address reuse) and the port
// it got; an empty descriptor and *error when it cannot listen.
[[nodiscard]] UniqueFd OpenListeningSocket(const ListenRequest& request, int* port,
                                           std::string* error);
