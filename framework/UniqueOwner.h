#pragma once
#include <utility>

// The one move-only owner of the programs' handles: Traits says what "none"
// is and how a handle is freed, so every kind is freed once, by its holder.
// Platform-free, so its rules are tested natively.
template <typename Traits>
class UniqueOwner {
 public:
  using Handle = typename Traits::Handle;

  UniqueOwner() = default;
  explicit UniqueOwner(Handle h) : handle_(h) {}
  ~UniqueOwner() { Reset(); }
  UniqueOwner(const UniqueOwner&) = delete;
  UniqueOwner& operator=(const UniqueOwner&) = delete;
  UniqueOwner(UniqueOwner&& other) noexcept : handle_(other.Release()) {}
  UniqueOwner& operator=(UniqueOwner&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  [[nodiscard]] Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::None(); }
  [[nodiscard]] Handle Release() { return std::exchange(handle_, Traits::None()); }
  void Reset(Handle h = Traits::None()) {
    Handle old = std::exchange(handle_, h);
    if (old != Traits::None()) Traits::Free(old);
  }
  // For out-parameters: frees what is held first.
  Handle* Put() {
    Reset();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::None();
};

// Traits for the common cases: "none" is null, or the invalid value the API
// returns on failure; Close frees one handle.
template <typename H, auto Close>
struct NullIsNone {
  using Handle = H;
  static Handle None() { return nullptr; }
  static void Free(Handle h) { Close(h); }
};
