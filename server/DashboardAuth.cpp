/*
 * Wraps libsodium for the dashboard's log-in: Argon2id password hashes, random hex tokens and
 * typeable passwords, each giving an empty string or false when sodium_init fails. LoginLimiter
 * and SessionStore keep per-address attempt times and per-token expiry times in maps behind their
 * own mutexes. They drop stale entries on each Allow or Create call rather than on a timer.
 */
#include "DashboardAuth.h"

#include <sodium.h>

#include <vector>

namespace {

bool SodiumReady() {
  // A function-local static runs sodium_init once, even with several threads, and keeps its result
  // for every later call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::string HashPassword(const std::string& password) {
  if (!SodiumReady()) return "";
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return "";
  }
  return hash;
}

bool CheckPassword(const std::string& hash, const std::string& password) {
  if (!SodiumReady() || hash.empty()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string RandomHex(std::size_t bytes) {
  if (!SodiumReady()) return "";
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex writes two digits per byte plus a terminating NUL, so the string holds one
  // extra char that pop_back then removes; 32 bytes give 64 digits.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

std::string RandomPassword(std::size_t length) {
  static const char kLetters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  if (!SodiumReady()) return out;
  for (std::size_t i = 0; i < length; ++i)
    out += kLetters[randombytes_uniform(sizeof(kLetters) - 1)];
  return out;
}

bool LoginLimiter::Allow(const std::string& address, std::int64_t nowMs) {
  std::lock_guard<std::mutex> lock(lock_);
  // Forget the addresses that have been quiet for a minute.
  for (auto it = attempts_.begin(); it != attempts_.end();) {
    while (!it->second.empty() && it->second.front() <= nowMs - 60000) it->second.pop_front();
    it = it->second.empty() ? attempts_.erase(it) : std::next(it);
  }
  std::deque<std::int64_t>& mine = attempts_[address];
  if (static_cast<int>(mine.size()) >= perMinute_) return false;
  mine.push_back(nowMs);
  return true;
}

std::string SessionStore::Create(std::int64_t nowMs) {
  std::string token = RandomHex(32);
  std::lock_guard<std::mutex> lock(lock_);
  for (auto it = expiry_.begin(); it != expiry_.end();) {
    it = it->second <= nowMs ? expiry_.erase(it) : std::next(it);
  }
  if (!token.empty()) expiry_[token] = nowMs + lifetimeMs_;
  return token;
}

bool SessionStore::Valid(const std::string& token, std::int64_t nowMs) {
  // Any token whose length differs from Create's 64 digits is refused before the lock is taken.
  if (token.size() != 64) return false;
  std::lock_guard<std::mutex> lock(lock_);
  const auto it = expiry_.find(token);
  return it != expiry_.end() && it->second > nowMs;
}

void SessionStore::End(const std::string& token) {
  std::lock_guard<std::mutex> lock(lock_);
  expiry_.erase(token);
}
