#pragma once
// Who may look at the dashboard: one operator password (an Argon2id hash
// kept in the database's meta table), random session tokens that expire,
// and a limit on log-in attempts per address.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

constexpr const char* kPasswordMetaKey = "dashboard_password";
constexpr std::size_t kMinPasswordLength = 8;

// Argon2id (libsodium's interactive limits); empty when hashing failed.
[[nodiscard]] std::string HashPassword(const std::string& password);
[[nodiscard]] bool CheckPassword(const std::string& hash, const std::string& password);
// bytes of the system's random source, as lower-case hex.
[[nodiscard]] std::string RandomHex(std::size_t bytes);
// A password for people to type: letters and digits without look-alikes.
[[nodiscard]] std::string RandomPassword(std::size_t length);

// At most `perMinute` attempts from one address in any 60 seconds; the
// attempts refused are not counted, so a client that waits gets its turn.
class LoginLimiter {
 public:
  explicit LoginLimiter(int perMinute) : perMinute_(perMinute) {}
  [[nodiscard]] bool Allow(const std::string& address, std::int64_t nowMs);

 private:
  const int perMinute_;
  std::mutex lock_;
  std::unordered_map<std::string, std::deque<std::int64_t>> attempts_;
};

class SessionStore {
 public:
  explicit SessionStore(std::int64_t lifetimeMs) : lifetimeMs_(lifetimeMs) {}
  // A new session: 256 random bits as 64 hex digits.
  [[nodiscard]] std::string Create(std::int64_t nowMs);
  [[nodiscard]] bool Valid(const std::string& token, std::int64_t nowMs);
  void End(const std::string& token);
  [[nodiscard]] std::int64_t LifetimeMs() const { return lifetimeMs_; }

 private:
  const std::int64_t lifetimeMs_;
  std::mutex lock_;
  std::unordered_map<std::string, std::int64_t> expiry_;
};
