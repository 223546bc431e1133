#include <gtest/gtest.h>

#include <vector>

#include <platform/bytes/foreignptr.hpp>

#include "expect_throw.hpp"

using namespace platform;

namespace {

std::vector<int> finalized;
void finalizeA(int* p) { finalized.push_back(*p); }
void finalizeB(int* p) { finalized.push_back(*p * 10); }

}  // namespace

TEST(ForeignPtr, FinalizersRunOnceWhenTheLastCopyGoes) {
  finalized.clear();
  int value = 4;
  {
    ForeignPtr<int> fp = newForeignPtr(FinalizerPtr<int>(&finalizeA), Ptr<int>(&value));
    addForeignPtrFinalizer(FinalizerPtr<int>(&finalizeB), fp);
    ForeignPtr<Word8> bytes = castForeignPtr<Word8>(fp);
    fp = newForeignPtr_(Ptr<int>(&value));
    EXPECT_TRUE(finalized.empty());  // the cast copy still holds the owner
  }
  EXPECT_EQ(finalized, (std::vector<int>{40, 4}));
}

TEST(ForeignPtr, FinalizeRunsNowAndNotAgain) {
  finalized.clear();
  int value = 2;
  {
    ForeignPtr<int> fp = newForeignPtr(FinalizerPtr<int>(&finalizeA), Ptr<int>(&value));
    finalizeForeignPtr(fp);
    EXPECT_EQ(finalized, std::vector<int>{2});
  }
  EXPECT_EQ(finalized, std::vector<int>{2});
}

TEST(ForeignPtr, MallocBytesKeepsMemoryWhileReferenced) {
  ForeignPtr<Word8> fp = mallocForeignPtrBytes<Word8>(16);
  Word8 got = withForeignPtr(fp, [](Ptr<Word8> p) {
    p.get()[15] = 0x5A;
    return p.get()[15];
  });
  EXPECT_EQ(got, 0x5A);
  ForeignPtr<Word8> later = plusForeignPtr<Word8>(fp, 15);
  fp = mallocForeignPtrBytes<Word8>(0);
  EXPECT_EQ(*unsafeForeignPtrToPtr(later).get(), 0x5A);
  EXPECT_THROW_TEXT(mallocForeignPtrBytes<Word8>(-1), ErrorCall,
                    U"mallocForeignPtrBytes: negative size");
}
