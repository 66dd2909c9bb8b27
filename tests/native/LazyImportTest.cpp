/*
 * Tests LazyLibrary and LazyImport against a fake loader. FakeTraits supplies the static Load,
 * Free and Find hooks the templates call, and reaches the fake through the global g_system, which
 * each test points at its own FakeSystem and clears afterwards. The checks are that nothing loads
 * before the first call and that one load serves every import of a library. A failed load or a
 * missing function makes the call return a value-initialised result, a library that appears later
 * is loaded then, and racing first calls keep one reference and free the rest.
 */
#include "LazyImport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

int Twice(int x) { return 2 * x; }
int Negate(int x) { return -x; }

// A made-up system: which libraries can be loaded, and what each exports.
// Modules are small numbers; every load hands out one more reference.
struct FakeSystem {
  // Library name to its exports; Load succeeds only for names present here, and Find looks
  // functions up in the same map.
  std::map<std::string, std::map<std::string, int (*)(int)>> libraries;
  // Counts successful loads only; a refused name returns before the increment.
  std::atomic<int> loads{0};
  std::atomic<int> frees{0};
  std::mutex lock;
  // A deque keeps earlier elements in place when emplace_back adds one, so every Module pointer
  // handed out stays valid and differs from all others, which lets the race test compare them.
  std::deque<std::string> modules;  // one per load: each reference is told apart
};
FakeSystem* g_system = nullptr;

struct FakeTraits {
  using Name = char;
  using Module = const std::string*;
  static Module Load(const char* name) {
    if (!g_system->libraries.count(name)) return nullptr;
    ++g_system->loads;
    std::lock_guard<std::mutex> guard(g_system->lock);
    // Only the deque is under the mutex; the counters are atomic on their own.
    return &g_system->modules.emplace_back(name);
  }
  // Frees are counted, not undone, so the test can compare them with loads.
  static void Free(Module) { ++g_system->frees; }
  // The module pointer holds the library name, so the export map is found by that name; a missing
  // function gives nullptr.
  static void* Find(Module module, const char* function) {
    const auto& exports = g_system->libraries.at(*module);
    auto it = exports.find(function);
    return it == exports.end() ? nullptr : reinterpret_cast<void*>(it->second);
  }
};
using Library = LazyLibrary<FakeTraits>;
using Import = LazyImport<int (*)(int), Library>;

struct Case {
  const char* name;
  std::map<std::string, std::map<std::string, int (*)(int)>> libraries;
  // Results of twice(5), negate(5), twice(7) in that order.
  std::vector<int> results;
  // Expected number of successful loads over the three calls; 0 when the library never exists.
  int loads;
};

const Case kCases[] = {
    {"loaded once for every function and call",
     {{"lib", {{"twice", &Twice}, {"negate", &Negate}}}},
     {10, -5, 14},
     1},
    {"a missing library fails each call with the value-initialised result", {}, {0, 0, 0}, 0},
    {"a missing function fails alone; the library stays",
     {{"lib", {{"twice", &Twice}}}},
     {10, 0, 14},
     1},
    {"a library without the functions is loaded once and fails each call",
     {{"lib", {}}},
     {0, 0, 0},
     1},
};

class LazyImportTest : public ::testing::TestWithParam<Case> {};

TEST_P(LazyImportTest, CallsThroughTheLibraryLoadedOnce) {
  const Case& c = GetParam();
  FakeSystem system;
  system.libraries = c.libraries;
  g_system = &system;
  // The library and imports are destroyed when the lambda returns, so the frees check after it
  // shows that destruction does not release the kept reference.
  const std::vector<int> results = [] {
    Library library("lib");
    const Import twice(library, "twice");
    const Import negate(library, "negate");
    EXPECT_EQ(g_system->loads.load(), 0) << "nothing is loaded before the first call";
    return std::vector<int>{twice(5), negate(5), twice(7)};
  }();
  EXPECT_EQ(results, c.results);
  EXPECT_EQ(system.loads.load(), c.loads);
  EXPECT_EQ(system.frees.load(), 0) << "the one reference is kept for the process";
  g_system = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, LazyImportTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& test) {
                           // gtest test names may hold only letters, digits and underscores, so
                           // every other character of the case name becomes '_'.
                           std::string name = test.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The first call finds no library and returns 0; that failure is not kept, so the call after the
// library is added loads it, with one load in total.
TEST(LazyImport, LibraryAppearingLaterIsLoadedThen) {
  FakeSystem system;
  g_system = &system;
  Library library("lib");
  const Import twice(library, "twice");
  EXPECT_EQ(twice(3), 0);
  system.libraries["lib"] = {{"twice", &Twice}};
  EXPECT_EQ(twice(3), 6);
  EXPECT_EQ(system.loads.load(), 1);
  g_system = nullptr;
}

TEST(LazyImport, RacingThreadsKeepOneReference) {
  FakeSystem system;
  system.libraries["lib"] = {{"twice", &Twice}};
  g_system = &system;
  // Twenty rounds with fresh objects give the eight threads several chances to race on the first
  // load.
  for (int round = 0; round < 20; ++round) {
    Library library("lib");
    const Import twice(library, "twice");
    const int loadsBefore = system.loads.load();
    const int freesBefore = system.frees.load();
    // Threads spin on go until all eight exist, so their first calls start together.
    std::atomic<bool> go{false};
    std::vector<const std::string*> seen(8);
    std::vector<int> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        seen[t] = library.Get();
        results[t] = twice(t);
      });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) {
      EXPECT_EQ(seen[t], seen[0]) << "every thread gets the module that was kept";
      EXPECT_EQ(results[t], 2 * t);
    }
    const int loads = system.loads.load() - loadsBefore;
    EXPECT_GE(loads, 1);
    // Each thread that loaded but lost the race must free its own reference, so frees are exactly
    // one fewer than loads.
    EXPECT_EQ(system.frees.load() - freesBefore, loads - 1) << "each extra load is freed";
  }
  g_system = nullptr;
}

}  // namespace
