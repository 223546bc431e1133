// When the machines end their native streams: zlib's inflateEnd and deflateEnd are interposed in
// this test program (the library's calls reach these definitions first, which count and forward
// to zlib), so the tests see each real end routine run.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>
// zlib's convenience macros would swallow the stream layer's names.
#undef inflateInit
#undef deflateInit

#include <atomic>

#include "expect_throw.hpp"
#include "squeeze_fixture.hpp"

namespace foundry {
namespace end_routine_test {

namespace {

std::atomic<int> inflateEnds{0}, deflateEnds{0};

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

}  // namespace end_routine_test

extern "C" int inflateEnd(z_streamp strm) {
  static const auto real = end_routine_test::next<int (*)(z_streamp)>("inflateEnd");
  ++end_routine_test::inflateEnds;
  return real(strm);
}

extern "C" int deflateEnd(z_streamp strm) {
  static const auto real = end_routine_test::next<int (*)(z_streamp)>("deflateEnd");
  ++end_routine_test::deflateEnds;
  return real(strm);
}

namespace end_routine_test {

namespace {

using namespace squeeze_test;
using platform::IOException;
using platform::IOK;

TEST(EndRoutine, CompressIOEndsTheStreamBeforeItsLastChunk) {
  using S = CompressStream<IOK>;
  int before = deflateEnds;
  {
    std::vector<S> seen{compressIO(Format::Zlib, defaultCompressParams)};  // all kept alive
    std::vector<int> endsAtOutput;
    bool fed = false;
    while (seen.back().tag() != S::Tag::CompressStreamEnd) {
      const S& s = seen.back();
      if (s.tag() == S::Tag::CompressInputRequired) {
        auto c = fed ? ByteString() : ByteString::fromString(sampleText(200000));
        fed = true;
        seen.push_back(s.compressSupplyInput()(c)());
      } else {
        endsAtOutput.push_back(deflateEnds - before);
        seen.push_back(s.compressNext()());
      }
    }
    ASSERT_GT(endsAtOutput.size(), 1u);
    EXPECT_EQ(endsAtOutput.back(), 1);  // ended when the last chunk was handed out
    endsAtOutput.pop_back();
    for (int n : endsAtOutput) EXPECT_EQ(n, 0);
  }
  EXPECT_EQ(deflateEnds - before, 1);  // the states gone: no second end
}

TEST(EndRoutine, DecompressIOEndsTheStreamAtTheEndAndOnAnError) {
  using S = DecompressStream<IOK>;
  std::string z = str(compress(Format::Zlib, defaultCompressParams,
                               LazyByteString::fromString(sampleText(50000))));
  for (const std::string& input : {z, z.substr(0, z.size() / 2)}) {
    int before = inflateEnds;
    {
      std::vector<S> seen{decompressIO(Format::Zlib, defaultDecompressParams)};
      bool fed = false;
      for (;;) {
        const S& s = seen.back();
        if (s.tag() == S::Tag::DecompressStreamEnd || s.tag() == S::Tag::DecompressStreamError)
          break;
        EXPECT_EQ(inflateEnds - before, 0);
        if (s.tag() == S::Tag::DecompressInputRequired) {
          auto c = fed ? ByteString() : ByteString::fromString(input);
          fed = true;
          seen.push_back(s.decompressSupplyInput()(c)());
        } else {
          seen.push_back(s.decompressNext()());
        }
      }
      EXPECT_EQ(seen.back().tag(), input == z ? S::Tag::DecompressStreamEnd
                                              : S::Tag::DecompressStreamError);
      EXPECT_EQ(inflateEnds - before, 1);  // before the end is handed out, all states alive
    }
    EXPECT_EQ(inflateEnds - before, 1);  // the states gone: no second end
  }
}

TEST(EndRoutine, LazyFormsEndEachStreamOnce) {
  int inflates = inflateEnds, deflates = deflateEnds;
  {
    auto in = chunked(sampleText(100000), 3000);
    EXPECT_EQ(str(codec_compression_zlib_internal::decompress(
                  Format::GZip, defaultDecompressParams,
                  compress(Format::GZip, defaultCompressParams, in) +
                      compress(Format::GZip, defaultCompressParams, in))),
              str(in) + str(in));
  }
  EXPECT_EQ(deflateEnds - deflates, 2);
  EXPECT_EQ(inflateEnds - inflates, 1);  // one stream for both members
}

TEST(EndRoutine, AFailedStepEndsTheStreamOnce) {
  CompressParams p = defaultCompressParams;
  p.compressBufferSize = -1;
  int before = deflateEnds;
  auto s = compressIO(Format::Zlib, p);
  EXPECT_THROW(s.compressSupplyInput()(ByteString::fromString("x"))(), IOException);
  EXPECT_EQ(deflateEnds - before, 1);
}

}  // namespace

}  // namespace end_routine_test
}  // namespace foundry
