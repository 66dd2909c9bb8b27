/*
 * Builds the device identifiers and clock readings that reports use. The adapters' hardware
 * addresses come from GetAdaptersInfo and are turned into text by FormatAdapterText; the
 * uninstaller's id adds four CPUID register values to that text. The times are the system clock as
 * whole seconds through UnixSecondsFromFileTime.
 */
#include "DeviceIdentity.h"

#include <windows.h>
#include <iphlpapi.h>
#include <intrin.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "AdapterText.h"
#include "UnixTime.h"

namespace {

// The list can grow between the size query and the fetch; a few tries cover that.
std::unique_ptr<IP_ADAPTER_INFO[]> FetchAdapters() {
  ULONG size = 0;
  // Only the expected "buffer too small" answer to the size query goes on; no adapters or any
  // other error gives nullptr.
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return nullptr;
  for (int attempt = 0; attempt < 3 && size != 0; ++attempt) {
    // One extra element rounds up: a size of one and a half elements gives two, never less than
    // the system asked for.
    const std::size_t count = size / sizeof(IP_ADAPTER_INFO) + 1;
    std::unique_ptr<IP_ADAPTER_INFO[]> list(new (std::nothrow) IP_ADAPTER_INFO[count]);
    if (!list) return nullptr;
    // The real buffer size is passed, so a list that grew by less than the spare room still fits.
    size = static_cast<ULONG>(count * sizeof(IP_ADAPTER_INFO));
    const ULONG result = GetAdaptersInfo(list.get(), &size);
    if (result == NO_ERROR) return list;
    if (result != ERROR_BUFFER_OVERFLOW) return nullptr;
  }
  return nullptr;
}

std::uint64_t UnixSecondsFromSystemTime(const SYSTEMTIME& time) {
  FILETIME fileTime;
  // A time the conversion rejects gives 0.
  if (!SystemTimeToFileTime(&time, &fileTime)) return 0;
  ULARGE_INTEGER value;
  value.LowPart = fileTime.dwLowDateTime;
  value.HighPart = fileTime.dwHighDateTime;
  return UnixSecondsFromFileTime(value.QuadPart);
}

}  // namespace

int GetAdapterAddressText(std::string* text) {
  text->clear();
  std::unique_ptr<IP_ADAPTER_INFO[]> list = FetchAdapters();
  if (!list) return -1;
  std::vector<std::string> addresses;
  for (const IP_ADAPTER_INFO* adapter = list.get(); adapter; adapter = adapter->Next) {
    // The length is capped at the array's size, so a bad count never reads beyond Address.
    const UINT length = std::min<UINT>(adapter->AddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
    addresses.emplace_back(reinterpret_cast<const char*>(adapter->Address), length);
  }
  *text = FormatAdapterText(addresses);
  // No adapters or empty text both give -1; otherwise the text's length.
  return text->empty() ? -1 : static_cast<int>(text->size());
}

std::string GetDeviceId() {
  std::string text;
  (void)GetAdapterAddressText(&text);
  return text;
}

std::string GetUninstallerDeviceId() {
  int leaf0[4];  // EAX, EBX, ECX, EDX
  int leaf1[4];
  __cpuidex(leaf0, 0, 0);
  __cpuidex(leaf1, 1, 0);
  // Passes leaf 0's EDX and EAX, then leaf 1's EDX and ECX, in that order.
  return FormatUninstallerDeviceId(
      GetDeviceId(), static_cast<std::uint32_t>(leaf0[3]), static_cast<std::uint32_t>(leaf0[0]),
      static_cast<std::uint32_t>(leaf1[3]), static_cast<std::uint32_t>(leaf1[2]));
}

std::uint64_t GetUnixTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return UnixSecondsFromSystemTime(now);
}

std::uint64_t GetLocalUnixTime() {
  SYSTEMTIME now;
  // Local wall time is converted as though it were UTC, so the result differs from GetUnixTime by
  // the time zone offset.
  GetLocalTime(&now);
  return UnixSecondsFromSystemTime(now);
}
