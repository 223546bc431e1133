// The wire forms of type constructors, kinds, runtime representations and type representations.
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::typerep_test {

namespace {

using cls::dec;
using cls::enc;
using fixture::bytes;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::KindRep;
using platform::RuntimeRep;
using platform::SomeTypeRep;
using platform::String;
using platform::TyCon;

// Calls putTypeRep directly instead of going through enc, which lets TypeReps.WriteAndReadBack
// compare the two routes.
ByteString typeRepBytes(const SomeTypeRep& r) {
  return data_binary_put::runPut(data_binary_class::putTypeRep(r)).toStrict();
}

// The kind of ordinary lifted types. It encodes as 04 03, the pair of bytes that recurs in the
// expected outputs below.
KindRep typeKind() { return platform::KindRepTYPE(RuntimeRep::BoxedRep(platform::Levity::Lifted)); }

TEST(RuntimeReps, Tags) {
  using T = RuntimeRep::Tag;
  // Levity has no byte of its own: lifted and unlifted boxed forms get separate tags, 03 and 04.
  EXPECT_EQ(hex(enc(RuntimeRep::BoxedRep(platform::Levity::Lifted))), "03");
  EXPECT_EQ(hex(enc(RuntimeRep::BoxedRep(platform::Levity::Unlifted))), "04");
  EXPECT_EQ(hex(enc(RuntimeRep(T::IntRep))), "05");
  EXPECT_EQ(hex(enc(RuntimeRep(T::Int8Rep))), "0C");
  EXPECT_EQ(hex(enc(RuntimeRep(T::Word32Rep))), "11");
  // A tuple is tag 01, an eight-byte big-endian count, then its elements: here count 2, IntRep as
  // 05 and DoubleRep as 0B. A sum has the same layout under tag 02, and an empty one still writes
  // its zero count.
  EXPECT_EQ(hex(enc(RuntimeRep::TupleRep({RuntimeRep(T::IntRep), RuntimeRep(T::DoubleRep)}))),
            "01 00 00 00 00 00 00 00 02 05 0B");
  EXPECT_EQ(hex(enc(RuntimeRep::SumRep({}))), "02 00 00 00 00 00 00 00 00");
  EXPECT_EQ(hex(enc(RuntimeRep::VecRep(platform::VecCount::Vec8, platform::VecElem::DoubleElemRep))),
            "00 02 09");
  for (int t = 0; t <= 16; ++t) {
    // Leaves enumerators 4 to 16, each built from its tag alone and compared by tag after the
    // trip.
    if (t <= 3) continue;
    RuntimeRep r(static_cast<T>(t));
    auto back = dec<RuntimeRep>(enc(r));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.value->tag(), r.tag());
  }
  // 0x12 is one past 0x11, the byte for Word32Rep. The offset is 1 because the tag has been
  // consumed by the time it is rejected.
  auto bad = dec<RuntimeRep>(bytes({0x12}));
  EXPECT_EQ(cls::utf8(bad.message), "Corvexi.Kiln.Binary.putRuntimeRep: invalid tag");
  EXPECT_EQ(bad.offset, 1);
}

TEST(KindReps, Forms) {
  EXPECT_EQ(hex(enc(platform::KindRepVar(5))), "01 00 00 00 00 00 00 00 05");
  EXPECT_EQ(hex(enc(typeKind())), "04 03");
  // Tag 03, then the argument kind and the result kind in that order, each 04 03 here.
  EXPECT_EQ(hex(enc(platform::KindRepFun(typeKind(), typeKind()))), "03 04 03 04 03");
  // Tag 05, sort byte 00 for a symbol, an eight-byte length of 2, then the characters 61 62.
  ByteString lit = bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x61, 0x62});
  EXPECT_EQ(enc(platform::KindRepTypeLitS(platform::TypeLitSort::TypeLitSymbol, "ab")), lit);
  EXPECT_EQ(enc(platform::KindRepTypeLitD(platform::TypeLitSort::TypeLitSymbol, U"ab")), lit);
  // The S and D literal forms share one encoding, so the bytes cannot tell which was written; the
  // reader settles on D. A KindRepTypeLitS therefore does not come back with its own tag.
  EXPECT_EQ(dec<KindRep>(lit).value->tag(), KindRep::Tag::KindRepTypeLitD);
  EXPECT_EQ(cls::utf8(dec<KindRep>(bytes({6})).message), "Corvexi.Kiln.Binary.putKindRep: invalid tag");
  EXPECT_EQ(cls::utf8(dec<platform::TypeLitSort>(bytes({3})).message),
            "Corvexi.Kiln.Binary.putTypeLitSort: invalid tag");
  // Tag 01 needs eight bytes after it and finds two, so the failure is about length, not the tag.
  EXPECT_EQ(cls::utf8(dec<KindRep>(bytes({1, 0, 0})).message), "not enough bytes");
  EXPECT_TRUE(dec<platform::VecCount>(bytes({2})).ok);
  EXPECT_EQ(cls::utf8(dec<platform::VecCount>(bytes({6})).message),
            "toEnum{VecCount}: tag (6) is outside of enumeration's range (0,5)");
}

// An enumeration byte out of range is the decoder's failure, with the platform's text, never an
// exception out of `decodeOrFail`: its offset is where the value ends (a vector shape: after both
// of its bytes, the count checked first).
TEST(RuntimeReps, VectorEnumerationsOutOfRangeFailAfterTheValue) {
  const std::string count6 = "toEnum{VecCount}: tag (6) is outside of enumeration's range (0,5)";
  const std::string count7 = "toEnum{VecCount}: tag (7) is outside of enumeration's range (0,5)";
  const std::string elem10 = "toEnum{VecElem}: tag (10) is outside of enumeration's range (0,9)";
  const std::string elem255 = "toEnum{VecElem}: tag (255) is outside of enumeration's range (0,9)";
  enum class Form { Count, Elem, Runtime, Kind };
  // The offset counts every byte consumed, including those before a nested shape. In the tuple
  // case that is 1 for the tag, 8 for the count, 1 for the IntRep element and 3 for the vector
  // shape, giving 13; the last byte stays unread. With {0, 7} the missing element byte is
  // reported, not the bad count.
  struct Case {
    Form form;
    ByteString b;
    std::string message;
    platform::Int64 offset;
  } cases[] = {
      {Form::Count, bytes({6}), count6, 1},
      {Form::Count, bytes({6, 1}), count6, 1},
      {Form::Elem, bytes({10}), elem10, 1},
      {Form::Runtime, bytes({0, 6, 2}), count6, 3},
      {Form::Runtime, bytes({0, 2, 0xFF}), elem255, 3},
      {Form::Runtime, bytes({0, 7, 10, 5}), count7, 3},
      {Form::Runtime, bytes({0, 7}), "not enough bytes", 2},  // the shape is not complete
      {Form::Runtime, bytes({1, 0, 0, 0, 0, 0, 0, 0, 2, 5, 0, 6, 0}), count6, 13},
      {Form::Kind, bytes({4, 0, 1, 10}), elem10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.b));
    // Message and offset must come out the same for both values of n.
    for (std::size_t n : {0, 1}) {
      SCOPED_TRACE(n);
      // BoxedOutcome is a single result type for all four decoders, so one set of checks serves
      // every form.
      cls::BoxedOutcome o = c.form == Form::Count   ? cls::decAny<platform::VecCount>(c.b, n)
                            : c.form == Form::Elem    ? cls::decAny<platform::VecElem>(c.b, n)
                            : c.form == Form::Runtime ? cls::decAny<RuntimeRep>(c.b, n)
                                                      : cls::decAny<KindRep>(c.b, n);
      EXPECT_FALSE(o.ok);
      EXPECT_EQ(cls::utf8(o.message), c.message);
      EXPECT_EQ(o.offset, c.offset);
    }
  }
  // Repeats one case through decodeOrFail itself, where the message is the third part of the Left
  // result.
  auto viaCall = data_binary::decodeOrFail<RuntimeRep>(
      platform::LazyByteString::fromStrict(bytes({0, 6, 2})));
  ASSERT_TRUE(viaCall.isLeft());
  EXPECT_EQ(cls::utf8(std::get<2>(viaCall.fromLeft())), count6);
}

TEST(TyCons, FiveFields) {
  TyCon t = platform::mkTyCon(U"p", U"M", U"T", 0, typeKind());
  // Three strings, each an eight-byte length and its characters, then the integer 0 in eight
  // bytes, then the kind 04 03: 3 * 9 + 8 + 2 = 37 bytes.
  ByteString b = enc(t);
  EXPECT_EQ(hex(b),
            "00 00 00 00 00 00 00 01 70 00 00 00 00 00 00 00 01 4D 00 00 00 00 00 00 00 01 54 00 00 "
            "00 00 00 00 00 00 04 03");
  auto back = dec<TyCon>(b);
  ASSERT_TRUE(back.ok);
  EXPECT_TRUE(*back.value == t);
  EXPECT_EQ(platform::tyConName(*back.value), U"T");
}

TEST(TypeReps, WriteAndReadBack) {
  // The kind Type has a one-byte form of its own and is not spelled out as a constructor.
  EXPECT_EQ(hex(typeRepBytes(platform::ordinaryTypeKind())), "00");
  std::vector<SomeTypeRep> reps{
      platform::typeRep<Int>(), platform::typeRep<std::optional<Int>>(),
      platform::typeRep<std::vector<String>>(), platform::typeRep<std::pair<bool, platform::Char>>(),
      platform::mkTrFun(platform::typeRep<Int>(), platform::typeRep<bool>())};
  for (const SomeTypeRep& r : reps) {
    SCOPED_TRACE(cls::utf8(platform::show(r)));
    ByteString b = typeRepBytes(r);
    for (std::size_t n : {0, 1, 7}) {
      auto back = dec<SomeTypeRep>(b, n);
      ASSERT_TRUE(back.ok) << cls::utf8(back.message);
      // Compared with sameTypeRep, since the value read back is a newly decoded representation.
      EXPECT_TRUE(platform::sameTypeRep(*back.value, r));
    }
  }
  EXPECT_EQ(enc(platform::typeRep<Int>()), typeRepBytes(platform::typeRep<Int>()));
  // A list is its element count written as an Int, then the elements with no separators.
  EXPECT_EQ(enc(std::vector<SomeTypeRep>{reps[0], reps[1]}),
            enc(Int{2}) + typeRepBytes(reps[0]) + typeRepBytes(reps[1]));
}

TEST(TypeReps, FailureMessages) {
  // Tags 0, 1 and 2 stand for Type, a constructor and an application, as the inputs in these tests
  // show; 3 is the first invalid one.
  auto tag3 = dec<SomeTypeRep>(bytes({3}));
  EXPECT_EQ(cls::utf8(tag3.message), "Corvexi.Kiln.Binary.getSomeTypeRep: Invalid SomeTypeRep\n");
  EXPECT_EQ(tag3.offset, 1);
  ByteString i = typeRepBytes(platform::typeRep<Int>());
  // Tag 2 is followed by the function, then its argument, so these bytes apply Int to Int.
  auto nonArrow = dec<SomeTypeRep>(bytes({2}) + i + i);
  EXPECT_EQ(cls::utf8(nonArrow.message),
            "Corvexi.Kiln.Binary.getSomeTypeRep: Applied non-arrow type\n    Applied type: Int\n"
            "    To argument:  Int\n");
  // The kind check runs only after both operands are read, so the offset covers the tag and two
  // encodings of Int.
  EXPECT_EQ(nonArrow.offset, static_cast<platform::Int64>(1 + 2 * i.length()));
  EXPECT_TRUE(cls::utf8(dec<SomeTypeRep>(bytes({2, 0}) + i).message).find("Applied non-arrow type") !=
              std::string::npos);
  // Maybe applied to Either: the argument's kind is an arrow, not Type. The function and the
  // argument display differently, so each line shows which one it names.
  SomeTypeRep maybe = platform::mkTrCon(platform::tyCon<std::optional>());
  SomeTypeRep either = platform::mkTrCon(platform::tyCon<platform::Either>());
  ByteString applied = bytes({2}) + typeRepBytes(maybe) + typeRepBytes(either);
  auto mismatch = dec<SomeTypeRep>(applied);
  EXPECT_EQ(cls::utf8(mismatch.message),
            "Corvexi.Kiln.Binary.getSomeTypeRep: Kind mismatch\n"
            "    Found argument of kind:      Type -> Type -> Type\n"
            "    Where the constructor:       Maybe\n"
            "    Expects an argument of kind: Type\n");
  EXPECT_EQ(mismatch.offset, static_cast<platform::Int64>(applied.length()));
  // The bytes hold a valid representation of Bool, so decoding gets as far as comparing it with
  // the requested Int.
  auto wrongType = dec<platform::TypeRep<Int>>(typeRepBytes(platform::typeRep<bool>()));
  EXPECT_EQ(cls::utf8(wrongType.message),
            "Corvexi.Kiln.Binary: Type mismatch\n    Deserialized type: Bool\n    Expected type:     Int\n");
  EXPECT_TRUE(dec<platform::TypeRep<Int>>(i).ok);
}

TEST(TypeReps, UncomputableKindFailsItsCheck) {
  // A constructor whose kind names kind argument 5, read without any: its kind cannot be made.
  TyCon odd = platform::mkTyCon(U"p", U"M", U"Odd", 0, platform::KindRepVar(5));
  // Tag 1, the constructor, then an eight-byte count of kind arguments, here zero.
  ByteString con = bytes({1}) + enc(odd) + cls::nul(8);
  auto r = dec<SomeTypeRep>(bytes({2}) + con + typeRepBytes(platform::typeRep<Int>()));
  EXPECT_FALSE(r.ok);
  // The kind that cannot be made is reported as an ordinary decode failure, in the same words as a
  // function whose kind is no arrow.
  EXPECT_NE(cls::utf8(r.message).find("Applied non-arrow type"), std::string::npos);
  // Eight FF bytes are -1 as a signed count, which is refused with its own message.
  auto neg = dec<SomeTypeRep>(bytes({1}) + enc(odd) + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(cls::utf8(neg.message), "negative element count");
}

TEST(KindReps, MillionDeepOnASmallStack) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build runs at a tenth of the depth.
  const int depth = 100000;
#else
  const int depth = 1000000;
#endif
  platform::testing::onSmallStack([depth] {
    // KindRepFun nested in its argument: 03 ... 03, the innermost 04 03, then each result 04 03.
    std::vector<platform::Word8> v(depth, 3);
    // The bound is <= because depth + 1 pairs are needed: one for the innermost argument and one
    // result for each of the depth arrows. With depth 1 this gives 03 04 03 04 03, the same bytes
    // as in KindReps.Forms.
    for (int i = 0; i <= depth; ++i) {
      v.push_back(4);
      v.push_back(3);
    }
    ByteString b = ByteString::pack(v);
    // Decoding, encoding and the destruction of k all happen inside the lambda, so none of them
    // may use a stack frame per level. Making any one of them plainly recursive would exhaust the
    // small stack.
    auto k = data_binary::decode<KindRep>(platform::LazyByteString::fromStrict(b));
    EXPECT_EQ(k.tag(), KindRep::Tag::KindRepFun);
    EXPECT_EQ(data_binary::encode(k).toStrict(), b);
  });
}

}  // namespace

}  // namespace foundry::typerep_test
