/*
 * Move-only RAII owners for three COM automation resources, each released by its destructor: a
 * BSTR, a VARIANT and a SAFEARRAY. Only UniqueBstr can be moved, reset and refilled through Put.
 * Copying is deleted for all three, and that also leaves ScopedVariant and UniqueSafeArray without
 * moves.
 */
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <utility>

// Owner of one BSTR; freed once with SysFreeString.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR b) : bstr_(b) {}
  ~UniqueBstr() { Reset(); }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  // The source is left null, so only the new owner ever frees the string.
  UniqueBstr(UniqueBstr&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
  UniqueBstr& operator=(UniqueBstr&& other) noexcept {
    // Without the self check, Reset would free the very string that is about to be kept.
    if (this != &other) {
      Reset();
      bstr_ = std::exchange(other.bstr_, nullptr);
    }
    return *this;
  }

  [[nodiscard]] static UniqueBstr Copy(const wchar_t* text) {
    return UniqueBstr(SysAllocString(text));
  }
  [[nodiscard]] BSTR Get() const { return bstr_; }
  explicit operator bool() const { return bstr_ != nullptr; }
  // SysStringLen of a null BSTR is 0, so an empty owner reports length 0.
  [[nodiscard]] UINT Length() const { return SysStringLen(bstr_); }
  // Frees the held string first, so a call that fills the out-parameter cannot leak the previous
  // one.
  BSTR* Put() {
    Reset();
    return &bstr_;
  }
  void Reset() {
    if (BSTR b = std::exchange(bstr_, nullptr)) SysFreeString(b);
  }

 private:
  BSTR bstr_ = nullptr;
};

// A VARIANT cleared once when it goes out of scope.
class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&v_); }
  ~ScopedVariant() { VariantClear(&v_); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  VARIANT* Get() { return &v_; }
  const VARIANT* Get() const { return &v_; }
  VARIANT* operator->() { return &v_; }
  // Leaves the VARIANT as VT_EMPTY, so the destructor's second VariantClear does no harm.
  void Clear() { VariantClear(&v_); }

 private:
  VARIANT v_;
};

// Owner of one SAFEARRAY; destroyed once with SafeArrayDestroy.
class UniqueSafeArray {
 public:
  explicit UniqueSafeArray(SAFEARRAY* array) : array_(array) {}
  ~UniqueSafeArray() {
    if (array_) SafeArrayDestroy(array_);
  }
  UniqueSafeArray(const UniqueSafeArray&) = delete;
  UniqueSafeArray& operator=(const UniqueSafeArray&) = delete;
  [[nodiscard]] SAFEARRAY* Get() const { return array_; }

 private:
  SAFEARRAY* array_;
};
