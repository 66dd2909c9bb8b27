/*
 * Checks that ComPtr<IUnknown> keeps exactly the references it takes. Each table case runs its
 * steps on a Counted object on the stack and on a kept pointer. The expected count is checked
 * while kept is alive. Once kept leaves scope, the count must be back to the test's single
 * reference. Counted never frees itself, so its count stays readable after every release.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ComOwners.h"

namespace {

// Counts its references; answers only IUnknown.
class Counted : public IUnknown {
 public:
  // On success it hands out this with one added reference. For any other iid it nulls the output
  // and returns E_NOINTERFACE, and the last case relies on that to get an empty pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Only decrements and never deletes, because the object lives on the test's stack.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;  // the one the test holds
};

struct Case {
  const char* name;
  std::function<void(Counted* object, ComPtr<IUnknown>& kept)> steps;
  ULONG refsAfterSteps;  // the test's own reference included
};

const Case kCases[] = {
    {"attach takes over the caller's reference",
     [](Counted* o, ComPtr<IUnknown>& kept) {
       // Attach adds no reference of its own, so the step adds one for it to take over: 1 + 1 = 2.
       o->AddRef();
       kept = ComPtr<IUnknown>::Attach(o);
     },
     2},
    {"copy adds a reference of its own",
     [](Counted* o, ComPtr<IUnknown>& kept) { kept = ComPtr<IUnknown>::Copy(o); }, 2},
    {"a copied pointer holds one more",
     [](Counted* o, ComPtr<IUnknown>& kept) {
       ComPtr<IUnknown> first = ComPtr<IUnknown>::Copy(o);
       // first and kept each hold a reference while both live, giving 3. first's reference goes
       // when the lambda returns, which leaves 2.
       kept = first;
     },
     2},
    {"moving hands the reference over",
     [](Counted* o, ComPtr<IUnknown>& kept) {
       ComPtr<IUnknown> first = ComPtr<IUnknown>::Copy(o);
       kept = std::move(first);
       EXPECT_FALSE(first);
     },
     2},
    {"put releases what was held",
     [](Counted* o, ComPtr<IUnknown>& kept) {
       kept = ComPtr<IUnknown>::Copy(o);
       // Put must release the held reference before it hands out the slot, so the count drops back
       // to 1 and the slot reads null.
       EXPECT_EQ(*kept.Put(), nullptr);
     },
     1},
    {"detach hands the reference out",
     [](Counted* o, ComPtr<IUnknown>& kept) {
       kept = ComPtr<IUnknown>::Copy(o);
       IUnknown* out = kept.Detach();
       EXPECT_EQ(out, o);
       // The detached reference now belongs to this step, so it is released here to bring the
       // count back to 1.
       out->Release();
     },
     1},
    {"as queries into a pointer of its own",
     [](Counted* o, ComPtr<IUnknown>& kept) {
       ComPtr<IUnknown> first = ComPtr<IUnknown>::Copy(o);
       // As adds kept's reference through QueryInterface, and first's reference goes on return,
       // which leaves 2.
       kept = first.As<IUnknown>(IID_IUnknown);
     },
     2},
    {"as a missing interface gives an empty pointer",
     [](Counted* o, ComPtr<IUnknown>& kept) {
       kept = ComPtr<IUnknown>::Copy(o);
       // The failed query adds nothing, so only kept's reference counts on top of the test's: 2.
       EXPECT_FALSE(kept.As<IDispatch>(IID_IDispatch));
     },
     2},
};

TEST(ComPtr, HoldsExactlyTheReferencesItTook) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Counted object;
    {
      ComPtr<IUnknown> kept;
      c.steps(&object, kept);
      EXPECT_EQ(object.refs, c.refsAfterSteps);
    }
    // Once kept is destroyed, every reference a case took must have been given back.
    EXPECT_EQ(object.refs, 1u);
  }
}

}  // namespace
