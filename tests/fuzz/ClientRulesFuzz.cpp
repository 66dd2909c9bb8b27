/*
 * Checks the client's landing URL, profile integer parsing, run-count step and truncation against
 * reference models. Three ints and three UTF-16 strings fill LandingUrlFields. The built URL is
 * split on '&' into six key=value pairs in a fixed order, and each value is percent-decoded and
 * compared with the field as a server would read it, where lone surrogates become U+FFFD. One more
 * string is then parsed as a profile integer and checked against ReferenceInt. NextRunCount must
 * stop at INT_MAX, and TruncateAtCharacter must cut to the cap, dropping one unit more only when
 * the cut would end on a high surrogate.
 */
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "LandingUrl.h"
#include "ProfileValues.h"

namespace {

// UTF-16 units, as the client's wide strings hold them on Windows.
std::wstring Units(FuzzInput& in) {
  const std::string bytes = in.Text();
  std::wstring units;
  // Bytes pair up big-endian into one unit each, and an odd last byte is dropped, so bytes 00 41
  // D8 give L"A".
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                  static_cast<unsigned char>(bytes[i + 1]));
  return units;
}

bool IsSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The input as a server reads it back: lone halves of a pair become U+FFFD.
std::wstring Sound(const std::wstring& units) {
  std::wstring out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(units[i]);
    // A high surrogate followed by a low one is a valid pair and is kept whole; any other
    // surrogate unit becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      out += units[i];
      out += units[++i];
    } else {
      out += IsSurrogate(c) ? static_cast<wchar_t>(0xFFFD) : units[i];
    }
  }
  return out;
}

int Hex(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  FUZZ_CHECK(c >= L'A' && c <= L'F');
  return c - L'A' + 10;
}

// Percent-decoding to UTF-8 bytes, then UTF-8 to UTF-16; a raw character that
// would end or split the value is a finding.
std::wstring DecodeQueryValue(const std::wstring& s) {
  std::wstring out;
  std::vector<std::uint8_t> bytes;
  auto flush = [&] {
    for (std::size_t i = 0; i < bytes.size();) {
      const std::uint8_t b = bytes[i];
      // The lead byte sets how many continuation bytes follow: none below 0x80, one below 0xE0,
      // two below 0xF0, otherwise three.
      const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
      FUZZ_CHECK(i + extra < bytes.size());
      // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For example, C3 A9
      // gives (0x03 << 6) | 0x29 = 0xE9.
      std::uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) cp = cp << 6 | (bytes[i + k] & 0x3F);
      // Code points above the BMP become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, which
      // gives 0xD83D and 0xDE00.
      if (cp >= 0x10000) {
        out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        out += static_cast<wchar_t>(cp);
      }
      i += extra + 1;
    }
    bytes.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only printable ASCII that cannot end or split a value may appear raw; everything else must
    // arrive percent-encoded.
    FUZZ_CHECK(s[i] != L'&' && s[i] != L'#' && s[i] != L'+' && s[i] != L' ' && s[i] >= 0x20 &&
               s[i] < 0x7F);
    if (s[i] == L'%') {
      FUZZ_CHECK(i + 2 < s.size());
      bytes.push_back(static_cast<std::uint8_t>(Hex(s[i + 1]) * 16 + Hex(s[i + 2])));
      i += 2;
    } else {
      flush();
      out += s[i];
    }
  }
  flush();
  return out;
}

// What the C library's wide conversion gives, held to the int limits.
int ReferenceInt(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    // Capping the magnitude at INT_MAX + 1 keeps long digit runs from overflowing, while
    // "-2147483648" still reaches INT_MIN exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  LandingUrlFields f;
  f.page = L"http://127.0.0.1:18080/wd/index.html";
  f.agentId = static_cast<int>(in.Int(INT_MIN, INT_MAX));
  f.placeId = static_cast<int>(in.Int(INT_MIN, INT_MAX));
  f.runCount = static_cast<int>(in.Int(INT_MIN, INT_MAX));
  f.installTime = Units(in);
  f.mac = Units(in);
  f.version = Units(in);

  // The query splits on "&" into exactly its keys, each value read back whole.
  const std::wstring url = BuildLandingUrl(f);
  const std::wstring head = f.page + L"?";
  FUZZ_CHECK(url.compare(0, head.size(), head) == 0);
  const std::wstring expected[][2] = {{L"installtime", Sound(f.installTime)},
                                      {L"agent_id", std::to_wstring(f.agentId)},
                                      {L"cplaceid", std::to_wstring(f.placeId)},
                                      {L"runcount", std::to_wstring(f.runCount)},
                                      {L"mac", Sound(f.mac)},
                                      {L"Version", Sound(f.version)}};
  std::size_t start = head.size();
  for (std::size_t k = 0; k < 6; ++k) {
    const std::size_t end = url.find(L'&', start);
    // There must be exactly six pairs, and only the last has no '&' after it.
    FUZZ_CHECK((end == std::wstring::npos) == (k == 5));
    const std::wstring pair =
        url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const std::size_t eq = pair.find(L'=');
    FUZZ_CHECK(eq != std::wstring::npos && pair.substr(0, eq) == expected[k][0]);
    FUZZ_CHECK(DecodeQueryValue(pair.substr(eq + 1)) == expected[k][1]);
    start = end + 1;
  }

  const std::wstring setting = Units(in);
  const int value = ParseProfileInt(setting);
  FUZZ_CHECK(value == ReferenceInt(setting));
  const int next = NextRunCount(value);
  FUZZ_CHECK(value == INT_MAX ? next == INT_MAX : next == value + 1);

  const std::size_t cap = static_cast<std::size_t>(in.Int(0, 80));
  const std::wstring cut = TruncateAtCharacter(setting, cap);
  FUZZ_CHECK(cut.size() <= cap && setting.compare(0, cut.size(), cut) == 0);
  // A cut never ends in the first half of a pair (lone or not); nothing else is lost.
  const std::size_t most = cap < setting.size() ? cap : setting.size();
  // For example, cap 3 on units A, B, 0xD83D, 0xDE00 gives most = 3, and since unit 3 is a high
  // surrogate the cut must be 2.
  const bool splitsPair = most > 0 && most < setting.size() && setting[most - 1] >= 0xD800 &&
                          setting[most - 1] <= 0xDBFF;
  FUZZ_CHECK(cut.size() == (splitsPair ? most - 1 : most));
  return 0;
}
