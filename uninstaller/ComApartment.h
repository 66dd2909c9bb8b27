#pragma once
#include <objbase.h>

// COM for the shell on the calling thread, apartment-threaded: ShellExecute's
// verbs may run shell extensions, which need it. Undoes only what it did.
class ScopedComApartment {
 public:
  ScopedComApartment()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ScopedComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;

 private:
  HRESULT result_;
};
