// Interoperability with gzip(1) and python3's zlib and gzip modules, both directions, and the
// output delivered before a fault against zlib.decompressobj fed one byte at a time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Codec/Compression/GZip.hpp"
#include "Codec/Compression/Zlib.hpp"
#include "Codec/Compression/Zlib/Raw.hpp"
#include "squeeze_fixture.hpp"

namespace foundry::interop_test {

namespace {

using namespace squeeze_test;
namespace fs = std::filesystem;

// Checks the compressor and decompressor against the gzip command and Python's zlib in a temporary
// directory made afresh for each test. A test writes input files there, runs a shell command or
// Python script that reads and writes files beside them, and compares bytes or printed output with
// what our side yields. The two sides share nothing but file names, so a name built in C++ must
// match the one the script builds. The fault test also replays cut and damaged streams on both
// sides and compares the output delivered and the way each ended.
class Interop : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing X characters in place, so the template has to be a writable
  // array and not a pointer to a literal.
  void SetUp() override {
    char tmpl[] = "/tmp/squeezer-interop-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before a later command opens it.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A file that does not exist reads as an empty string and raises nothing; the mistake shows up
  // in the caller's comparison.
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Runs a shell command in the temporary directory; its standard output.
  std::string run(const std::string& cmd) const {
    // The cd happens in the child shell and leaves the test process's own directory alone. Joining
    // with && makes a failed cd skip the command and give a non-zero status.
    std::string full = "cd '" + dir_.string() + "' && " + cmd;
    FILE* p = ::popen(full.c_str(), "r");
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // A failed command, such as a Python script stopped by an assert, fails the test here even
    // when the caller ignores the output. The check is non-fatal because ASSERT macros need a
    // function returning void.
    EXPECT_EQ(::pclose(p), 0) << cmd;
    return out;
  }
  // Each call overwrites script.py and runs it from the temporary directory, so scripts open the
  // test's files by bare name.
  std::string python(const std::string& script) const {
    write("script.py", script);
    return run("/usr/bin/python3 script.py");
  }

  fs::path dir_;
};

// At 300000 bytes this is about nine times deflate's largest window of 32768 bytes, so the window
// has to slide on both sides.
const std::string text = sampleText(300000, 3);

TEST_F(Interop, OurOutputReadByGzipAndPython) {
  write("text", text);
  CompressParams p = defaultCompressParams;
  write("a.gz", str(codec_compression_gzip::compress(chunked(text, 4096))));
  EXPECT_EQ(run("gzip -dc a.gz"), text);
  // Level 0 stores, 1 is the fastest and 9 the most thorough. The file name is a format letter and
  // the level, as in g0, z1 or r9, which the script below rebuilds.
  for (Int level : {0, 1, 9}) {
    p.compressLevel = CompressionLevel(level);
    std::string suffix = std::to_string(level);
    write("g" + suffix, str(codec_compression_gzip::compressWith(p, chunked(text, 1000))));
    write("z" + suffix, str(codec_compression_zlib::compressWith(p, chunked(text, 1000))));
    write("r" + suffix, str(codec_compression_zlib_raw::compressWith(p, chunked(text, 1000))));
  }
  // Python selects the format by window bits: 31 is 15 + 16 for gzip, 15 is zlib and -15 is raw
  // deflate. A mismatch stops the script before it prints ok, so the comparison fails along with
  // the exit status check.
  EXPECT_EQ(python(R"(
import zlib
text = open('text', 'rb').read()
for level in (0, 1, 9):
    for name, wbits in (('g', 31), ('z', 15), ('r', -15)):
        data = open(name + str(level), 'rb').read()
        assert zlib.decompress(data, wbits) == text, (name, level)
print('ok', end='')
)"),
            "ok");
}

TEST_F(Interop, TheirOutputReadByUs) {
  write("text", text);
  run("gzip -c text > t.gz && gzip -1 -c text > t1.gz");
  EXPECT_EQ(str(codec_compression_gzip::decompress(chunked(read("t.gz"), 333))), text);
  EXPECT_EQ(str(codec_compression_gzip::decompress(LazyByteString::fromString(read("t1.gz")))),
            text);
  // The script writes 4 levels x 5 strategies x 3 formats = 60 streams, named by the numeric value
  // of the strategy. zlib numbers those constants 0 to 4, which is why the C++ loop below can
  // count through them.
  python(R"(
import gzip, zlib
text = open('text', 'rb').read()
open('py.gz', 'wb').write(gzip.compress(text))
for level in (0, 1, 6, 9):
    for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED, zlib.Z_HUFFMAN_ONLY, zlib.Z_RLE, zlib.Z_FIXED):
        for name, wbits in (('g', 31), ('z', 15), ('r', -15)):
            c = zlib.compressobj(level, zlib.DEFLATED, wbits, 8, strategy)
            open('%s%d_%d' % (name, level, strategy), 'wb').write(c.compress(text) + c.flush())
c = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY, zdict=text[:20000])
open('dict.z', 'wb').write(c.compress(text) + c.flush())
open('dict', 'wb').write(text[:20000])
)");
  EXPECT_EQ(str(codec_compression_gzip::decompress(LazyByteString::fromString(read("py.gz")))),
            text);
  for (int level : {0, 1, 6, 9}) {
    for (int strategy = 0; strategy <= 4; ++strategy) {
      std::string suffix = std::to_string(level) + "_" + std::to_string(strategy);
      SCOPED_TRACE(suffix);
      EXPECT_EQ(str(codec_compression_gzip::decompress(chunked(read("g" + suffix), 1024))), text);
      EXPECT_EQ(str(codec_compression_zlib::decompress(chunked(read("z" + suffix), 1024))), text);
      EXPECT_EQ(str(codec_compression_zlib_raw::decompress(chunked(read("r" + suffix), 1024))),
                text);
    }
  }
  // dict.z was made with the first 20000 bytes of the text as preset dictionary, so decoding needs
  // the same bytes supplied through the parameters.
  DecompressParams d = defaultDecompressParams;
  d.decompressDictionary = ByteString::fromString(read("dict"));
  EXPECT_EQ(
      str(codec_compression_zlib::decompressWith(d, LazyByteString::fromString(read("dict.z")))),
      text);
  // The result is lazy, so toStrict is needed to force the decoding that meets the missing
  // dictionary and throws.
  EXPECT_THROW(
      codec_compression_zlib::decompress(LazyByteString::fromString(read("dict.z"))).toStrict(),
      DecompressError);
}

// The parameters reach zlib as given: our bytes are those of Python's zlib.compressobj with the
// same level, method, window bits, memory level and strategy, fed the same chunks and finished,
// with no flush in between, in every format. (The stored blocks of level 0 end where the input
// chunks do and where the output buffer is full, so both are given the same chunks, and buffers
// that do not fill.)
TEST_F(Interop, CompressedBytesEqualCompressobjForEveryParameter) {
  // Three kinds of data give the strategies something to differ on: 40000 bytes of words, 20000 of
  // a computed pattern with values 0 to 63, and a run of 5000 equal bytes. The total of 65000
  // exceeds the largest window, and the biggest square, 19999 * 19999, still fits an int.
  std::string data = sampleText(40000, 9);
  for (int i = 0; i < 20000; ++i) data += static_cast<char>((i * i / 7 + i % 13) & 0x3f);
  data += std::string(5000, 'r');
  write("text", data);
  python(R"(
import zlib
text = open('text', 'rb').read()
for fmt in 'gzr':
    for level in (0, 1, 5, 9):
        for wbits in (9, 12, 15):
            for mem in (1, 8, 9):
                for strategy in range(5):
                    w = {'g': wbits + 16, 'z': wbits, 'r': -wbits}[fmt]
                    c = zlib.compressobj(level, zlib.DEFLATED, w, mem, strategy)
                    name = '%s%d_%d_%d_%d' % (fmt, level, wbits, mem, strategy)
                    pieces = [c.compress(text[i:i + 7000]) for i in range(0, len(text), 7000)]
                    open(name, 'wb').write(b''.join(pieces) + c.flush())
)");
  const std::pair<char, Format> formats[] = {
      {'g', Format::GZip}, {'z', Format::Zlib}, {'r', Format::Raw}};
  namespace zs = codec_compression_zlib_stream;
  // Indexed by the strategy number that Python's range(5) passes to zlib, so the order here must
  // stay that of zlib's constants 0 to 4.
  const CompressionStrategy strategies[] = {zs::defaultStrategy, zs::filteredStrategy,
                                            zs::huffmanOnlyStrategy, zs::rleStrategy,
                                            zs::fixedStrategy};
  int compared = 0;
  for (auto [letter, format] : formats) {
    for (Int level : {0, 1, 5, 9}) {
      for (Int wbits : {9, 12, 15}) {
        for (Int mem : {1, 8, 9}) {
          for (int strategy = 0; strategy < 5; ++strategy) {
            // Adding a char to a std::string concatenates, so this gives names like g5_12_8_3, the
            // same as the script's format string.
            std::string name = letter + std::to_string(level) + "_" + std::to_string(wbits) + "_" +
                               std::to_string(mem) + "_" + std::to_string(strategy);
            SCOPED_TRACE(name);
            CompressParams p = defaultCompressParams;
            p.compressLevel = CompressionLevel(level);
            p.compressMethod = zs::deflateMethod;
            p.compressWindowBits = WindowBits(wbits);
            p.compressMemoryLevel = MemoryLevel(mem);
            p.compressStrategy = strategies[strategy];
            // 1048576 bytes of buffer against 65000 of input: even stored output fits in one
            // buffer, so no block is ended early by lack of room.
            p.compressBufferSize = 1 << 20;
            std::string ours = str(compress(format, p, chunked(data, 7000)));
            std::string theirs = read(name);
            // Comparing inside EXPECT_TRUE keeps two binary strings out of the failure message,
            // which reports their sizes instead.
            EXPECT_TRUE(ours == theirs) << ours.size() << " bytes against " << theirs.size();
            ++compared;
          }
        }
      }
    }
  }
  // 3 formats x 4 levels x 3 window sizes x 3 memory levels x 5 strategies = 540, which guards
  // against a loop that silently covers less.
  EXPECT_EQ(compared, 540);
}

TEST_F(Interop, MultiMemberFilesAndTrailingBytes) {
  write("a", "first file\n");
  write("b", text);
  run("gzip -c a > a.gz && gzip -c b > b.gz && cat a.gz b.gz > ab.gz && cat a.gz > at.gz && "
      "printf 'trailing bytes' >> at.gz");
  // The first member is shorter than 100 bytes, so the first chunk holds its end together with the
  // start of the second. Decoding has to carry on from the unused rest of that chunk.
  EXPECT_EQ(str(codec_compression_gzip::decompress(chunked(read("ab.gz"), 100))),
            "first file\n" + text);
  EXPECT_EQ(str(codec_compression_gzip::decompress(LazyByteString::fromString(read("at.gz")))),
            "first file\n");
  // And gzip reads our members one after the other too.
  write("ours.gz", gz("one ") + gz("two"));
  EXPECT_EQ(run("gzip -dc ours.gz"), "one two");
}

// Members made by gzip(1), the first ending with a full output buffer (buffer size 0: empty, or
// exactly one later buffer of 32752 bytes), cut between the next member's magic bytes or with
// 0x1f alone in a chunk: what gzip -dc and Python's gzip module read.
TEST_F(Interop, SplitMagicWithABufferWithoutRoomReadsAsGzipDoes) {
  write("empty", "");
  write("full", sampleText(32752, 5));
  write("b", "second member\n");
  run("gzip -n -c empty > e.gz && gzip -n -c full > f.gz && gzip -n -c b > b.gz && "
      "cat e.gz b.gz > eb.gz && cat f.gz b.gz > fb.gz");
  for (const char* name : {"eb", "fb"}) {
    std::string file = std::string(name) + ".gz";
    std::string data = read(file);
    std::string want = run("gzip -dc " + file);
    EXPECT_EQ(python("import gzip, sys\nsys.stdout.buffer.write(gzip.decompress(open('" + file +
                     "', 'rb').read()))\n"),
              want);
    // The first letter of the name picks e.gz or f.gz, the member placed first in the joined file;
    // its size is therefore the offset of the second member. The assertion after it confirms that
    // the magic bytes sit there before the cuts rely on it.
    std::size_t at = read(std::string(1, name[0]) + ".gz").size();  // where the second begins
    ASSERT_EQ(data.substr(at, 2), "\x1f\x8b");
    // The first chunking ends a chunk with 0x1f and starts the next with 0x8b; the second puts
    // 0x1f in a chunk of its own.
    const std::vector<std::vector<std::string>> chunkings = {
        {data.substr(0, at + 1), data.substr(at + 1)},
        {data.substr(0, at), data.substr(at, 1), data.substr(at + 1)},
    };
    for (Int size : {Int{0}, Int{-1}}) {
      DecompressParams p = defaultDecompressParams;
      p.decompressBufferSize = size;
      for (const auto& chunks : chunkings) {
        SCOPED_TRACE(testing::Message() << file << ", size " << size << ", " << chunks.size()
                                        << " chunks");
        std::vector<ByteString> pieces;
        for (const std::string& c : chunks) pieces.push_back(ByteString::fromString(c));
        LazyByteString input = LazyByteString::fromChunks(pieces);
        EXPECT_EQ(str(codec_compression_gzip::decompressWith(p, input)), want);
        // The incremental interface gets the same chunks as the lazy one, and runDecompress
        // answers further requests with empty chunks to mark the end of input.
        Trace t = runDecompress(decompressIO(Format::GZip, p), chunks);
        EXPECT_FALSE(t.error);
        EXPECT_EQ(t.output, want);
      }
    }
  }
}

// What our decompression delivers before it fails, and how it fails.
struct Outcome {
  std::string output;
  std::string status;  // "end", "truncated", "error"
};

Outcome ours(Format f, const std::string& data) {
  Outcome o;
  DecompressParams p = defaultDecompressParams;
  // A decompressobj stops at the end of its first stream, so ours must not go looking for another
  // member.
  p.decompressAllMembers = false;
  LazyByteString rest = decompress(f, p, LazyByteString::fromString(data));
  try {
    // Output is collected chunk by chunk because uncons throws on reaching the fault; what was
    // appended before that stays in the outcome, where toStrict would have lost it.
    while (auto u = rest.uncons()) {
      o.output += u->first.toString();
      rest = u->second;
    }
    o.status = "end";
  } catch (const DecompressError& e) {
    // Every tag other than truncated input counts as an error, matching Python, where zlib.error
    // covers them without distinction.
    o.status = e.tag() == DecompressError::Tag::TruncatedInput ? "truncated" : "error";
  }
  return o;
}

TEST_F(Interop, FaultsDeliverWhatZlibCouldProduce) {
  std::string small = sampleText(3000, 11);
  struct Source {
    Format format;
    int wbits;
    std::string data;
  };
  std::vector<Source> sources = {
      {Format::GZip, 31, gz(small)},
      {Format::Zlib, 15, str(codec_compression_zlib::compress(LazyByteString::fromString(small)))},
  };
  std::vector<std::pair<Format, std::string>> cases;
  std::string list;
  for (const Source& s : sources) {
    // The cut stops short of the full size, so each of these inputs lacks at least its last byte.
    // Cut 0 is the empty input, for which the script's loop never runs and the status is
    // truncated.
    for (std::size_t cut = 0; cut < s.data.size(); ++cut) {
      cases.emplace_back(s.format, s.data.substr(0, cut));
      list += std::to_string(s.wbits) + "\n";
    }
    for (std::size_t at = 0; at < s.data.size(); at += 3) {
      std::string bad = s.data;
      // One bit is flipped in every third byte, its position following the offset: at 9 the mask
      // is 1 << 1. Damage need not mean an error: offset 6 of a gzip stream lies in the header's
      // time field, so decoding still reaches its end.
      bad[at] = static_cast<char>(bad[at] ^ (1 << (at % 8)));
      cases.emplace_back(s.format, bad);
      list += std::to_string(s.wbits) + "\n";
    }
  }
  // The index ties everything together: caseN, line N of list, outN and line N of the report all
  // belong to cases[N], so list must grow in step with cases.
  for (std::size_t i = 0; i < cases.size(); ++i) write("case" + std::to_string(i), cases[i].second);
  write("list", list);
  std::string report = python(R"(
import zlib
wbits = [int(x) for x in open('list').read().split()]
lines = []
for i, w in enumerate(wbits):
    data = open('case%d' % i, 'rb').read()
    d = zlib.decompressobj(w)
    out = []
    status = None
    for k in range(len(data)):
        try:
            out.append(d.decompress(data[k:k + 1]))
        except zlib.error:
            status = 'error'
            break
        if d.eof:
            status = 'end'
            break
    if status is None:
        status = 'truncated'
    open('out%d' % i, 'wb').write(b''.join(out))
    lines.append(status)
print('\n'.join(lines))
)");
  std::istringstream statuses(report);
  // The status is fresh in each round, so a report with too few lines leaves it empty and fails
  // the comparison.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string status;
    statuses >> status;
    SCOPED_TRACE("case " + std::to_string(i));
    Outcome o = ours(cases[i].first, cases[i].second);
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(o.output, read("out" + std::to_string(i)));
  }
}

}  // namespace

}  // namespace foundry::interop_test
