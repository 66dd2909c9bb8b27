/*
 * Checks UniqueOwner through a traits type whose Free records every handle it is given, so each
 * case can compare what was freed, and in what order, against its table. Each case builds two
 * owners, runs its steps, checks what both hold and what was freed so far, then checks the frees
 * again once both owners are destroyed.
 */
#include "UniqueOwner.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Handles are small numbers and -1 is "none", as INVALID_HANDLE_VALUE is for
// files: 0 is then an ordinary handle.
std::vector<int> g_freed;

// Free appends to g_freed instead of releasing anything, so the order of entries is the order of
// frees.
struct CountingTraits {
  using Handle = int;
  static Handle None() { return -1; }
  static void Free(Handle h) { g_freed.push_back(h); }
};
using Owner = UniqueOwner<CountingTraits>;

struct Case {
  const char* name;
  int a;
  int b;
  std::function<void(Owner& a, Owner& b)> steps;
  // What the two owners hold after the steps, what was freed by then, and
  // what was freed once both are gone.
  std::vector<int> held;
  std::vector<int> freedBefore;
  std::vector<int> freedAtEnd;
};

// Worked example: in the move-assignment case with 1 and 2, b drops 2 during the move; at scope
// end b frees 1 and the emptied a frees nothing, giving {2, 1}.
const Case kCases[] = {
    {"empty owners free nothing", -1, -1, [](Owner&, Owner&) {}, {-1, -1}, {}, {}},
    {"0 is a handle", 0, -1, [](Owner&, Owner&) {}, {0, -1}, {}, {0}},
    {"move assignment into an empty owner leaves the source empty",
     1,
     -1,
     [](Owner& a, Owner& b) { b = std::move(a); },
     {-1, 1},
     {},
     {1}},
    {"move assignment frees what the target held, once",
     1,
     2,
     [](Owner& a, Owner& b) { b = std::move(a); },
     {-1, 1},
     {2},
     {2, 1}},
    {"self move assignment keeps the handle",
     1,
     -1,
     [](Owner& a, Owner&) {
       // Going through a reference makes the source and the target the same object.
       Owner& same = a;
       a = std::move(same);
     },
     {1, -1},
     {},
     {1}},
    {"move construction leaves the source empty",
     1,
     -1,
     [](Owner& a, Owner& b) {
       // The temporary is emptied by the move into b, so its destruction frees nothing.
       Owner moved(std::move(a));
       b = std::move(moved);
     },
     {-1, 1},
     {},
     {1}},
    {"release hands the handle out unfreed",
     1,
     -1,
     [](Owner& a, Owner&) { EXPECT_EQ(a.Release(), 1); },
     {-1, -1},
     {},
     {}},
    {"reset frees the old and takes the new",
     1,
     -1,
     [](Owner& a, Owner&) { a.Reset(2); },
     {2, -1},
     {1},
     {1, 2}},
    {"a second reset to none frees nothing",
     1,
     -1,
     [](Owner& a, Owner&) {
       a.Reset();
       a.Reset();
     },
     {-1, -1},
     {1},
     {1}},
    {"put frees what is held before the out-parameter is written",
     1,
     -1,
     [](Owner& a, Owner&) {
       int* out = a.Put();
       EXPECT_EQ(*out, -1);
       *out = 3;
     },
     {3, -1},
     {1},
     {1, 3}},
};

TEST(UniqueOwner, FreesEachHandleOnceByItsLastHolder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // g_freed is global, so it is emptied before each case.
    g_freed.clear();
    {
      Owner a(c.a);
      Owner b(c.b);
      c.steps(a, b);
      EXPECT_EQ((std::vector<int>{a.Get(), b.Get()}), c.held);
      EXPECT_EQ(g_freed, c.freedBefore);
    }
    // b goes before a.
    EXPECT_EQ(g_freed, c.freedAtEnd);
  }
}

TEST(UniqueOwner, TellsAHandleFromNone) {
  EXPECT_FALSE(Owner());
  EXPECT_FALSE(Owner(-1));
  EXPECT_TRUE(Owner(0));
  Owner a(5);
  EXPECT_EQ(a.Release(), 5);
  EXPECT_FALSE(a);
}

}  // namespace
