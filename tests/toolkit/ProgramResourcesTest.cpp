/*
 * Checks that each built program's embedded PNG and group-icon resource ids equal exactly the IDP_
 * and IDI_ defines of its resource header. ReadHeader collects the defines with a regex, and
 * ResourceIds enumerates the program, loaded as a data file, through the CollectId callback. The
 * test then compares the two id sets. Source and build roots come from the VD_SOURCE_DIR and
 * VD_BINARY_DIR environment values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "WinTestSupport.h"

namespace {

struct HeaderIds {
  std::set<int> images;
  std::set<int> icons;
};

// Lines without a matching define are skipped. For example, "#define IDP_X 130" puts 130 into
// images. A header that cannot be opened yields empty sets, which the test reports.
HeaderIds ReadHeader(const std::wstring& path) {
  HeaderIds ids;
  std::ifstream in(path.c_str());
  const std::regex define(R"(#define\s+(IDP|IDI)_\w+\s+(\d+))");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, define)) continue;
    (m[1] == "IDP" ? ids.images : ids.icons).insert(std::stoi(m[2]));
  }
  return ids;
}

// Resources named by strings are skipped, so only integer ids are compared. Returning TRUE keeps
// the enumeration going.
BOOL CALLBACK CollectId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  if (IS_INTRESOURCE(name)) {
    reinterpret_cast<std::set<int>*>(param)->insert(
        static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  }
  return TRUE;
}

std::set<int> ResourceIds(HMODULE module, LPCWSTR type) {
  std::set<int> ids;
  // If the module has no resource of this type the enumeration fails and the set stays empty, so
  // any expected id then shows as missing.
  EnumResourceNamesW(module, type, &CollectId, reinterpret_cast<LONG_PTR>(&ids));
  return ids;
}

TEST(ProgramResources, EachProgramCarriesExactlyTheIdsOfItsHeader) {
  struct Row {
    const wchar_t* program;
    const wchar_t* header;
  } rows[] = {
      {L"\\client\\vd.exe", L"\\resources\\client\\client_resources.h"},
      {L"\\uninstaller\\vd_uninstall.exe", L"\\resources\\uninstaller\\uninstaller_resources.h"},
  };
  for (const Row& row : rows) {
    const HeaderIds expected = ReadHeader(testsupport::EnvPath(L"VD_SOURCE_DIR") + row.header);
    ASSERT_FALSE(expected.images.empty()) << "header not read";
    const std::wstring program = testsupport::EnvPath(L"VD_BINARY_DIR") + row.program;
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << "cannot open the built program";
    EXPECT_EQ(ResourceIds(module, L"PNG"), expected.images);
    EXPECT_EQ(ResourceIds(module, RT_GROUP_ICON), expected.icons);
    FreeLibrary(module);
  }
}

}  // namespace
