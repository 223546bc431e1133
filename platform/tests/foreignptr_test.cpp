/*
 * Checks when the finalizers attached to a foreign pointer run and how long its memory lives.
 * Copies, casts and offset pointers share one owner, and the finalizers run when the last of them
 * goes or when they are asked for. The watched records live on the test's stack and outlast the
 * pointers, so the log can be read afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include <platform/bytes/foreignptr.hpp>

#include "expect_throw.hpp"

namespace foundry::foreignptr_test {

using namespace platform;

namespace {

// Memory whose finalizers log into the record itself: a finalizer gets only the address.
struct Watched {
  int value;
  std::vector<int> finalized;
};
void finalizeA(Watched* w) { w->finalized.push_back(w->value); }
void finalizeB(Watched* w) { w->finalized.push_back(w->value * 10); }

}  // namespace

TEST(ForeignPtr, FinalizersRunOnceWhenTheLastCopyGoes) {
  Watched w{4, {}};
  {
    ForeignPtr<Watched> fp = newForeignPtr(FinalizerPtr<Watched>(&finalizeA), Ptr<Watched>(&w));
    addForeignPtrFinalizer(FinalizerPtr<Watched>(&finalizeB), fp);
    ForeignPtr<Word8> bytes = castForeignPtr<Word8>(fp);
    fp = newForeignPtr_(Ptr<Watched>(&w));
    EXPECT_TRUE(w.finalized.empty());  // the cast copy still holds the owner
  }
  // The finalizer added last runs first: finalizeB logs 4 * 10, then finalizeA logs 4.
  EXPECT_EQ(w.finalized, (std::vector<int>{40, 4}));
}

TEST(ForeignPtr, FinalizeRunsNowAndNotAgain) {
  Watched w{2, {}};
  {
    ForeignPtr<Watched> fp = newForeignPtr(FinalizerPtr<Watched>(&finalizeA), Ptr<Watched>(&w));
    finalizeForeignPtr(fp);
    EXPECT_EQ(w.finalized, std::vector<int>{2});
  }
  EXPECT_EQ(w.finalized, std::vector<int>{2});
}

TEST(ForeignPtr, MallocBytesKeepsMemoryWhileReferenced) {
  ForeignPtr<Word8> fp = mallocForeignPtrBytes<Word8>(16);
  Word8 got = withForeignPtr(fp, [](Ptr<Word8> p) {
    p.get()[15] = 0x5A;
    return p.get()[15];
  });
  EXPECT_EQ(got, 0x5A);
  // Points at the last of the 16 bytes and shares the owner, so the block outlives the
  // reassignment of fp below.
  ForeignPtr<Word8> later = plusForeignPtr<Word8>(fp, 15);
  fp = mallocForeignPtrBytes<Word8>(0);
  EXPECT_EQ(*unsafeForeignPtrToPtr(later).get(), 0x5A);
  EXPECT_THROW_TEXT(mallocForeignPtrBytes<Word8>(-1), ErrorCall,
                    U"mallocForeignPtrBytes: negative size");
}

}  // namespace foundry::foreignptr_test
