/*
 * Verifies that each Win32 owner alias frees its handle. Track creates a handle, holds it in the
 * owner for one scope, then asks the system whether the raw handle still works. Each case pairs a
 * creator with an aliveness probe suited to that kind of handle. A case passes when the handle is
 * alive while held and dead afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Win32Owners.h"

namespace {

struct Lifetime {
  bool aliveWhileHeld;
  bool aliveAfter;
};

// Makes a handle, lets an owner of the alias end, and asks the system
// whether the handle still works: the alias must free it with its own call.
template <typename Owner, typename Make, typename Alive>
Lifetime Track(Make make, Alive alive) {
  // The raw value outlives the owner so it can be probed after the owner's destructor has run.
  typename Owner::Handle handle;
  Lifetime life = {};
  {
    Owner owner(make());
    handle = owner.Get();
    // The owner must test true, meaning it holds a handle, and the probe must accept that handle.
    life.aliveWhileHeld = owner && alive(handle);
  }
  life.aliveAfter = alive(handle);
  return life;
}

bool KernelAlive(HANDLE h) {
  DWORD flags = 0;
  // GetHandleInformation fails on a kernel handle that has been closed.
  return GetHandleInformation(h, &flags) != FALSE;
}

std::wstring TempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  return path;
}

struct Case {
  const char* alias;
  std::function<Lifetime()> track;
};

const Case kCases[] = {
    {"UniqueKernelHandle",
     [] {
       return Track<UniqueKernelHandle>([] { return CreateEventW(nullptr, TRUE, FALSE, nullptr); },
                                        KernelAlive);
     }},
    {"UniqueFile",
     [] {
       // CREATE_ALWAYS replaces any file left at this fixed path.
       const std::wstring path = TempFolder() + L"vd_owner_test.tmp";
       Lifetime life = Track<UniqueFile>(
           [&] {
             return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
           },
           KernelAlive);
       // Removes the file should it still exist once the owner has closed it.
       DeleteFileW(path.c_str());
       return life;
     }},
    {"UniqueFind",
     [] {
       return Track<UniqueFind>(
           [] {
             WIN32_FIND_DATAW data;
             return FindFirstFileW((TempFolder() + L"*").c_str(), &data);
           },
           [](HANDLE h) {
             WIN32_FIND_DATAW data;
             // FindNextFileW also fails at the end of the listing, so only ERROR_INVALID_HANDLE
             // counts as a closed handle.
             return FindNextFileW(h, &data) || GetLastError() != ERROR_INVALID_HANDLE;
           });
     }},
    {"UniqueRegKey",
     [] {
       return Track<UniqueRegKey>(
           [] {
             HKEY key = nullptr;
             // If the open fails, key stays null and aliveWhileHeld comes out false.
             RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
             return key;
           },
           [](HKEY key) {
             DWORD subkeys = 0;
             // Only ERROR_INVALID_HANDLE counts as closed; any other failure still means the key
             // is open.
             return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr,
                                     nullptr) != ERROR_INVALID_HANDLE;
           });
     }},
    {"UniqueHGlobal",
     [] {
       return Track<UniqueHGlobal>([] { return GlobalAlloc(GMEM_MOVEABLE, 64); },
                                   [](HGLOBAL h) { return GlobalFlags(h) != GMEM_INVALID_HANDLE; });
     }},
    {"UniqueInternet",
     [] {
       return Track<UniqueInternet>(
           [] { return InternetOpenW(L"vd", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0); },
           [](HINTERNET h) {
             DWORD type = 0;
             DWORD size = sizeof type;
             // Asking for the handle type succeeds only on a live internet handle.
             return InternetQueryOptionW(h, INTERNET_OPTION_HANDLE_TYPE, &type, &size) != FALSE;
           });
     }},
    {"UniqueDc",
     [] {
       return Track<UniqueDc>([] { return CreateCompatibleDC(nullptr); },
                              [](HDC dc) { return GetObjectType(dc) == OBJ_MEMDC; });
     }},
    {"UniqueBitmap",
     [] {
       return Track<UniqueBitmap>([] { return CreateBitmap(4, 4, 1, 32, nullptr); },
                                  [](HBITMAP b) { return GetObjectType(b) == OBJ_BITMAP; });
     }},
    {"UniqueRegion",
     [] {
       return Track<UniqueRegion>([] { return CreateRectRgn(0, 0, 4, 4); },
                                  [](HRGN r) { return GetObjectType(r) == OBJ_REGION; });
     }},
    {"UniqueBrush",
     [] {
       return Track<UniqueBrush>([] { return CreateSolidBrush(RGB(1, 2, 3)); },
                                 [](HBRUSH b) { return GetObjectType(b) == OBJ_BRUSH; });
     }},
    {"UniqueFont",
     [] {
       return Track<UniqueFont>(
           [] {
             LOGFONTW font = {};
             font.lfHeight = 12;
             return CreateFontIndirectW(&font);
           },
           [](HFONT f) { return GetObjectType(f) == OBJ_FONT; });
     }},
    {"UniqueIcon",
     [] {
       // The icon is copied so the owner frees its own copy rather than the one LoadIconW returns.
       return Track<UniqueIcon>([] { return CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)); },
                                [](HICON icon) {
                                  ICONINFO info = {};
                                  if (!GetIconInfo(icon, &info)) return false;
                                  // GetIconInfo makes bitmaps the caller must delete, so the probe
                                  // deletes them.
                                  DeleteObject(info.hbmColor);
                                  DeleteObject(info.hbmMask);
                                  return true;
                                });
     }},
};

TEST(Win32Owners, EachAliasFreesItsHandleWithItsOwnCall) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.alias);
    const Lifetime life = c.track();
    EXPECT_TRUE(life.aliveWhileHeld);
    EXPECT_FALSE(life.aliveAfter);
  }
}

}  // namespace
