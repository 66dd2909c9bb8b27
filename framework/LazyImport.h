#pragma once
#include <atomic>
#include <utility>

// A library the programs need only after their first window shows: loaded on
// the first call into it, once for the process whichever threads race for
// it, and kept to the end. Traits says how a library is loaded, freed and
// searched, so the rules are tested natively.
template <typename Traits>
class LazyLibrary {
 public:
  using Module = typename Traits::Module;

  explicit constexpr LazyLibrary(const typename Traits::Name* name) : name_(name) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Null while the library cannot be loaded; the next call tries again.
  [[nodiscard]] Module Get() {
    Module module = module_.load(std::memory_order_acquire);
    if (module) return module;
    module = Traits::Load(name_);
    if (!module) return nullptr;
    Module earlier = nullptr;
    if (module_.compare_exchange_strong(earlier, module, std::memory_order_acq_rel)) return module;
    // Another thread was first: its reference is the one kept.
    Traits::Free(module);
    return earlier;
  }

  [[nodiscard]] void* Find(const char* function) {
    Module module = Get();
    return module ? Traits::Find(module, function) : nullptr;
  }

 private:
  const typename Traits::Name* name_;
  std::atomic<Module> module_{nullptr};
};

// One function of a LazyLibrary, called like the function itself. When the
// library or the function is missing the call returns the value-initialised
// result (null handle, FALSE, 0): the failure the caller already handles.
template <typename Fn, typename Library>
class LazyImport {
 public:
  constexpr LazyImport(Library& library, const char* name) : library_(library), name_(name) {}
  LazyImport(const LazyImport&) = delete;
  LazyImport& operator=(const LazyImport&) = delete;

  template <typename... Args>
  auto operator()(Args&&... args) const
      -> decltype(std::declval<Fn>()(std::forward<Args>(args)...)) {
    Fn fn = Get();
    if (!fn) return {};
    return fn(std::forward<Args>(args)...);
  }

  // Null when the library or the function is missing.
  [[nodiscard]] Fn Get() const {
    Fn fn = fn_.load(std::memory_order_acquire);
    if (fn) return fn;
    // Racing threads find the same address: whichever store lands is right.
    fn = reinterpret_cast<Fn>(library_.Find(name_));
    if (fn) fn_.store(fn, std::memory_order_release);
    return fn;
  }

 private:
  Library& library_;
  const char* name_;
  mutable std::atomic<Fn> fn_{nullptr};
};
