/*
 * Checks how adapter address bytes become text and how that text becomes a device id.
 * FormatAdapterText is expected to write each address as uppercase hex pairs joined by colons,
 * join addresses with '#', skip empty addresses and never shorten the result.
 * FormatUninstallerDeviceId is expected to append '-' and four 32-bit values as eight uppercase
 * hex digits each. The list cases run as a parameterized suite, named by each case's name field.
 */
#include "AdapterText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The length is given explicitly because the bytes start with a zero byte, which would end a plain
// C string at once.
const std::string kEthernet("\x00\x1A\x2B\x3C\x4D\x5E", 6);
const std::string kWireless("\x02\x00\x4C\x4F\x4F\x50", 6);

struct AdapterCase {
  const char* name;
  std::vector<std::string> addresses;
  std::string expected;
};

std::vector<std::string> Fifteen() {
  std::vector<std::string> list;
  // Five fixed bytes plus i as the last byte give AA:BB:CC:DD:EE:00 through AA:BB:CC:DD:EE:0E.
  for (int i = 0; i < 15; ++i) list.push_back(std::string("\xAA\xBB\xCC\xDD\xEE", 5) + char(i));
  return list;
}

std::string FifteenText() {
  std::string text;
  const char* digits = "0123456789ABCDEF";
  for (int i = 0; i < 15; ++i) {
    if (i) text += '#';
    // A single hex digit is enough because i stays below 16.
    text += std::string("AA:BB:CC:DD:EE:0") + digits[i];
  }
  return text;
}

class AdapterTextTest : public testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterTextTest, Formats) {
  EXPECT_EQ(FormatAdapterText(GetParam().addresses), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AdapterTextTest,
    testing::Values(
        AdapterCase{"None", {}, ""}, AdapterCase{"One", {kEthernet}, "00:1A:2B:3C:4D:5E"},
        AdapterCase{
            "TwoInListOrder", {kWireless, kEthernet}, "02:00:4C:4F:4F:50#00:1A:2B:3C:4D:5E"},
        AdapterCase{"FifteenBuiltWhole", Fifteen(), FifteenText()},
        AdapterCase{"EmptyAddressFirst", {"", kEthernet}, "00:1A:2B:3C:4D:5E"},
        AdapterCase{"EmptyAddressBetween",
                    {kEthernet, "", kWireless},
                    "00:1A:2B:3C:4D:5E#02:00:4C:4F:4F:50"},
        AdapterCase{"EmptyAddressLast", {kEthernet, ""}, "00:1A:2B:3C:4D:5E"},
        AdapterCase{"OnlyEmptyAddresses", {"", ""}, ""},
        AdapterCase{"OddLengths",
                    {std::string("\xFF", 1), std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8)},
                    "FF#00:01:02:03:04:05:06:07"}),
    [](const testing::TestParamInfo<AdapterCase>& test) { return test.param.name; });

TEST(AdapterText, FifteenAdaptersKeepEveryCharacter) {
  // Each six-byte address is 17 characters (12 digits and 5 colons), plus 14 separators: 15 * 17 +
  // 14 = 269.
  EXPECT_EQ(FormatAdapterText(Fifteen()).size(), 15u * 17u + 14u);
}

TEST(UninstallerDeviceId, AppendsTheFourProcessorValuesAsUpperCaseHex) {
  struct Case {
    std::string adapters;
    std::uint32_t leaf0Edx, leaf0Eax, leaf1Edx, leaf1Ecx;
    std::string expected;
  };
  // Each value is zero padded, so 0x16 becomes 00000016. Empty adapter text still gives the
  // leading '-'.
  const Case cases[] = {
      {"00:1A:2B:3C:4D:5E", 0x49656E69, 0x16, 0x178BFBFF, 0x7FFAFBBF,
       "00:1A:2B:3C:4D:5E-49656E6900000016178BFBFF7FFAFBBF"},
      {"", 0, 0, 0, 0, "-00000000000000000000000000000000"},
      {"FF#01:02", 0xFFFFFFFF, 0xabcdef01, 1, 0x80000000,
       "FF#01:02-FFFFFFFFABCDEF010000000180000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatUninstallerDeviceId(c.adapters, c.leaf0Edx, c.leaf0Eax, c.leaf1Edx, c.leaf1Ecx),
              c.expected);
  }
}

}  // namespace
