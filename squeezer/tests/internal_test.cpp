// Codec.Compression.Zlib.Internal and the front ends: parameters, errors, the incremental
// machines in both drivers, the folds and the lazy whole-stream operations.
#include "Codec/Compression/Zlib/Internal.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <zlib.h>

#include <atomic>
#include <thread>

#include "Codec/Compression/GZip.hpp"
#include "Codec/Compression/Zlib.hpp"
#include "Codec/Compression/Zlib/Raw.hpp"
#include "expect_throw.hpp"
#include "squeeze_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::internal_test {

namespace {

using namespace squeeze_test;
using codec_compression_zlib_stream::CompressionLevel;
using codec_compression_zlib_stream::MemoryLevel;
using codec_compression_zlib_stream::WindowBits;
using platform::ErrorCall;
using platform::IOException;
using platform::IOK;
using platform::String;

// Shared by most of the tests below. At 200000 bytes it spans more than six decompression buffers
// of 32752 bytes, so the machines have to hand out several chunks.
const std::string text = sampleText(200000);

// ---- Parameters and errors --------------------------------------------------------------------

TEST(Params, DefaultsAndDisplay) {
  // The braces fill the fields by position, so this fixes the order of the fields as well as their
  // default values.
  EXPECT_EQ(defaultCompressParams,
            (CompressParams{CompressionLevel(6), Method::Deflated, WindowBits(15), MemoryLevel(8),
                            CompressionStrategy::DefaultStrategy, 16368, std::nullopt}));
  EXPECT_EQ(platform::show(defaultCompressParams),
            U"CompressParams {compressLevel = CompressionLevel 6, compressMethod = Deflated, "
            U"compressWindowBits = WindowBits 15, compressMemoryLevel = MemoryLevel 8, "
            U"compressStrategy = DefaultStrategy, compressBufferSize = 16368, "
            U"compressDictionary = Nothing}");
  DecompressParams d = defaultDecompressParams;
  // Only displayed here, no stream is run with it. A negative number in a record field is shown
  // without parentheses.
  d.decompressBufferSize = -1;
  d.decompressDictionary = ByteString::fromString("ab");
  EXPECT_EQ(platform::show(d),
            U"DecompressParams {decompressWindowBits = WindowBits 15, decompressBufferSize = -1, "
            U"decompressDictionary = Just \"ab\", decompressAllMembers = True}");
  // Precedence 11 is that of a function argument, where a record display has to be wrapped in
  // parentheses.
  String arg;
  platform::showsPrec(11, defaultDecompressParams, arg);
  EXPECT_EQ(arg.front(), U'(');
  EXPECT_EQ(arg.back(), U')');
}

// Comparison goes through the fields in order, so with all the others equal the one changed field
// decides.
TEST(Params, OrderFieldByField) {
  CompressParams a = defaultCompressParams, b = defaultCompressParams;
  b.compressDictionary = ByteString();
  EXPECT_LT(a, b);  // an absent dictionary first
  // Both dictionaries are present now and are compared by content: "a" sorts after the empty
  // string.
  a.compressDictionary = ByteString::fromString("a");
  EXPECT_GT(a, b);
  DecompressParams x = defaultDecompressParams, y = defaultDecompressParams;
  x.decompressAllMembers = false;
  EXPECT_LT(x, y);
}

TEST(DecompressErrorValue, DisplayOrderAndException) {
  using E = DecompressError;
  EXPECT_EQ(platform::show(E::TruncatedInput()),
            U"Codec.Compression.Zlib: premature end of compressed data stream");
  EXPECT_EQ(platform::show(E::DictionaryRequired()),
            U"Codec.Compression.Zlib: compressed data stream requires custom dictionary");
  EXPECT_EQ(platform::show(E::DictionaryMismatch()),
            U"Codec.Compression.Zlib: given dictionary does not match the expected one");
  // An empty message still leaves its pair of parentheses in the text.
  EXPECT_EQ(platform::show(E::DataFormatError(U"")),
            U"Codec.Compression.Zlib: compressed data stream format error ()");
  String inList;
  // Unlike the parameter records, an error displays as its plain message, so even at argument
  // precedence no outer parentheses are added.
  platform::showsPrec(11, E::DataFormatError(U"x"), inList);
  EXPECT_EQ(inList, U"Codec.Compression.Zlib: compressed data stream format error (x)");
  // The constructor decides first, and the messages are compared only between two format errors.
  // That is why DataFormatError with "a" is still greater than DictionaryMismatch.
  EXPECT_LT(E::TruncatedInput(), E::DictionaryRequired());
  EXPECT_LT(E::DataFormatError(U"a"), E::DataFormatError(U"b"));
  EXPECT_GT(E::DataFormatError(U"a"), E::DictionaryMismatch());
  EXPECT_EQ(E::DataFormatError(U"a"), E::DataFormatError(U"a"));
  // Caught by reference to the base class, so the dynamic type survives for the cast, and what()
  // has to give the same text as show.
  try {
    throw E::TruncatedInput();
  } catch (const platform::Exception& e) {
    EXPECT_NE(dynamic_cast<const DecompressError*>(&e), nullptr);
    EXPECT_STREQ(e.what(), "Codec.Compression.Zlib: premature end of compressed data stream");
  }
}

TEST(Generic, ParamsAreRecordsAndErrorsASumOfFour) {
  using GP = platform::Generic<CompressParams>;
  static_assert(platform::GenericRecord<CompressParams> &&
                platform::GenericRecord<DecompressParams>);
  EXPECT_EQ(GP::fieldNames[0], "compressLevel");
  EXPECT_EQ(GP::fieldNames[6], "compressDictionary");
  // Field indexes count from 0, so index 5 is compressBufferSize, the sixth field, and index 6 is
  // the dictionary.
  EXPECT_EQ(std::get<5>(GP::fields(defaultCompressParams)), 16368);
  EXPECT_EQ(platform::Generic<DecompressParams>::fieldNames.size(), 4u);

  using GE = platform::Generic<DecompressError>;
  static_assert(platform::GenericSum<DecompressError>);
  EXPECT_EQ(GE::constructorCount(), 4u);
  EXPECT_EQ(GE::constructorIndex(DecompressError::DictionaryMismatch()), 2u);
  EXPECT_EQ(GE::constructorIndex(DecompressError::DataFormatError(U"x")), 3u);
  // Called with the tuple of the constructor's fields. The test on its size must be if constexpr,
  // since std::get<0> on the empty tuple of the other three constructors would not compile.
  auto message = [](const auto& alt) -> String {
    if constexpr (std::tuple_size_v<std::decay_t<decltype(alt)>> == 1)
      return std::get<0>(alt);
    else
      return U"-";
  };
  EXPECT_EQ(GE::visit(DecompressError::DataFormatError(U"bad"), message), U"bad");
  EXPECT_EQ(GE::visit(DecompressError::TruncatedInput(), message), U"-");
  // inject takes the same index that constructorIndex returns, so 3 builds a DataFormatError and 1
  // a DictionaryRequired.
  EXPECT_EQ(GE::inject<3>(std::tuple<String>(U"y")), DecompressError::DataFormatError(U"y"));
  EXPECT_EQ(GE::inject<1>(std::tuple<>{}), DecompressError::DictionaryRequired());
}

// One state type holds all constructors, so an accessor can be called on a state that lacks its
// field. It then throws RecSelError with the accessor's name, which makes checking the tag first a
// precondition for callers.
TEST(StreamStates, FieldAccessorsOnTheWrongConstructor) {
  auto end = CompressStream<IOK>::CompressStreamEnd();
  EXPECT_THROW_TEXT(end.compressOutput(), platform::RecSelError,
                    U"No match in record selector compressOutput");
  // The continuation is there only because the constructor needs one; the test asks for a field
  // that belongs to another state.
  auto out = CompressStream<IOK>::CompressOutputAvailable(
      ByteString(),
      platform::IO<CompressStream<IOK>>([] { return CompressStream<IOK>::CompressStreamEnd(); }));
  EXPECT_THROW_TEXT(out.compressSupplyInput(), platform::RecSelError,
                    U"No match in record selector compressSupplyInput");
  auto derr = DecompressStream<IOK>::DecompressStreamError(DecompressError::TruncatedInput());
  EXPECT_THROW_TEXT(derr.decompressUnconsumedInput(), platform::RecSelError,
                    U"No match in record selector decompressUnconsumedInput");
  EXPECT_THROW_TEXT(
      DecompressStream<IOK>::DecompressStreamEnd(ByteString()).decompressStreamError(),
      platform::RecSelError, U"No match in record selector decompressStreamError");
}

// ---- Folds ------------------------------------------------------------------------------------

TEST(Folds, CompressStreamInIO) {
  auto chunks = std::make_shared<std::vector<ByteString>>();
  LazyByteString in = chunked(text, 5000);
  for (const ByteString& c : in.chunks()) chunks->push_back(c);
  // The position is shared through a pointer because the handler is copied into the fold; a plain
  // captured counter would be a separate one in each copy.
  auto pos = std::make_shared<std::size_t>(0);
  using Out = std::vector<ByteString>;
  // Answers each request with the next chunk and, once they are used up, with empty chunks, which
  // tell the machine that the input has ended. The position moves when the handler is called,
  // before the returned action runs.
  auto input = [chunks, pos](const std::function<platform::IO<Out>(const ByteString&)>& feed) {
    ByteString c = *pos < chunks->size() ? (*chunks)[(*pos)++] : ByteString();
    return feed(c);
  };
  // Collects the chunks from the back: the rest of the stream runs first, then this chunk is put
  // in front of its result, so the final vector is in stream order.
  auto output = [](const ByteString& out, const platform::IO<Out>& rest) {
    return platform::IO<Out>([out, rest] {
      Out more = rest();
      more.insert(more.begin(), out);
      return more;
    });
  };
  auto end = platform::IO<Out>([] { return Out{}; });
  // The fold only builds an action; the call at the end of the expression runs it.
  Out result = foldCompressStream<Out>(input, output, end,
                                       compressIO(Format::Zlib, defaultCompressParams))();
  // Feeding the machine by hand has to give the same bytes as the lazy compress over the same
  // chunks.
  EXPECT_EQ(ByteString::concat(result).toString(),
            str(compress(Format::Zlib, defaultCompressParams, chunked(text, 5000))));
}

TEST(Folds, EndAndOutputHandlers) {
  int calls = 0;
  // Stands in for handlers that must not run, and counts its calls so that the test can tell.
  auto never = [&](const auto&) {
    ++calls;
    return platform::IO<int>([] { return 0; });
  };
  auto end = platform::IO<int>([] { return 7; });
  EXPECT_EQ((foldCompressStream<int>(
                never,
                [&](const ByteString&, const platform::IO<int>&) {
                  ++calls;
                  return end;
                },
                end, CompressStream<IOK>::CompressStreamEnd())()),
            7);
  EXPECT_EQ(calls, 0);
  // The output handler sees the chunk before anything of the rest runs.
  bool restRan = false;
  // The continuation records when it runs, which lets the handler below check that nothing past
  // the first chunk has happened yet.
  auto s = CompressStream<IOK>::CompressOutputAvailable(
      ByteString::fromString("out"), platform::IO<CompressStream<IOK>>([&] {
        restRan = true;
        return CompressStream<IOK>::CompressStreamEnd();
      }));
  std::string seen;
  auto r = foldCompressStream<int>(
      never,
      [&](const ByteString& c, const platform::IO<int>& rest) {
        seen = c.toString();
        EXPECT_FALSE(restRan);
        return rest;
      },
      end, s);
  // Checked before r is run: the output handler is called while the fold is being built, and the
  // rest of the stream waits until r() asks for it.
  EXPECT_EQ(seen, "out");
  EXPECT_EQ(r(), 7);
  EXPECT_TRUE(restRan);
  auto neverS = [](const auto&) { return platform::IO<std::string>([] { return std::string(); }); };
  auto d = foldDecompressStream<std::string>(
      neverS, [](const ByteString&, const platform::IO<std::string>& rest) { return rest; },
      [](const ByteString& u) {
        // The end handler is given the unconsumed input, here an empty string, so only the prefix
        // shows up in the result.
        return platform::IO<std::string>([u] { return "end:" + u.toString(); });
      },
      [](const DecompressError&) {
        return platform::IO<std::string>([] { return std::string("err"); });
      },
      DecompressStream<IOK>::DecompressStreamEnd(ByteString()));
  EXPECT_EQ(d(), "end:");
}

TEST(Folds, DecompressWithInputPassesTrailingInputAndErrors) {
  std::string z =
      str(compress(Format::Zlib, defaultCompressParams, LazyByteString::fromString("abc")));
  // The first chunk is z with "ta" behind it, then come "il1" and "tail2". The end handler must
  // get what is left of the chunk being read joined with the chunks not yet read, in order.
  auto input = chunked(z + "tail1", z.size() + 2) + LazyByteString::fromString("tail2");
  // The rest arrives unevaluated, and forcing it drives the machine on. A handler that did not
  // force it would stop the stream here.
  auto chunk = [](const ByteString& c, platform::Lazy<std::string> rest) {
    return c.toString() + rest.force();
  };
  auto end = [](const LazyByteString& rest) { return "|" + str(rest); };
  auto err = [](const DecompressError& e) { return "!" + platform::utf8(platform::show(e)); };
  EXPECT_EQ(foldDecompressStreamWithInput<std::string>(
                chunk, end, err, decompressST(Format::Zlib, defaultDecompressParams), input),
            "abc|tail1tail2");
  EXPECT_EQ(foldDecompressStreamWithInput<std::string>(
                chunk, end, err, decompressST(Format::Zlib, defaultDecompressParams),
                LazyByteString::fromString(z)),
            "abc|");
  // The zlib format ends in a 4-byte checksum. Cutting 3 bytes leaves the compressed data whole,
  // so "abc" is delivered first and the error comes only when the checksum cannot be completed.
  EXPECT_EQ(foldDecompressStreamWithInput<std::string>(
                chunk, end, err, decompressST(Format::Zlib, defaultDecompressParams),
                LazyByteString::fromString(z.substr(0, z.size() - 3))),
            "abc!Codec.Compression.Zlib: premature end of compressed data stream");
}

// ---- Lazy input -------------------------------------------------------------------------------

TEST(ToLimitedChunks, SmallChunksPassWhole) {
  // An empty string yields no chunk, rather than a single empty one, which a machine would take as
  // the end of its input.
  EXPECT_FALSE(toLimitedChunks(LazyByteString()).uncons());
  auto l = chunked("abcdefg", 3);
  std::vector<std::string> pieces;
  for (const ByteString& c : toLimitedChunks(l)) pieces.push_back(c.toString());
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "g"}));
}

// ---- Compression machine ----------------------------------------------------------------------

template <class K>
CompressStream<K> forceC(const typename CompressStream<K>::Step& s) {
  // A step of the lazy driver is a value to force, while one of the IO driver is an action to
  // call. The branch has to be if constexpr because each kind of step supports only its own form.
  if constexpr (std::is_same_v<K, LazySTK>) {
    return s.force();
  } else {
    return s();
  }
}

// Runs a compression over the chunks (then empty ones); the sizes of the chunks handed out.
template <class K>
std::pair<std::vector<Int>, std::string> runCompress(CompressStream<K> s,
                                                     const std::vector<std::string>& chunks) {
  using S = CompressStream<K>;
  std::vector<Int> sizes;
  std::string out;
  std::size_t next = 0;
  for (;;) {
    switch (s.tag()) {
      case S::Tag::CompressInputRequired: {
        // Once the list is used up, every further request is answered with an empty chunk, the
        // sign for the end of the input.
        ByteString c = next < chunks.size() ? ByteString::fromString(chunks[next++]) : ByteString();
        // The current state is replaced by its successor, so earlier states are not kept alive by
        // this loop.
        s = forceC<K>(s.compressSupplyInput()(c));
        break;
      }
      case S::Tag::CompressOutputAvailable:
        sizes.push_back(s.compressOutput().length());
        out += s.compressOutput().toString();
        s = forceC<K>(s.compressNext());
        break;
      case S::Tag::CompressStreamEnd:
        // The only way out of the loop without an exception: a compression stream has no error
        // state, so its failures are thrown by the steps.
        return {sizes, out};
    }
  }
}

TEST(CompressMachine, BufferSizes) {
  std::string noisy = sampleText(100000, 7);
  // Mixes the position into every byte to break up the repetition in the sample text. The
  // arithmetic is unsigned, so overflow wraps, and the cast keeps the low 8 bits.
  for (std::size_t i = 0; i < noisy.size(); ++i)
    noisy[i] = static_cast<char>(static_cast<unsigned char>(noisy[i]) * 131u + i * 7u);
  CompressParams p = defaultCompressParams;
  // Level 0 stores the data without shrinking it, so 100000 bytes in give at least that many out,
  // which fills six buffers of 16368 bytes with some left over.
  p.compressLevel = CompressionLevel(0);
  auto [sizes, out] = runCompress(compressIO(Format::Raw, p), {noisy});
  ASSERT_GT(sizes.size(), 3u);
  // A chunk is handed out when its buffer is full, so only the last one may be shorter, and it
  // must not be empty.
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 16368);
  EXPECT_GT(sizes.back(), 0);
  p.compressBufferSize = 100;
  auto [sizes100, out100] = runCompress(compressST(Format::Raw, p), {noisy});
  // The configured size applies to the first buffer alone; from the second on, the machine goes
  // back to 16368 bytes. The way the output is cut must not change the bytes themselves.
  EXPECT_EQ(sizes100[0], 100);
  EXPECT_EQ(sizes100[1], 16368);
  EXPECT_EQ(out100, out);
}

TEST(CompressMachine, EmptyFirstChunkUsesATwentyByteBuffer) {
  auto s = compressIO(Format::GZip, defaultCompressParams);
  // An empty first chunk does not yet count as the end of the input: the machine asks once more,
  // and only a second empty chunk makes it finish.
  auto r = s.compressSupplyInput()(ByteString())();
  ASSERT_EQ(r.tag(), CompressStream<IOK>::Tag::CompressInputRequired);  // no deflate call yet
  auto o = r.compressSupplyInput()(ByteString())();
  ASSERT_EQ(o.tag(), CompressStream<IOK>::Tag::CompressOutputAvailable);
  // The 20 bytes are a 10-byte gzip header, 2 bytes for an empty final block and an 8-byte
  // trailer.
  EXPECT_EQ(o.compressOutput().length(), 20);  // a whole empty gzip member fits exactly
  EXPECT_EQ(o.compressNext()().tag(), CompressStream<IOK>::Tag::CompressStreamEnd);
}

TEST(CompressMachine, NegativeBufferSizeFails) {
  CompressParams p = defaultCompressParams;
  p.compressBufferSize = -1;
  // Building the machine does not look at the buffer size. The failure shows up in the first step
  // that is run, so the exception is expected from the supply call.
  auto s = compressIO(Format::Zlib, p);
  EXPECT_THROW_TEXT(s.compressSupplyInput()(ByteString::fromString("x"))(), IOException,
                    U"user error (Codec.Compression.Zlib: BufferError should be impossible!)");
}

TEST(CompressMachine, BadLevelAbortsWhenTheStreamStarts) {
  CompressParams p = defaultCompressParams;
  // One past the highest level allowed.
  p.compressLevel = CompressionLevel(10);
  auto lazy = codec_compression_gzip::compressWith(p, LazyByteString::fromString("x"));  // not yet
  // Forcing the result starts the stream, and only then is the level checked. A bad parameter
  // gives an ErrorCall, not the IOException or DecompressError of a failing stream.
  EXPECT_THROW_TEXT(lazy.toStrict(), ErrorCall, U"CompressLevel must be in the range 0..9");
}

// Kept: a dictionary given with the gzip formats is ignored, as zlib takes none for them.
TEST(CompressMachine, DictionaryIgnoredForGzip) {
  CompressParams p = defaultCompressParams;
  p.compressDictionary = ByteString::fromString("stream buffer deflate window");
  EXPECT_EQ(str(compress(Format::GZip, p, chunked(text, 1000))),
            str(compress(Format::GZip, defaultCompressParams, chunked(text, 1000))));
  // The control: in the zlib format the same dictionary does change the output, if only because
  // the header then carries the dictionary's checksum.
  EXPECT_NE(str(compress(Format::Zlib, p, chunked(text, 1000))),
            str(compress(Format::Zlib, defaultCompressParams, chunked(text, 1000))));
}

// ---- Decompression machine --------------------------------------------------------------------

std::string zlibOf(const std::string& s, const CompressParams& p = defaultCompressParams) {
  return str(compress(Format::Zlib, p, LazyByteString::fromString(s)));
}

TEST(DecompressMachine, EmptyFirstChunkIsTruncated) {
  // The lazy and the IO driver run the same cases here and in the tests below, since both must
  // give the same outcome.
  for (bool lazy : {false, true}) {
    Trace t = lazy ? runDecompress(decompressST(Format::Zlib, defaultDecompressParams), {})
                   : runDecompress(decompressIO(Format::Zlib, defaultDecompressParams), {});
    EXPECT_TRUE(t.outputs.empty());
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(t.error);
    EXPECT_EQ(*t.error, DecompressError::TruncatedInput());
  }
}

TEST(DecompressMachine, OutputBufferSizes) {
  std::string z = zlibOf(text);
  Trace t = runDecompress(decompressIO(Format::Zlib, defaultDecompressParams), {z});
  ASSERT_GT(t.outputs.size(), 2u);
  // The default first buffer is 32752 bytes, and the text is long enough to fill it.
  EXPECT_EQ(t.outputs[0], 32752);
  EXPECT_EQ(t.output, text);
  DecompressParams p = defaultDecompressParams;
  p.decompressBufferSize = 100;
  Trace small = runDecompress(decompressST(Format::Zlib, p), {z});
  // As in compression, the configured size of 100 holds for the first buffer only, and the next
  // one is back at 32752.
  EXPECT_EQ(small.outputs[0], 100);
  EXPECT_EQ(small.outputs[1], 32752);
  EXPECT_EQ(small.output, text);
}

TEST(DecompressMachine, TruncatedGivesPendingOutputThenTheError) {
  std::string z = zlibOf(text);
  // Half of the compressed data still decodes to a good part of the text. Those bytes must be
  // handed out before the error, and they must be an exact prefix of the original.
  Trace t = runDecompress(decompressIO(Format::Zlib, defaultDecompressParams),
                          {z.substr(0, z.size() / 2)});
  ASSERT_TRUE(t.error);
  EXPECT_EQ(*t.error, DecompressError::TruncatedInput());
  EXPECT_FALSE(t.output.empty());
  EXPECT_EQ(t.output, text.substr(0, t.output.size()));
}

TEST(DecompressMachine, Dictionaries) {
  CompressParams p = defaultCompressParams;
  auto dict = ByteString::fromString("stream buffer deflate window member");
  p.compressDictionary = dict;
  std::string z = zlibOf(text.substr(0, 5000), p);
  DecompressParams d = defaultDecompressParams;
  EXPECT_EQ(*runDecompress(decompressIO(Format::Zlib, d), {z}).error,
            DecompressError::DictionaryRequired());
  // A zlib stream names its dictionary by checksum in the header, so a wrong one is noticed when
  // it is set, before any data is decoded with it.
  d.decompressDictionary = ByteString::fromString("another dictionary");
  EXPECT_EQ(*runDecompress(decompressIO(Format::Zlib, d), {z}).error,
            DecompressError::DictionaryMismatch());
  d.decompressDictionary = dict;
  Trace ok = runDecompress(decompressST(Format::Zlib, d), {z});
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.output, text.substr(0, 5000));
}

// Mended: a chunk that ends right after the dictionary's hash (header 2 bytes, hash 4) no longer
// reads as truncated data; the machine asks for the rest once the dictionary is set.
TEST(DecompressMachine, DictionaryRequestAtTheEndOfAChunk) {
  CompressParams p = defaultCompressParams;
  auto dict = ByteString::fromString("stream buffer deflate window member");
  p.compressDictionary = dict;
  std::string z = zlibOf(text.substr(0, 5000), p);
  DecompressParams d = defaultDecompressParams;
  d.decompressDictionary = dict;
  for (bool lazy : {false, true}) {
    Trace t = lazy ? runDecompress(decompressST(Format::Zlib, d), {z.substr(0, 6), z.substr(6)})
                   : runDecompress(decompressIO(Format::Zlib, d), {z.substr(0, 6), z.substr(6)});
    EXPECT_FALSE(t.error);
    EXPECT_EQ(t.output, text.substr(0, 5000));
  }
  // With one byte per chunk, a chunk ends at every possible place, including right after the
  // dictionary's hash.
  EXPECT_EQ(str(codec_compression_zlib::decompressWith(d, chunked(z, 1))), text.substr(0, 5000));
}

// Kept: raw data made with a dictionary fails even when the right one is given, because zlib
// never asks a raw stream for a dictionary, and the dictionary is offered only when it asks.
TEST(DecompressMachine, RawDataWithDictionaryIsAFormatError) {
  CompressParams p = defaultCompressParams;
  // The dictionary equals the data, so the compressor can encode nearly all of it as references
  // into the dictionary. Without it, those references point to before the start of the output,
  // which zlib rejects as bad data.
  auto dict = ByteString::fromString(text.substr(0, 3000));
  p.compressDictionary = dict;
  std::string r = str(compress(Format::Raw, p, LazyByteString::fromString(text.substr(0, 3000))));
  DecompressParams d = defaultDecompressParams;
  d.decompressDictionary = dict;
  Trace t = runDecompress(decompressIO(Format::Raw, d), {r});
  ASSERT_TRUE(t.error);
  EXPECT_EQ(t.error->tag(), DecompressError::Tag::DataFormatError);
}

TEST(DecompressMachine, TrailingBytesComeBackUnread) {
  for (Format f : {Format::Zlib, Format::Raw, Format::GZipOrZlib, Format::GZip}) {
    // GZipOrZlib serves here as a decompression format that detects its input, so it is fed data
    // in the zlib format.
    Format cf = f == Format::GZipOrZlib ? Format::Zlib : f;
    std::string z = str(compress(cf, defaultCompressParams, LazyByteString::fromString("data")));
    DecompressParams d = defaultDecompressParams;
    // With further members switched off, even the gzip format stops after the first one and does
    // not look at the bytes behind it.
    d.decompressAllMembers = false;
    // The second chunk is there to catch a machine that asks for more after the data has ended:
    // only "rest" may come back, after a single request.
    Trace t = runDecompress(decompressIO(f, d), {z + "rest", "never read"});
    EXPECT_EQ(t.output, "data");
    ASSERT_TRUE(t.unconsumed);
    EXPECT_EQ(*t.unconsumed, "rest");
    EXPECT_EQ(t.requests, 1);
  }
}

TEST(DecompressMachine, GzipMembers) {
  std::string a = gz("first "), b = gz("second");
  struct Case {
    std::vector<std::string> chunks;
    std::string output, unconsumed;
  };
  // After a member the machine needs two bytes to tell whether another follows. If the current
  // chunk leaves fewer, it has to ask for more, and bytes that turn out not to be a header must
  // come back complete. So "A" left over with "BC" in the next chunk returns "ABC".
  const std::vector<Case> cases = {
      {{a + b}, "first second", ""},
      {{a + "\x1f", "\x8b" + b.substr(2)}, "first second", ""},  // magic split over two chunks
      {{a + "\x1f", std::string("\x8b"), b.substr(2)}, "first second", ""},
      {{a + "A"}, "first ", "A"},
      {{a + "A", "BC"}, "first ", "ABC"},
      {{a + "\x1f" + "x"},
       "first ",
       "\x1f"
       "x"},
      {{a + "\x1f", "yz"},
       "first ",
       "\x1f"
       "yz"},
      {{a, "\x1f"}, "first ", "\x1f"},
      {{a, "\x1f", "q"},
       "first ",
       "\x1f"
       "q"},
      {{a, "Z"}, "first ", "Z"},
  };
  for (const Case& c : cases) {
    for (bool lazy : {false, true}) {
      Trace t = lazy ? runDecompress(decompressST(Format::GZip, defaultDecompressParams), c.chunks)
                     : runDecompress(decompressIO(Format::GZip, defaultDecompressParams), c.chunks);
      EXPECT_EQ(t.output, c.output);
      EXPECT_FALSE(t.error);
      ASSERT_TRUE(t.unconsumed);
      EXPECT_EQ(*t.unconsumed, c.unconsumed);
    }
  }
  // 0x1f 0x8b and garbage is decompressed as a member.
  Trace bad =
      runDecompress(decompressIO(Format::GZip, defaultDecompressParams), {a + "\x1f\x8bgarbage!"});
  // The two magic bytes are enough to commit to a second member. The first member's output has
  // been delivered by then and stays valid, and the failure is an error, not unconsumed input.
  EXPECT_EQ(bad.output, "first ");
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->tag(), DecompressError::Tag::DataFormatError);
}

// Mended: with a buffer size of 0 or less, a member that ends with its buffer full and a next
// header split between 0x1f and 0x8b (or 0x1f alone in a chunk) made the restart hand out an
// empty chunk where it asks for input, and the drivers gave up ("checkHeaderSplit: unexpected
// result of runStreamST", or a pattern-match failure). That empty chunk means more input wanted:
// the stream decompresses, in every driver.
TEST(DecompressMachine, RestartAfterASplitMagicWithABufferWithoutRoom) {
  const std::string b = gz("second");
  // The second member without its two magic bytes, which the chunkings below supply separately.
  const std::string rest = b.substr(2);
  // An empty member, and one whose data fills a later buffer (32752 bytes) exactly.
  for (const std::string& first : {std::string(), sampleText(32752)}) {
    // With no room in the first buffer, the data goes into the next one of 32752 bytes. The longer
    // text fills exactly that, so this member too ends with no room left.
    const std::string a = gz(first);
    // The 0x1f comes at the end of the member's chunk or alone in its own, and the 0x8b comes with
    // the rest of the header or alone.
    const std::vector<std::vector<std::string>> chunkings = {
        {a + "\x1f", "\x8b" + rest},
        {a, "\x1f", "\x8b" + rest},
        {a + "\x1f", "\x8b", rest},
    };
    for (Int size : {Int{0}, Int{-5}}) {
      DecompressParams p = defaultDecompressParams;
      p.decompressBufferSize = size;
      for (std::size_t k = 0; k < chunkings.size(); ++k) {
        SCOPED_TRACE(testing::Message() << first.size() << " bytes, size " << size << ", chunking "
                                        << k);
        const std::vector<std::string>& chunks = chunkings[k];
        for (bool lazy : {false, true}) {
          Trace t = lazy ? runDecompress(decompressST(Format::GZip, p), chunks)
                         : runDecompress(decompressIO(Format::GZip, p), chunks);
          EXPECT_FALSE(t.error);
          EXPECT_EQ(t.output, first + "second");
          ASSERT_TRUE(t.unconsumed);
          EXPECT_EQ(*t.unconsumed, "");
        }
        std::vector<ByteString> pieces;
        for (const std::string& c : chunks) pieces.push_back(ByteString::fromString(c));
        // The whole-stream operation is checked as well as the two machines, as it has its own way
        // of feeding chunks.
        EXPECT_EQ(str(decompress(Format::GZip, p, LazyByteString::fromChunks(pieces))),
                  first + "second");
      }
    }
  }
}

// A byte string of n zero bytes on an anonymous mapping: untouched pages cost no memory.
ByteString zeroPages(std::size_t n) {
  // Read-only and without reserved swap space, so a mapping of over 4 GiB can be made on a machine
  // with less memory. A length of 0 would make mmap fail and end in the exception below.
  void* p = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::runtime_error("mmap");
  // The mapping is released when the last byte string that shares this owner is gone, so slices
  // may outlive the original. The cast is needed because munmap takes a pointer to non-const.
  std::shared_ptr<const platform::Word8> owner(
      static_cast<const platform::Word8*>(p),
      [n](const platform::Word8* q) { ::munmap(const_cast<platform::Word8*>(q), n); });
  return ByteString(owner, owner.get(), n);
}

TEST(LargeChunks, TheInt2cuintLimitOnAZeroMapping) {
  // The largest value of a 32-bit unsigned int, which is the type zlib uses for the length of its
  // input. One byte more gives the 4294967296 in the messages.
  constexpr std::size_t limit = 4294967295u;
  ByteString huge = zeroPages(limit + 1);
  EXPECT_THROW_TEXT(
      decompressIO(Format::Zlib, defaultDecompressParams).decompressSupplyInput()(huge)(),
      ErrorCall, U"int2cuint: cannot cast 4294967296");
  EXPECT_THROW_TEXT(compressIO(Format::Zlib, defaultCompressParams).compressSupplyInput()(huge)(),
                    ErrorCall, U"int2cuint: cannot cast 4294967296");
  // The largest chunk is accepted: zlib reads its first zero bytes and rejects the header.
  Trace t = [&] {
    auto s = decompressIO(Format::Zlib, defaultDecompressParams);
    // Driven by hand, since the helper takes its chunks as strings and would need a 4 GiB copy.
    // Two zero bytes pass the header's divisibility check, but their method field is 0 and not 8,
    // the number for deflate.
    auto r = s.decompressSupplyInput()(huge.take(static_cast<Int>(limit)))();
    Trace tr;
    // For any other state the error stays unset, and the assertion after the lambda reports it.
    if (r.tag() == DecompressStream<IOK>::Tag::DecompressStreamError)
      tr.error = r.decompressStreamError();
    return tr;
  }();
  ASSERT_TRUE(t.error);
  EXPECT_EQ(t.error->tag(), DecompressError::Tag::DataFormatError);
  // toLimitedChunks cuts it into 4294967295 bytes and 1, sharing the mapping.
  std::vector<ByteString> pieces;
  for (const ByteString& c : toLimitedChunks(LazyByteString::fromStrict(huge))) pieces.push_back(c);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), limit);
  EXPECT_EQ(pieces[1].size(), 1u);
  // Equal addresses show that the second piece is a view into the mapping and not a copy.
  EXPECT_EQ(pieces[1].data(), huge.data() + limit);
  std::vector<ByteString> whole;
  for (const ByteString& c :
       toLimitedChunks(LazyByteString::fromStrict(huge.take(static_cast<Int>(limit)))))
    whole.push_back(c);
  // A chunk of exactly the limit must stay whole, without an empty piece behind it.
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].size(), limit);
  // The lazy drivers cut before they feed: 2^32 + 1 zero bytes as raw data fail at once on the
  // first block's header, without an abort.
  EXPECT_THROW(
      decompress(Format::Raw, defaultDecompressParams, LazyByteString::fromStrict(huge)).toStrict(),
      DecompressError);
}

// Setting a dictionary: one over 4294967295 bytes (a zero mapping, never read), and the answers
// zlib gives to no well-formed call, through the result filter.
int streamEnd(int) { return Z_STREAM_END; }
int streamError(int) { return Z_STREAM_ERROR; }

// Installs a filter for the results of setting a dictionary and puts back the one that was there
// before when it goes out of scope, even if an assertion leaves the block early. It relies on the
// setter returning the previous filter, so nested uses undo in the right order.
struct DictionaryFilter {
  explicit DictionaryFilter(codec_compression_zlib_stream::detail::DictionaryResultFilter f)
      : previous(codec_compression_zlib_stream::detail::setDictionaryResultFilter(f)) {}
  ~DictionaryFilter() { codec_compression_zlib_stream::detail::setDictionaryResultFilter(previous); }
  codec_compression_zlib_stream::detail::DictionaryResultFilter previous;
};

TEST(Dictionaries, FailuresWhenSettingThem) {
  ByteString huge = zeroPages(std::size_t{4294967295u} + 1);
  // The length is checked before the dictionary is read, so the untouched pages of the mapping
  // stay untouched.
  CompressParams withHuge = defaultCompressParams;
  withHuge.compressDictionary = huge;
  EXPECT_THROW_TEXT(
      compressIO(Format::Zlib, withHuge).compressSupplyInput()(ByteString::fromString("x"))(),
      IOException,
      U"user error (Codec.Compression.Zlib: error when setting deflate dictionary, its length "
      U"does not fit into CUInt)");

  CompressParams p = defaultCompressParams;
  auto dict = ByteString::fromString("stream buffer deflate window member");
  p.compressDictionary = dict;
  // Made before any filter is installed, so this is a proper stream that asks for the dictionary.
  std::string z = zlibOf(text.substr(0, 5000), p);
  DecompressParams d = defaultDecompressParams;
  // On the way back the dictionary is set only when the stream asks for it, so real data made with
  // a dictionary is needed to get to this check.
  d.decompressDictionary = huge;
  EXPECT_THROW_TEXT(
      runDecompress(decompressIO(Format::Zlib, d), {z}), IOException,
      U"user error (Codec.Compression.Zlib: error when setting inflate dictionary, its length "
      U"does not fit into CUInt)");

  {
    DictionaryFilter filter(&streamEnd);
    EXPECT_THROW_TEXT(
        compressIO(Format::Zlib, p).compressSupplyInput()(ByteString::fromString("x"))(),
        IOException, U"user error (Codec.Compression.Zlib: error when setting deflate dictionary)");
  }
  {
    // This is not Z_DATA_ERROR, the answer zlib gives for a wrong dictionary, so the failure must
    // surface as a user error and not as DictionaryMismatch.
    DictionaryFilter filter(&streamError);
    // The right dictionary again, which leaves the filter as the only cause of the failure.
    d.decompressDictionary = dict;
    EXPECT_THROW_TEXT(runDecompress(decompressIO(Format::Zlib, d), {z}), IOException,
                      U"user error (Codec.Compression.Zlib: error when setting inflate dictionary)");
  }
  // The filter is the identity again: the same stream decompresses.
  d.decompressDictionary = dict;
  EXPECT_FALSE(runDecompress(decompressIO(Format::Zlib, d), {z}).error);
}

// ---- Whole streams ----------------------------------------------------------------------------

TEST(Decompress, EmptyInputIsTruncated) {
  // Building the lazy result reads nothing and does not throw; the error appears when it is
  // walked.
  auto r = decompress(Format::GZip, defaultDecompressParams, LazyByteString());
  EXPECT_THROW_TEXT(r.toStrict(), DecompressError,
                    U"Codec.Compression.Zlib: premature end of compressed data stream");
  // The failed step keeps its failure: a second walk sees the same error, no new stream.
  EXPECT_THROW_TEXT(r.toStrict(), DecompressError,
                    U"Codec.Compression.Zlib: premature end of compressed data stream");
}

TEST(Decompress, ReadsNoInputAfterTheChunkWhereTheDataEnded) {
  std::string z = zlibOf("payload");
  // A tail that throws as soon as it is forced. The test passes only if decompression stops at the
  // chunk holding the end of the data; the "junk" in that chunk is dropped.
  auto poison =
      LazyByteString::deferred([]() -> LazyByteString { throw std::runtime_error("read"); });
  for (Format f : {Format::Zlib, Format::GZipOrZlib}) {
    EXPECT_EQ(str(decompress(f, defaultDecompressParams,
                             LazyByteString::fromString(z + "junk") + poison)),
              "payload");
  }
}

TEST(Decompress, MembersAndFormats) {
  auto two = LazyByteString::fromString(gz("one ") + gz("two"));
  EXPECT_EQ(str(codec_compression_gzip::decompress(two)), "one two");
  DecompressParams first = defaultDecompressParams;
  first.decompressAllMembers = false;
  EXPECT_EQ(str(codec_compression_gzip::decompressWith(first, two)), "one ");
  // The detecting format stops after the first member although decompressAllMembers is on; only
  // the plain gzip format goes on to the next.
  EXPECT_EQ(str(decompress(Format::GZipOrZlib, defaultDecompressParams, two)), "one ");
  // The second member is just the magic bytes and the method, so its header breaks off after 3
  // bytes.
  auto bad = LazyByteString::fromString(gz("one ") + "\x1f\x8b\x08");
  auto result = codec_compression_gzip::decompress(bad);
  // The first member's output can be taken from the lazy result on its own, and the error waits in
  // the tail.
  auto head = result.uncons();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->first.toString(), "one ");
  EXPECT_THROW(head->second.toStrict(), DecompressError);
}

TEST(Decompress, TruncatedDeliversEverythingBeforeTheError) {
  std::string z = gz(text);
  // A gzip trailer is 8 bytes, so the cut also takes the last 2 bytes of compressed data, and the
  // test relies on no text being lost with them.
  auto r = codec_compression_gzip::decompress(chunked(z.substr(0, z.size() - 10), 777));
  std::string got;
  LazyByteString rest = r;
  // Walks chunk by chunk, as toStrict would throw without returning anything. The error comes out
  // of uncons after the last good chunk, so got holds everything delivered until then.
  try {
    while (auto u = rest.uncons()) {
      got += u->first.toString();
      rest = u->second;
    }
    // Reached only if the stream ends without the expected error.
    ADD_FAILURE();
  } catch (const DecompressError& e) {
    EXPECT_EQ(e, DecompressError::TruncatedInput());
  }
  EXPECT_EQ(got, text);  // only the trailer was cut
}

// Mended: a buffer size of 0 or less no longer puts an empty chunk into the lazy result.
TEST(Decompress, NoEmptyChunkWithAZeroBufferSize) {
  DecompressParams p = defaultDecompressParams;
  p.decompressBufferSize = 0;
  auto r = decompress(Format::GZip, p, LazyByteString::fromString(gz(text)));
  for (Int n : chunkSizes(r)) EXPECT_GT(n, 0);
  EXPECT_EQ(str(r), text);
}

TEST(Compress, FirstChunkReadsOnlyWhatItNeeds) {
  auto reads = std::make_shared<std::atomic<int>>(0);
  // An endless input: each chunk is made when forced, and its tail is another deferred string, so
  // the recursion goes one level at a time. It refers to itself by reference and must not be used
  // after this test returns.
  std::function<LazyByteString(int)> endless = [reads, &endless](int i) {
    return LazyByteString::deferred([reads, i, &endless] {
      ++*reads;
      return LazyByteString::chunk(
          ByteString::fromString(sampleText(4096, static_cast<std::uint32_t>(i))), endless(i + 1));
    });
  };
  auto z = compress(Format::GZip, defaultCompressParams, endless(0));
  // Calling compress alone reads no input; the work starts at uncons.
  EXPECT_EQ(reads->load(), 0);
  auto head = z.uncons();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->first.length(), 16368);
  EXPECT_LT(reads->load(), 40);  // ~3:1 on this text: 16368 bytes out need ~12 chunks in
}

TEST(FrontEnds, RoundTripsHeadersAndWrongFormats) {
  for (const std::string& s : {std::string(), std::string("x"), text}) {
    auto in = chunked(s, 3000);
    EXPECT_EQ(str(codec_compression_gzip::decompress(codec_compression_gzip::compress(in))), s);
    EXPECT_EQ(str(codec_compression_zlib::decompress(codec_compression_zlib::compress(in))), s);
    EXPECT_EQ(str(codec_compression_zlib_raw::decompress(codec_compression_zlib_raw::compress(in))),
              s);
  }
  std::string g = str(codec_compression_gzip::compress(LazyByteString()));
  EXPECT_EQ(g.substr(0, 2), "\x1f\x8b");
  std::string z = str(codec_compression_zlib::compress(LazyByteString()));
  // The low four bits of the first byte of a zlib stream give the method, and 8 is deflate.
  EXPECT_EQ(static_cast<unsigned char>(z[0]) & 0x0f, 8);
  // Even without a header or trailer, empty input gives some bytes, since deflate has to mark its
  // final block.
  EXPECT_FALSE(str(codec_compression_zlib_raw::compress(LazyByteString())).empty());
  EXPECT_THROW_TEXT(
      codec_compression_gzip::decompress(LazyByteString::fromString(z)).toStrict(), DecompressError,
      U"Codec.Compression.Zlib: compressed data stream format error (incorrect header check)");
  auto in = chunked(text, 999);
  // From here on this name hides the gz helper used in the other tests.
  auto gz = codec_compression_gzip::compress(in);
  EXPECT_EQ(str(codec_compression_gzip::compressWith(defaultCompressParams, in)), str(gz));
  EXPECT_EQ(str(codec_compression_gzip::decompressWith(defaultDecompressParams, gz)),
            str(codec_compression_gzip::decompress(gz)));
}

TEST(Concurrency, ThreadsRacingForTheSameResultRunEachStepOnce) {
  // Both results are lazy, so whichever thread forces a step of the decompression may also force
  // the compression beneath it.
  auto z = codec_compression_zlib::compress(chunked(text, 1000));
  auto d = codec_compression_zlib::decompress(z);
  std::vector<std::thread> ts;
  std::vector<std::string> got(4);
  // Each thread writes only its own element of a vector that is already at full size, so got needs
  // no lock. The checks run after the joins.
  for (int i = 0; i < 4; ++i) ts.emplace_back([&, i] { got[i] = str(d); });
  for (auto& t : ts) t.join();
  for (const auto& g : got) EXPECT_EQ(g, text);
}

TEST(StackDepth, ManyEmptyMembersAndSmallChunks) {
  std::string empty = gz("");
  std::string many;
  // An empty member yields no output, so the decompressor has to get past 20000 of them before it
  // can hand out its first chunk. Doing that by recursion would use up the small stack.
  for (int i = 0; i < 20000; ++i) many += empty;
  many += gz("end");
  platform::testing::onSmallStack([&] {
    EXPECT_EQ(str(codec_compression_gzip::decompress(LazyByteString::fromString(many))), "end");
    // Chunks of 7 bytes make 28572 pieces of the 200000-byte text, which tests the input side for
    // the same kind of depth.
    auto z = codec_compression_zlib::compress(chunked(text, 7));
    EXPECT_EQ(str(codec_compression_zlib::decompress(z)), text);
  });
}

}  // namespace

}  // namespace foundry::internal_test
