/*
 * Compresses and decompresses zlib, gzip and similar streams piece by piece. Two machines,
 * compressStream and decompressStream, work on the native stream and answer with a request for
 * input, a chunk of output, an end or, when decompressing, an error. The drivers, convertCompress
 * and DecompressDriver, run one machine step at a time with runStream, carry the returned State
 * into the next step and offer the steps as lazy thunks or I/O actions. The whole-stream functions
 * feed such a driver from a lazy byte string. An empty chunk supplied to a running machine marks
 * the end of the input.
 */
#include "Codec/Compression/Zlib/Internal.hpp"

#include <memory>
#include <type_traits>

#include "Codec/Compression/Zlib/ByteStringCompat.hpp"

namespace foundry {
namespace codec_compression_zlib_internal {

using platform::ByteString;
using platform::Int;
using platform::LazyByteString;
using platform::Maybe;
using platform::String;
using platform::Word8;

using codec_compression_zlib_bytestringcompat::mkBS;
using codec_compression_zlib_bytestringcompat::withBS;
using codec_compression_zlib_stream::Buffer;
using codec_compression_zlib_stream::ErrorCode;
using codec_compression_zlib_stream::Flush;
using codec_compression_zlib_stream::int2cuint;
using codec_compression_zlib_stream::mkState;
using codec_compression_zlib_stream::runStream;
using codec_compression_zlib_stream::State;
using codec_compression_zlib_stream::Status;
using codec_compression_zlib_stream::Stream;
using codec_compression_zlib_stream::StreamK;
using codec_compression_zlib_stream::Z;

// ---- Decompression errors ---------------------------------------------------------------------

void DecompressError::showsPrec(int, String& out) const {
  // The precedence is ignored, since the text is a message and not an expression that might need
  // brackets. Only the format error adds a message of its own, passed on from the stream's status.
  switch (tag_) {
    case Tag::TruncatedInput:
      out += U"Codec.Compression.Zlib: premature end of compressed data stream";
      return;
    case Tag::DictionaryRequired:
      out += U"Codec.Compression.Zlib: compressed data stream requires custom dictionary";
      return;
    case Tag::DictionaryMismatch:
      out += U"Codec.Compression.Zlib: given dictionary does not match the expected one";
      return;
    case Tag::DataFormatError:
      out += U"Codec.Compression.Zlib: compressed data stream format error (";
      out += message_;
      out += U")";
      return;
  }
}

// ---- Lazy input -------------------------------------------------------------------------------

std::optional<std::pair<ByteString, LimitedChunks>> LimitedChunks::uncons() const {
  // What is left of a cut chunk goes first; the lazy tail is forced for a new chunk only when
  // nothing is pending.
  ByteString c = pending_;
  LazyByteString rest = rest_;
  if (c.empty()) {
    auto next = rest_.uncons();
    if (!next) return std::nullopt;
    c = std::move(next->first);
    rest = std::move(next->second);
  }
  // A chunk within the limit goes out whole, a longer one in pieces, with the remainder kept as
  // pending. If the limit were 4, a chunk of 10 bytes would come out as 4, 4 and 2.
  if (c.length() <= limit)
    return std::pair{std::move(c), LimitedChunks(ByteString(), std::move(rest))};
  return std::pair{c.take(limit), LimitedChunks(c.drop(limit), std::move(rest))};
}

namespace {

// A chunk clamped into the range of a 32-bit buffer size.
Int clampSize(Int n) { return n < 0 ? 0 : n > LimitedChunks::limit ? LimitedChunks::limit : n; }

// A new output buffer of n bytes, pushed as the stream's output buffer.
void pushNewBuffer(Stream& z, Int n) {
  // n must not be negative, as the cast would turn it into a huge size; sizes taken from the
  // parameters go through clampSize first.
  Buffer buf(ByteString::allocate(static_cast<std::size_t>(n)));
  z.pushOutputBuffer(std::move(buf), 0, n);
}

// Hands the chunk to the stream as its next input without copying it. The handle shares ownership
// of the bytes, so they stay allocated after the caller drops c.
void pushChunk(Stream& z, const ByteString& c) {
  Int n = int2cuint(c.length());
  withBS(c, [&](Buffer b, Int) { z.pushInputBuffer(std::move(b), 0, n); });
}

// The output written so far, as a byte string over the output buffer's own memory. If nothing was
// written the result is the empty string.
ByteString popOutput(Stream& z) {
  auto [b, o, l] = z.popOutputBuffer();
  return mkBS(b, o, l);
}

// The step form of a tag: a memoised thunk for the lazy state thread, an action for I/O.
template <class K, class X, class F>
platform::Of<K, X> makeStep(F f) {
  if constexpr (std::is_same_v<K, LazySTK>) {
    return platform::Lazy<X>(std::move(f));
  } else {
    return platform::IO<X>(std::move(f));
  }
}

// ---- Compression machine ----------------------------------------------------------------------

using MC = CompressStream<StreamK>;
using ZC = Z<MC>;

// The size of the output buffers after the first one, whose size compressStream chooses.
constexpr Int kCompressBuffer = 16368;

// Declared ahead because the continuations built in compressDrain and compressSupply lead back
// into it.
MC compressFill(Stream& z, Int n);

// One deflate call; an answer, or nothing when the machine goes on filling with 16368 bytes.
std::optional<MC> compressDrain(Stream& z, bool last) {
  // Finish tells zlib that no input follows the bytes it already has; NoFlush lets it hold data
  // back to compress it better.
  Status st = z.deflate(last ? Flush::Finish : Flush::NoFlush);
  switch (st.tag) {
    case Status::Tag::Ok: {
      // Ok with room left means that deflate has used up its input. Nothing is handed out then, so
      // small pieces of output gather in the buffer until it is full.
      if (!z.outputBufferFull()) return std::nullopt;
      // The continuation captures nothing and gets the stream as its argument, so one static value
      // serves every stream.
      static const ZC fill([](Stream& s) { return compressFill(s, kCompressBuffer); });
      return MC::CompressOutputAvailable(popOutput(z), fill);
    }
    case Status::Tag::StreamEnd: {
      static const ZC end([](Stream&) { return MC::CompressStreamEnd(); });
      // The last bytes are popped before the stream is finalised; the end marker then follows as a
      // step of its own.
      if (z.outputBufferBytesAvailable() > 0) {
        ByteString out = popOutput(z);
        z.finalise();
        return MC::CompressOutputAvailable(std::move(out), end);
      }
      z.finalise();
      return MC::CompressStreamEnd();
    }
    case Status::Tag::Error:
      break;
  }
  // zlib asks for a dictionary only when inflating. All errors here end in fail, because the
  // compression machine has no error answer to give to the consumer.
  if (st.code.tag == ErrorCode::Tag::NeedDict) z.fail(U"NeedDict is impossible!");
  if (st.code.tag == ErrorCode::Tag::BufferError) z.fail(U"BufferError should be impossible!");
  z.fail(st.message);
}

// The answer to a request for input. An empty chunk makes deflate finish. If the output buffer
// fills before the stream has ended, the machine hands it out, gets a new buffer and asks for
// input again; the consumer then has to supply the empty chunk once more, until the end marker
// comes.
const MC::Supply& compressSupply() {
  static const MC::Supply supply([](const ByteString& c) {
    return ZC([c](Stream& z) {
      bool last = c.empty();
      if (!last) pushChunk(z, c);
      if (auto r = compressDrain(z, last)) return std::move(*r);
      return compressFill(z, kCompressBuffer);
    });
  });
  return supply;
}

// Keeps the stream supplied with room and input. A full buffer is replaced before input is asked
// for, so the deflate call in compressSupply finds the new one in place. While input is at hand,
// deflate runs until compressDrain has an answer. n counts for the first round only.
MC compressFill(Stream& z, Int n) {
  for (;;) {
    bool inEmpty = z.inputBufferEmpty();
    bool outFull = z.outputBufferFull();
    if (outFull) pushNewBuffer(z, n);
    if (inEmpty) return MC::CompressInputRequired(compressSupply());
    if (auto r = compressDrain(z, false)) return std::move(*r);
    n = kCompressBuffer;
  }
}

// ---- Decompression machine --------------------------------------------------------------------

using MD = DecompressStream<StreamK>;
using ZD = Z<MD>;

// The size of later decompression buffers. The first one gets the size from the parameters, or a
// single byte when the first chunk is empty.
constexpr Int kDecompressBuffer = 32752;

MD decompressFill(Stream& z, Int n, const Maybe<ByteString>& dict);

// The end value e, after the output still pending.
MD finish(Stream& z, MD e) {
  // An end or an error must not overtake bytes that are already decoded. If 100 bytes wait in the
  // buffer when the data turns out to be corrupt, the consumer gets those 100 first and the error
  // as the next step.
  if (z.outputBufferBytesAvailable() > 0) {
    ByteString out = popOutput(z);
    return MD::DecompressOutputAvailable(std::move(out), ZD([e](Stream&) { return e; }));
  }
  return e;
}

// Inflate calls up to an answer, or nothing when the machine goes on filling with 32752 bytes.
std::optional<MD> decompressDrain(Stream& z, const Maybe<ByteString>& dict) {
  // The loop goes round only after a dictionary has been set; every other case returns or fails.
  for (;;) {
    Status st = z.inflate(Flush::NoFlush);
    switch (st.tag) {
      case Status::Tag::Ok: {
        // Ok with room left means that inflate needs more input, so the caller goes on to
        // decompressFill.
        if (!z.outputBufferFull()) return std::nullopt;
        ByteString out = popOutput(z);
        return MD::DecompressOutputAvailable(std::move(out), ZD([dict](Stream& s) {
                                               return decompressFill(s, kDecompressBuffer, dict);
                                             }));
      }
      case Status::Tag::StreamEnd: {
        ByteString rest;
        // Input behind the end of the stream is handed back undecoded, and the driver looks there
        // for a further gzip member. Unlike in compression the stream is not finalised here,
        // because the driver may reset it for that member.
        if (!z.inputBufferEmpty()) {
          auto [b, o, l] = z.popRemainingInputBuffer();
          rest = mkBS(b, o, l);
        }
        return finish(z, MD::DecompressStreamEnd(std::move(rest)));
      }
      case Status::Tag::Error:
        break;
    }
    switch (st.code.tag) {
      case ErrorCode::Tag::NeedDict: {
        // A missing dictionary is a matter of the data, so it becomes an error value the consumer
        // can handle, after the output still pending.
        if (!dict)
          return finish(z, MD::DecompressStreamError(DecompressError::DictionaryRequired()));
        // Input can be cut into pieces at the limit, but a dictionary has to go in whole, so one
        // that is too long fails.
        if (dict->length() > LimitedChunks::limit)
          z.fail(U"error when setting inflate dictionary, its length does not fit into CUInt");
        Status set = z.inflateSetDictionary(*dict);
        // With the dictionary in place zlib goes on with the input; when the chunk ended right
        // at the dictionary's hash, it needs more first (an inflate now would answer a buffer
        // error, which would read as truncated data).
        if (set.tag == Status::Tag::Ok && z.inputBufferEmpty()) return std::nullopt;
        if (set.tag == Status::Tag::Ok) continue;
        // zlib compares the dictionary's checksum with the one in the stream and answers a data
        // error when they differ.
        if (set.tag == Status::Tag::Error && set.code.tag == ErrorCode::Tag::DataError)
          return finish(z, MD::DecompressStreamError(DecompressError::DictionaryMismatch()));
        z.fail(U"error when setting inflate dictionary");
      }
      // inflate answers a buffer error when it can make no progress. After the empty chunk there
      // is no input left, so the data stopped before the end of the stream.
      case ErrorCode::Tag::BufferError:
        return finish(z, MD::DecompressStreamError(DecompressError::TruncatedInput()));
      case ErrorCode::Tag::DataError:
        return finish(z, MD::DecompressStreamError(DecompressError::DataFormatError(st.message)));
      default:
        z.fail(st.message);
    }
  }
}

// An empty chunk pushes nothing, so inflate runs without new input and an unfinished stream ends
// in TruncatedInput. The dictionary travels with each continuation, because the stream may ask for
// it only after a later chunk.
MD::Supply decompressSupply(const Maybe<ByteString>& dict) {
  return MD::Supply([dict](const ByteString& c) {
    return ZD([c, dict](Stream& z) {
      if (!c.empty()) pushChunk(z, c);
      if (auto r = decompressDrain(z, dict)) return std::move(*r);
      return decompressFill(z, kDecompressBuffer, dict);
    });
  });
}

// The counterpart of compressFill: a full buffer is replaced first, then input is asked for if
// there is none, else inflate runs until there is an answer. The size n holds for the first round
// only.
MD decompressFill(Stream& z, Int n, const Maybe<ByteString>& dict) {
  for (;;) {
    bool inEmpty = z.inputBufferEmpty();
    bool outFull = z.outputBufferFull();
    if (outFull) pushNewBuffer(z, n);
    if (inEmpty) return MD::DecompressInputRequired(decompressSupply(dict));
    if (auto r = decompressDrain(z, dict)) return std::move(*r);
    n = kDecompressBuffer;
  }
}

// ---- Drivers ----------------------------------------------------------------------------------

template <class K>
CompressStream<K> convertCompress(MC r, State s) {
  using S = CompressStream<K>;
  // Turns one answer of the machine into the form of K. The next machine step runs only when the
  // caller runs the returned step, and it starts from the State saved here. That State holds a
  // handle to the native stream, which therefore lives as long as a step that can still use it.
  switch (r.tag()) {
    case MC::Tag::CompressInputRequired:
      return S::CompressInputRequired([next = r.compressSupplyInput(), s](const ByteString& c) {
        return makeStep<K, S>([next, s, c] {
          auto [r2, s2] = runStream(next(c), s);
          return convertCompress<K>(std::move(r2), std::move(s2));
        });
      });
    case MC::Tag::CompressOutputAvailable:
      return S::CompressOutputAvailable(r.compressOutput(),
                                        makeStep<K, S>([next = r.compressNext(), s] {
                                          auto [r2, s2] = runStream(next, s);
                                          return convertCompress<K>(std::move(r2), std::move(s2));
                                        }));
    case MC::Tag::CompressStreamEnd:
      break;
  }
  return S::CompressStreamEnd();
}

template <class K>
CompressStream<K> startCompress(Format format, const CompressParams& params) {
  using S = CompressStream<K>;
  // Nothing is set up before the first chunk arrives: the state is made and deflate initialised
  // inside the first step, so a stream that is never fed initialises nothing.
  return S::CompressInputRequired([format, params](const ByteString& c) {
    return makeStep<K, S>([format, params, c] {
      auto [r, s] = runStream(compressStream(format, params, c), mkState());
      return convertCompress<K>(std::move(r), std::move(s));
    });
  });
}

// The two bytes that open a gzip member. They are also fed to the machine in place of the
// originals when a chunk boundary came between them.
const ByteString& gzipMagic() {
  static const ByteString magic = ByteString::pack({0x1f, 0x8b});
  return magic;
}

// The decompression driver for the tag K: runs the machine's steps from the saved State, ends
// the native stream at the end or on an error (the I/O form at once, the lazy form through the
// stream's last handle) and, for GZip, goes on with a following member.
template <class K>
struct DecompressDriver {
  using S = DecompressStream<K>;
  static constexpr bool io = !std::is_same_v<K, LazySTK>;

  Format format;
  DecompressParams params;

  // u goes to the consumer as unconsumed input. No step may run on s after this, as the I/O form
  // has already ended the native stream.
  static S endWith(ByteString u, const State& s) {
    if constexpr (io) s.stream->runFinalizers();
    return S::DecompressStreamEnd(std::move(u));
  }

  // Starts the next member on the same native stream, with v beginning at its header. The last
  // argument is false because v is not empty, so the input has not ended.
  S restart(const std::shared_ptr<const DecompressDriver>& self, const ByteString& v,
            const State& s) const {
    auto [r, s2] = runStream(decompressStream(format, params, true, v), s);
    return convert(self, std::move(r), std::move(s2), false);
  }

  // 0x1f was held back, x is not empty.
  S checkHeaderSplit(const std::shared_ptr<const DecompressDriver>& self, Word8 b,
                     const ByteString& x, const State& s) const {
    // The byte held back is put in front again, so no input is lost: 1f followed by 41 42 is
    // returned as 1f 41 42. b is tested too, since convert passes on whatever single byte a member
    // left behind.
    if (b != 0x1f || x[0] != 0x8b) return endWith(ByteString::pack({b}) + x, s);
    // x is just the second magic byte, so the two magic bytes are all the input there is to start
    // with.
    if (x.size() == 1) return restart(self, gzipMagic(), s);
    auto [r, s2] = runStream(decompressStream(format, params, true, gzipMagic()), s);
    // A buffer without room (a buffer size of 0 or less, the member before having ended with its
    // buffer full) makes the header's first bytes hand out an empty chunk before the machine
    // asks for input: no output yet, more input wanted.
    while (r.tag() == MD::Tag::DecompressOutputAvailable && r.decompressOutput().empty()) {
      auto [r2, s3] = runStream(r.decompressNext(), std::move(s2));
      r = std::move(r2);
      s2 = std::move(s3);
    }
    // Two bytes are too few for a gzip header, so the machine is expected to ask for more. Any
    // other answer raises, in the I/O form as a user error and in the lazy form as an error call.
    if (r.tag() != MD::Tag::DecompressInputRequired) {
      if constexpr (io) {
        throw platform::userError(
            U"Pattern match failure in 'do' block at Codec/Compression/Zlib/Internal:880:13-51");
      } else {
        platform::error(U"checkHeaderSplit: unexpected result of runStreamST");
      }
    }
    // The first byte of x went in with gzipMagic, so only what follows is supplied. x has at least
    // two bytes here; an empty rest would be taken as the end of the input.
    auto [r3, s3] = runStream(r.decompressSupplyInput()(x.drop(1)), std::move(s2));
    return convert(self, std::move(r3), std::move(s3), false);
  }

  // A fresh chunk after a member that ended exactly at the end of its input.
  S fresh(const std::shared_ptr<const DecompressDriver>& self, const ByteString& x,
          const State& s) const {
    // Two bytes decide whether a member follows. A chunk that does not open with 1f 8b is trailing
    // data and goes back as unconsumed input, while a lone 1f is held back until the next chunk
    // decides.
    if (x.empty()) return endWith(ByteString(), s);
    if (x.size() >= 2) {
      if (x[0] == 0x1f && x[1] == 0x8b) return restart(self, x, s);
      return endWith(x, s);
    }
    if (x[0] != 0x1f) return endWith(x, s);
    return S::DecompressInputRequired([self, x, s](const ByteString& y) {
      return makeStep<K, S>([self, x, s, y] {
        // The input ended after the lone byte, so it was trailing data.
        if (y.empty()) return endWith(x, s);
        return self->checkHeaderSplit(self, 0x1f, y, s);
      });
    });
  }

  // f says whether the chunk supplied last was empty, that is, whether the input has ended. Output
  // steps take no input and pass it on unchanged. A member that starts inside the unconsumed input
  // is handled by another round of the loop, so a row of empty members in one chunk does not
  // deepen the stack.
  S convert(const std::shared_ptr<const DecompressDriver>& self, MD r, State s, bool f) const {
    for (;;) {
      switch (r.tag()) {
        case MD::Tag::DecompressInputRequired:
          return S::DecompressInputRequired(
              [self, next = r.decompressSupplyInput(), s](const ByteString& x) {
                return makeStep<K, S>([self, next, s, x] {
                  auto [r2, s2] = runStream(next(x), s);
                  return self->convert(self, std::move(r2), std::move(s2), x.empty());
                });
              });
        case MD::Tag::DecompressOutputAvailable:
          return S::DecompressOutputAvailable(
              r.decompressOutput(), makeStep<K, S>([self, next = r.decompressNext(), s, f] {
                auto [r2, s2] = runStream(next, s);
                return self->convert(self, std::move(r2), std::move(s2), f);
              }));
        // An error ends the whole stream: no further member is looked for.
        case MD::Tag::DecompressStreamError:
          if constexpr (io) s.stream->runFinalizers();
          return S::DecompressStreamError(r.decompressStreamError());
        case MD::Tag::DecompressStreamEnd:
          break;
      }
      // The member check.
      ByteString u = r.decompressUnconsumedInput();
      // No further member is looked for in other formats, when only the first is wanted, or when
      // the input has already ended.
      if (format != Format::GZip || !params.decompressAllMembers || f) return endWith(u, s);
      if (u.size() >= 2) {
        // Leftover 1f 8b 08 starts the next member right away; leftover 00 00 is trailing data and
        // is returned as it is.
        if (u[0] != 0x1f || u[1] != 0x8b) return endWith(u, s);
        auto [r2, s2] = runStream(decompressStream(format, params, true, u), std::move(s));
        r = std::move(r2);
        s = std::move(s2);
        f = false;
        continue;
      }
      // One byte cannot decide, so the next chunk is asked for; if none comes, the byte is
      // returned as unconsumed.
      if (u.size() == 1) {
        return S::DecompressInputRequired([self, u, s](const ByteString& x) {
          return makeStep<K, S>([self, u, s, x] {
            if (x.empty()) return endWith(u, s);
            return self->checkHeaderSplit(self, u[0], x, s);
          });
        });
      }
      // The member ended together with its chunk, so only the next chunk can show whether another
      // member follows.
      return S::DecompressInputRequired([self, s](const ByteString& x) {
        return makeStep<K, S>([self, s, x] { return self->fresh(self, x, s); });
      });
    }
  }
};

template <class K>
DecompressStream<K> startDecompress(Format format, const DecompressParams& params) {
  using S = DecompressStream<K>;
  // Each later step captures self, so the format and the parameters outlive this call.
  auto self = std::make_shared<const DecompressDriver<K>>(DecompressDriver<K>{format, params});
  return S::DecompressInputRequired([self](const ByteString& c) {
    return makeStep<K, S>([self, c] {
      auto [r, s] = runStream(decompressStream(self->format, self->params, false, c), mkState());
      // An empty first chunk already means the end of the input, hence the last argument.
      return self->convert(self, std::move(r), std::move(s), c.empty());
    });
  });
}

// Each output chunk before the rest of the result, which is computed when it is reached.
LazyByteString consChunk(const ByteString& c, platform::Lazy<LazyByteString> rest) {
  return LazyByteString::chunk(c, LazyByteString::deferred([rest] { return rest.force(); }));
}

}  // namespace

// ---- The machines -----------------------------------------------------------------------------

Z<CompressStream<StreamK>> compressStream(Format format, const CompressParams& params,
                                          const ByteString& chunk) {
  return ZC([format, params, chunk](Stream& z) {
    // Order matters: the stream is initialised first, and the dictionary is set before any data is
    // deflated. The parameters are captured by copy because this runs after compressStream has
    // returned.
    z.deflateInit_(format, params.compressLevel, params.compressMethod, params.compressWindowBits,
                  params.compressMemoryLevel, params.compressStrategy);
    // A dictionary given for a format that has no place for one is ignored without an error.
    if (params.compressDictionary &&
        codec_compression_zlib_stream::formatSupportsDictionary(format)) {
      const ByteString& d = *params.compressDictionary;
      if (d.length() > LimitedChunks::limit)
        z.fail(U"error when setting deflate dictionary, its length does not fit into CUInt");
      Status st = z.deflateSetDictionary(d);
      if (st.tag == Status::Tag::Error) z.fail(st.message);
      if (st.tag == Status::Tag::StreamEnd) z.fail(U"error when setting deflate dictionary");
    }
    // An empty first chunk does not finish the stream yet. compressFill provides 20 bytes of room
    // and asks for input, and an empty chunk supplied to that request makes deflate finish.
    if (chunk.empty()) return compressFill(z, 20);
    pushChunk(z, chunk);
    return compressFill(z, clampSize(params.compressBufferSize));
  });
}

Z<DecompressStream<StreamK>> decompressStream(Format format, const DecompressParams& params,
                                              bool restart, const ByteString& chunk) {
  return ZD([format, params, restart, chunk](Stream& z) {
    // After an earlier member the output buffer may still have room. The next member then goes on
    // in that buffer, and no new one is pushed before it is full.
    bool outFull = z.outputBufferFull();
    if (restart) {
      z.inflateReset();
    } else {
      z.inflateInit_(format, params.decompressWindowBits);
    }
    // With no input at all inflate can make no progress, so empty data ends in TruncatedInput and
    // not in an empty result.
    if (chunk.empty()) {
      if (outFull) pushNewBuffer(z, 1);
      if (auto r = decompressDrain(z, params.decompressDictionary)) return std::move(*r);
      return decompressFill(z, kDecompressBuffer, params.decompressDictionary);
    }
    pushChunk(z, chunk);
    // The configured size applies only to a buffer made here; later ones have 32752 bytes.
    if (outFull)
      return decompressFill(z, clampSize(params.decompressBufferSize), params.decompressDictionary);
    if (auto r = decompressDrain(z, params.decompressDictionary)) return std::move(*r);
    return decompressFill(z, kDecompressBuffer, params.decompressDictionary);
  });
}

CompressStream<LazySTK> compressST(Format format, const CompressParams& params) {
  return startCompress<LazySTK>(format, params);
}

CompressStream<platform::IOK> compressIO(Format format, const CompressParams& params) {
  return startCompress<platform::IOK>(format, params);
}

DecompressStream<LazySTK> decompressST(Format format, const DecompressParams& params) {
  return startDecompress<LazySTK>(format, params);
}

DecompressStream<platform::IOK> decompressIO(Format format, const DecompressParams& params) {
  return startDecompress<platform::IOK>(format, params);
}

// ---- Whole streams ----------------------------------------------------------------------------

LazyByteString compress(Format format, const CompressParams& params, const LazyByteString& input) {
  // Nothing is compressed until the result is first read; the loop then takes input chunks as the
  // stream asks for them.
  return LazyByteString::deferred([format, params, input]() mutable {
    return detail::compressLoop<LazyByteString>(
        &consChunk, LazyByteString(), compressST(format, params), LimitedChunks(std::move(input)));
  });
}

LazyByteString decompress(Format format, const DecompressParams& params,
                          const LazyByteString& input) {
  // Bytes left behind the compressed data are dropped. The error is thrown from inside the
  // deferred result, so the chunks before the fault can still be read.
  auto end = [](const LazyByteString&) { return LazyByteString(); };
  auto err = [](const DecompressError& e) -> LazyByteString { throw e; };
  return LazyByteString::deferred([format, params, input, end, err]() mutable {
    return detail::decompressLoop<LazyByteString>(
        &consChunk, end, err, decompressST(format, params), LimitedChunks(std::move(input)));
  });
}

}  // namespace codec_compression_zlib_internal

// ---- Display ----------------------------------------------------------------------------------

namespace czi = codec_compression_zlib_internal;

void platform::Show<czi::CompressParams>::showsPrec(int d, const czi::CompressParams& p,
                                                    String& out) {
  // Brackets are added from precedence 11 on, where the value stands as a constructor's argument.
  // The method is written as a fixed word and not read from p.
  platform::showParen(d >= 11, out, [&] {
    out += U"CompressParams {compressLevel = ";
    platform::showsPrec(0, p.compressLevel, out);
    out += U", compressMethod = Deflated, compressWindowBits = ";
    platform::showsPrec(0, p.compressWindowBits, out);
    out += U", compressMemoryLevel = ";
    platform::showsPrec(0, p.compressMemoryLevel, out);
    out += U", compressStrategy = ";
    platform::showsPrec(0, p.compressStrategy, out);
    out += U", compressBufferSize = ";
    platform::showDecimal(p.compressBufferSize, out);
    out += U", compressDictionary = ";
    platform::showsPrec(0, p.compressDictionary, out);
    out += U"}";
  });
}

void platform::Show<czi::DecompressParams>::showsPrec(int d, const czi::DecompressParams& p,
                                                      String& out) {
  // The same record layout and bracket rule as for the compression parameters; the closing brace
  // is part of the text for the last field.
  platform::showParen(d >= 11, out, [&] {
    out += U"DecompressParams {decompressWindowBits = ";
    platform::showsPrec(0, p.decompressWindowBits, out);
    out += U", decompressBufferSize = ";
    platform::showDecimal(p.decompressBufferSize, out);
    out += U", decompressDictionary = ";
    platform::showsPrec(0, p.decompressDictionary, out);
    out += U", decompressAllMembers = ";
    out += p.decompressAllMembers ? U"True}" : U"False}";
  });
}
}  // namespace foundry
