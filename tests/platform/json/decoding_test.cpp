/*
 * Checks how JSON text becomes typed values and which error comes out when it cannot. A test
 * parses text into a Document, hands its root Value to a decoder, often through an ObjectReader,
 * and compares the result or the kind, path and wording of the DecodingError. Most literals are
 * wrapped as the member "v" of an object, which is why expected paths begin with v. The cases
 * build up from single values to objects, arrays, maps, enums and nested paths, and end with what
 * the parser itself refuses.
 */
#include "platform/json/decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace vf::json {
namespace {

using Kind = DecodingError::Kind;

// Decodes `{"v": <literal>}`'s member with the decoder and gives the error it throws.
template <class F>
std::optional<DecodingError> errorOf(const std::string& json, F&& decode) {
  // Parsing stays outside the try, so a malformed test literal escapes as an exception and is not
  // mistaken for the decoder's error.
  const Document document(json);
  const Value root = document.root();
  try {
    decode(root);
  } catch (const DecodingError& error) {
    return error;
  }
  return std::nullopt;
}

// The literal is pasted in as it stands and must be valid JSON, with a string bringing its own
// quotes. The result is returned by value, since the document ends with this call. Errors pass
// through to the caller.
template <class F>
auto decodeMember(const std::string& literal, F&& decode) {
  const Document document("{\"v\":" + literal + "}");
  const Value root = document.root();
  const ObjectReader object(root);
  return object.required("v", decode);
}

// Wraps the literal just as decodeMember does but answers the error; an empty optional means that
// decoding succeeded.
template <class F>
std::optional<DecodingError> memberError(const std::string& literal, F&& decode) {
  return errorOf("{\"v\":" + literal + "}", [&](const Value& root) {
    const ObjectReader object(root);
    object.required("v", decode);
  });
}

TEST(JsonPrimitives, AcceptTheirOwnJsonTypeOnly) {
  EXPECT_EQ(decodeMember("3", decodeNumber), 3.0);
  EXPECT_EQ(decodeMember("-2.5e1", decodeNumber), -25.0);
  // This integer, 2^64 - 1, has no exact double. Both sides round to 2^64, so the comparison is
  // between equal doubles.
  EXPECT_EQ(decodeMember("18446744073709551615", decodeNumber), 18446744073709551615.0);
  // The escape in the JSON text comes back as the two UTF-8 bytes of é.
  EXPECT_EQ(decodeMember("\"a\\u00e9\"", decodeString), "a\xC3\xA9");
  EXPECT_EQ(decodeMember("true", decodeBool), true);
  EXPECT_EQ(decodeMember("false", decodeBool), false);

  struct Case {
    const char* literal;
    // std::function<void> drops the result, which lets decoders with different return types share
    // one table.
    std::function<void(const Value&)> decode;
    Kind kind;
    const char* expected;
  };
  const Case cases[] = {
      {"\"3\"", decodeNumber, Kind::typeMismatch, "number"},  // no coercion from text
      {"true", decodeNumber, Kind::typeMismatch, "number"},
      {"null", decodeNumber, Kind::valueNotFound, "number"},
      {"3", decodeString, Kind::typeMismatch, "string"},
      {"null", decodeString, Kind::valueNotFound, "string"},
      {"0", decodeBool, Kind::typeMismatch, "boolean"},  // 0 and 1 are not booleans
      {"1", decodeBool, Kind::typeMismatch, "boolean"},
      {"\"true\"", decodeBool, Kind::typeMismatch, "boolean"},
      {"[]", decodeString, Kind::typeMismatch, "string"},
      {"{}", decodeInteger, Kind::typeMismatch, "integer"},
  };
  for (const auto& c : cases) {
    const auto error = memberError(c.literal, c.decode);
    // An assertion, not an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(error) << c.literal;
    EXPECT_EQ(error->kind(), c.kind) << c.literal;
    EXPECT_EQ(error->expectedType(), c.expected) << c.literal;
    EXPECT_EQ(error->pathText(), "v") << c.literal;
  }
}

TEST(JsonPrimitives, IntegersAreExact) {
  EXPECT_EQ(decodeMember("12", decodeInteger), 12);
  // Both ends of the range are tried, since a detour through double would lose the low digits of
  // INT64_MAX.
  EXPECT_EQ(decodeMember("-9223372036854775808", decodeInteger), INT64_MIN);
  EXPECT_EQ(decodeMember("9223372036854775807", decodeInteger), INT64_MAX);
  EXPECT_EQ(decodeMember("3.0", decodeInteger), 3);  // an integral double is accepted
  EXPECT_EQ(decodeMember("3e0", decodeInteger), 3);
  EXPECT_EQ(decodeMember("-0.0", decodeInteger), 0);
  // -2^63 is exactly representable as a double and is still in range. Its positive twin, 2^63, is
  // one more than INT64_MAX and is among the refusals below.
  EXPECT_EQ(decodeMember("-9.223372036854775808e18", decodeInteger), INT64_MIN);

  // These are all well-formed numbers, so the kind is dataCorrupted and not typeMismatch: the type
  // is right, and only the value does not fit.
  for (const char* literal : {"1.5", "12.5", "-0.25", "9223372036854775808", "18446744073709551615",
                              "9.223372036854775808e18", "1e300"}) {
    const auto error = memberError(literal, decodeInteger);
    ASSERT_TRUE(error) << literal;
    EXPECT_EQ(error->kind(), Kind::dataCorrupted) << literal;
    EXPECT_NE(error->debugDescription().find("does not fit in a 64-bit integer"), std::string::npos)
        << error->description();
  }
  EXPECT_EQ(memberError("12.5", decodeInteger)->description(),
            "dataCorrupted at v: Parsed JSON number <12.5> does not fit in a 64-bit integer.");
}

struct Pair {
  double a = 0;
  std::optional<double> b;
  std::string c;
};

// Members are read in the fixed order a, b, c, whatever their order in the text. The first bad one
// throws, so this order decides which error a document with several faults reports.
Pair decodePair(const Value& value) {
  const ObjectReader object(value);
  Pair pair;
  pair.a = object.number("a");
  pair.b = object.optionalNumber("b");
  pair.c = object.string("c");
  return pair;
}

TEST(JsonObjectReader, RequiredOptionalNullAndWrongTypeAreToldApart) {
  // Here c comes before a, and an unknown member follows: neither matters to the reader.
  const auto ok = decodeMember(R"({"c":"x","a":1,"extra":[1,{}]})", decodePair);
  EXPECT_EQ(ok.a, 1.0);
  EXPECT_FALSE(ok.b);
  EXPECT_EQ(ok.c, "x");
  // For an optional member null counts as absent, whereas a required one reports valueNotFound.
  EXPECT_FALSE(decodeMember(R"({"a":1,"b":null,"c":""})", decodePair).b);
  EXPECT_EQ(decodeMember(R"({"a":1,"b":2,"c":""})", decodePair).b, 2.0);

  struct Case {
    const char* literal;
    Kind kind;
    const char* path;
    const char* comment;
  };
  // A missing key has no value to point at, so its path is that of the enclosing object, v. A null
  // or mistyped member does exist, and its path goes down to it, as in v.a.
  const Case cases[] = {
      {R"({"c":"x"})", Kind::keyNotFound, "v", "missing required member"},
      {R"({"a":null,"c":"x"})", Kind::valueNotFound, "v.a", "null required member"},
      {R"({"a":"1","c":"x"})", Kind::typeMismatch, "v.a", "wrong type"},
      {R"({"a":1,"b":"2","c":"x"})", Kind::typeMismatch, "v.b", "optional of the wrong type"},
      {R"({})", Kind::keyNotFound, "v", "first missing member in read order"},
      {R"({"a":1,"b":false})", Kind::typeMismatch, "v.b", "b is read before c is missed"},
      {R"([])", Kind::typeMismatch, "v", "an array is not an object"},
      {R"("x")", Kind::typeMismatch, "v", "a string is not an object"},
      {R"(null)", Kind::valueNotFound, "v", "null where an object is expected"},
  };
  for (const auto& c : cases) {
    const auto error = memberError(c.literal, decodePair);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->kind(), c.kind) << c.comment << ": " << error->description();
    EXPECT_EQ(error->pathText(), c.path) << c.comment;
  }
  EXPECT_EQ(memberError("{}", decodePair)->description(),
            "keyNotFound at v: No value associated with key \"a\".");
  EXPECT_EQ(memberError(R"({"a":"1"})", decodePair)->description(),
            "typeMismatch(number) at v.a: Expected a number but found a string.");
  EXPECT_EQ(memberError("null", decodePair)->description(),
            "valueNotFound(object) at v: Expected an object but found null.");
}

TEST(JsonObjectReader, KeysAreExactAndTheLastRepeatWins) {
  EXPECT_TRUE(memberError(R"({"A":1,"c":""})", decodePair));   // case-sensitive
  EXPECT_TRUE(memberError(R"({"a ":1,"c":""})", decodePair));  // no trimming
  EXPECT_EQ(decodeMember(R"({"a":1,"c":"x","a":2})", decodePair).a, 2.0);
  // Only the winning occurrence is read: an earlier bad one does not matter.
  EXPECT_EQ(decodeMember(R"({"a":"bad","c":"x","a":3})", decodePair).a, 3.0);
  // The mirror case: the last occurrence is the bad one, and the good value before it does not
  // rescue the object.
  EXPECT_TRUE(memberError(R"({"a":3,"c":"x","a":"bad"})", decodePair));

  // Objects beyond the reader's inline capacity take the sorted path; same rules.
  std::string big = "{";
  for (int i = 0; i < 200; ++i)
    big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // With the 200 keys above this makes 204 members, in which a and k7 occur twice.
  big += R"("a":1,"c":"y","a":5,"k7":"seven"})";
  const auto pair = decodeMember(big, decodePair);
  EXPECT_EQ(pair.a, 5.0);
  EXPECT_EQ(pair.c, "y");
  // Parsed again on its own, because the pair decoded above kept only a, b and c.
  const Document document(big);
  const Value root = document.root();
  const ObjectReader object(root);
  // k7 was the number 7 at first and is text in its last occurrence, so reading it as a string
  // succeeds only if the last one wins.
  EXPECT_EQ(object.string("k7"), "seven");
  EXPECT_EQ(object.integer("k199"), 199);
  // member() answers an absent key with an empty result and does not throw.
  EXPECT_FALSE(object.member("k200"));
}

TEST(JsonArrays, DecodeInOrderAndStopAtTheFirstBadItem) {
  EXPECT_EQ(decodeMember("[1, 2.5, -3]", arrayOf(decodeNumber)), (std::vector<double>{1, 2.5, -3}));
  EXPECT_TRUE(decodeMember("[]", arrayOf(decodeInteger)).empty());
  // The items at 2 and 3 are both bad, in different ways. Getting dataCorrupted at v[2], and not
  // typeMismatch at v[3], shows that the first one ends the decoding.
  const auto error = memberError("[1, 2, 0.5, \"x\"]", arrayOf(decodeInteger));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Kind::dataCorrupted);
  EXPECT_EQ(error->pathText(), "v[2]");
  EXPECT_EQ(memberError("{}", arrayOf(decodeInteger))->kind(), Kind::typeMismatch);
  EXPECT_EQ(memberError("null", arrayOf(decodeInteger))->kind(), Kind::valueNotFound);
}

TEST(JsonMaps, KeepDocumentOrderAndResolveRepeatsTheSameWay) {
  const auto map = decodeMember(R"({"z":1,"a":2,"m":3})", mapOf(decodeInteger));
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.entries()[0], (std::pair<std::string, std::int64_t>("z", 1)));
  EXPECT_EQ(map.entries()[1].first, "a");
  EXPECT_EQ(map.entries()[2].first, "m");
  EXPECT_EQ(*map.find("a"), 2);
  // find() gives a pointer, null for an unknown key, so check it before dereferencing where the
  // key may be absent.
  EXPECT_EQ(map.find("q"), nullptr);

  // A repeated key counts once, at its first place with its last value; the earlier value is
  // not decoded at all.
  const auto repeated =
      decodeMember(R"({"k":"bad","x":1,"j":2,"k":7,"j":3})", mapOf(decodeInteger));
  // Five members but three distinct keys: k stays first with 7, and j stays third with 3.
  ASSERT_EQ(repeated.size(), 3u);
  EXPECT_EQ(repeated.entries()[0], (std::pair<std::string, std::int64_t>("k", 7)));
  EXPECT_EQ(repeated.entries()[1], (std::pair<std::string, std::int64_t>("x", 1)));
  EXPECT_EQ(repeated.entries()[2], (std::pair<std::string, std::int64_t>("j", 3)));
  // With the order reversed the bad value is the winning one, so it is decoded and fails.
  EXPECT_TRUE(memberError(R"({"k":1,"k":"bad"})", mapOf(decodeInteger)));

  EXPECT_TRUE(decodeMember("{}", mapOf(decodeInteger)).empty());
  // The first entry decodes; the second holds text where an integer is due. Its key contains a
  // space, so the path puts it in brackets and quotes.
  const auto error = memberError(R"({"#fe0002":1,"b c":"x"})", mapOf(decodeInteger));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->pathText(), "v[\"b c\"]");
  EXPECT_EQ(memberError("[]", mapOf(decodeInteger))->kind(), Kind::typeMismatch);
}

// Past a handful of entries a map finds its keys through an index: the answers stay those of
// a search in order, for maps decoded with repeats, built by hand and copied.
TEST(JsonMaps, LargeMapsFindWhatASearchInOrderFinds) {
  for (const int count : {3, 16, 17, 2000}) {
    SCOPED_TRACE(count);
    std::string json = "{";
    // For a count of 3 the finished text is {"0":0,"1":1,"2":2,"0":-1}, which decodes to three
    // entries with -1 under "0".
    for (int i = 0; i < count; ++i)
      json += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    json += ",\"0\":-1}";  // a repeat keeps the first place with the last value
    const auto decoded = decodeMember(json, mapOf(decodeInteger));
    ASSERT_EQ(decoded.size(), static_cast<std::size_t>(count));
    OrderedMap<std::int64_t> built;
    for (int i = 0; i < count; ++i)
      built.append(std::to_string(i), i);
    // Copied once the original is full, and then searched on its own for each key.
    const OrderedMap<std::int64_t> copied = built;
    for (int i = 0; i < count; ++i) {
      const std::string key = std::to_string(i);
      ASSERT_NE(decoded.find(key), nullptr);
      EXPECT_EQ(*decoded.find(key), i == 0 ? -1 : i);
      EXPECT_EQ(*built.find(key), i);
      EXPECT_EQ(*copied.find(key), i);
    }
    EXPECT_EQ(decoded.find("x"), nullptr);
    // The keys run from 0 to count - 1, so count itself is the first number not present.
    EXPECT_EQ(built.find(std::to_string(count)), nullptr);
    EXPECT_EQ(copied, built);
  }
}

enum class Cap { square, butt };
// Each row pairs the exact JSON text with its enumerator. A new enumerator needs a row here before
// it can be decoded.
constexpr EnumText<Cap> kCapTexts[] = {{"square", Cap::square}, {"butt", Cap::butt}};
Cap decodeCap(const Value& value) {
  // The name "Cap" is passed for the error message, where it appears word for word.
  return decodeEnum(value, "Cap", kCapTexts);
}

TEST(JsonEnums, MatchTheExactText) {
  EXPECT_EQ(decodeMember("\"butt\"", decodeCap), Cap::butt);
  EXPECT_EQ(decodeMember("\"square\"", decodeCap), Cap::square);
  // An unknown word, another case, a space on either side and empty text: nothing is folded or
  // trimmed before comparing.
  for (const char* literal : {"\"round\"", "\"Butt\"", "\" butt\"", "\"butt \"", "\"\""}) {
    const auto error = memberError(literal, decodeCap);
    ASSERT_TRUE(error) << literal;
    EXPECT_EQ(error->kind(), Kind::dataCorrupted) << literal;
  }
  EXPECT_EQ(memberError("\"round\"", decodeCap)->description(),
            "dataCorrupted at v: Cannot initialize Cap from invalid String value \"round\".");
  // The value must be a string before its text is compared, so a number is a type error and not an
  // unknown text.
  EXPECT_EQ(memberError("1", decodeCap)->kind(), Kind::typeMismatch);
  EXPECT_EQ(memberError("null", decodeCap)->kind(), Kind::valueNotFound);
}

TEST(JsonErrors, PathsRunFromTheRootAndQuoteOddKeys) {
  // Two faults sit in separate branches: the cap text in the fourth display and the fractional
  // order in layerData. Each decoder below visits one branch only and so meets one fault.
  const std::string json =
      R"({"canvas":[{"displays":[{},{},{},{"stroke":{"cap":"round"}}]}],"layerData":{"#fe0002":{"order":1.5}}})";
  // Each nested reader or array adds its own step to the path as the error passes outwards, so the
  // innermost decoder needs no knowledge of where it sits.
  const auto capError = errorOf(json, [](const Value& root) {
    const ObjectReader document(root);
    const auto canvases = document.required(
        "canvas", arrayOf([](const Value& canvas) {
          const ObjectReader object(canvas);
          return object.required("displays", arrayOf([](const Value& element) {
                                   const ObjectReader display(element);
                                   // The first three displays have no stroke. Being optional, it
                                   // is skipped there, and the error comes from index 3.
                                   return display.optional("stroke", [](const Value& stroke) {
                                     const ObjectReader strokeObject(stroke);
                                     return strokeObject.required("cap", decodeCap);
                                   });
                                 }));
        }));
  });
  ASSERT_TRUE(capError);
  EXPECT_EQ(capError->pathText(), "canvas[0].displays[3].stroke.cap");
  // The six steps are canvas, 0, displays, 3, stroke and cap: an array index is a component of its
  // own.
  EXPECT_EQ(capError->codingPath().size(), 6u);
  // A component for an array item has an empty key and carries the index.
  EXPECT_EQ(capError->codingPath()[1], (PathComponent{{}, 0}));

  const auto layerError = errorOf(json, [](const Value& root) {
    const ObjectReader document(root);
    document.required("layerData", mapOf([](const Value& layer) {
                        const ObjectReader object(layer);
                        return object.integer("order");
                      }));
  });
  ASSERT_TRUE(layerError);
  EXPECT_EQ(layerError->pathText(), "layerData[\"#fe0002\"].order");

  // Making the reader is enough to fail, since the root is an array. No step leads to the root,
  // and the empty path is shown as <root>.
  const auto rootError = errorOf("[1]", [](const Value& root) { ObjectReader object(root); });
  EXPECT_EQ(rootError->pathText(), "<root>");
}

TEST(JsonErrors, QuotedTextIsEscapedAndCapped) {
  EXPECT_EQ(quotedForMessage("a\"b\\c\n"), R"("a\"b\\c\u000a")");
  // The limit counts characters, not bytes: two é stay whole, four bytes in all, and the ellipsis
  // marks the cut.
  EXPECT_EQ(quotedForMessage("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\"\xC3\xA9\xC3\xA9…\"");
  const std::string longText(10000, 'x');
  // By default 64 characters are kept. With two quotes and the three bytes of the ellipsis, 10000
  // characters shrink to 69 bytes.
  EXPECT_EQ(quotedForMessage(longText).size(), 64u + 2 + std::string("…").size());
}

TEST(JsonDocument, RejectsWhatIsNotJson) {
  struct Case {
    std::string bytes;
    const char* comment;
  };
  const Case cases[] = {
      {"", "empty input"},
      {"{", "unterminated object"},
      {"{\"a\":1} x", "trailing garbage"},
      {"{\"a\":01}", "leading zero"},
      {"{\"a\":1e400}", "a number beyond the double range"},
      {"{\"a\":100000000000000000000}", "an integer beyond 64 bits"},
      {"{\"a\":\"\xFF\"}", "invalid UTF-8"},
      {"{\"a\":NaN}", "not a JSON number"},
      {std::string(513, '[') + std::string(513, ']'), "deeper than the limit"},
  };
  for (const auto& c : cases) {
    // The constructor does the parsing and throws, so reaching the line after it is the failure.
    try {
      const Document document(c.bytes);
      ADD_FAILURE() << c.comment;
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), Kind::dataCorrupted) << c.comment;
      EXPECT_EQ(error.pathText(), "<root>") << c.comment;
      // rfind with position 0 tests for a prefix. The detail in the parentheses is left open, so
      // its wording may change.
      EXPECT_EQ(error.description().rfind("dataCorrupted at <root>: The given data was not valid "
                                          "JSON. (",
                                          0),
                0u)
          << error.description();
    }
  }
}

TEST(JsonDocument, AcceptsAByteOrderMarkAndTheDepthLimit) {
  const Document withMark("\xEF\xBB\xBF{\"a\":1}");
  const Value root = withMark.root();
  EXPECT_EQ(ObjectReader(root).integer("a"), 1);

  // Exactly kMaxDepth levels must pass, so the limit is inclusive.
  const std::string deepest =
      std::string(Document::kMaxDepth, '[') + std::string(Document::kMaxDepth, ']');
  // Braces are needed: with parentheses the statement would declare a new variable named deepest
  // instead of parsing the text.
  EXPECT_NO_THROW(Document{deepest});
  // The root need not be an object or array; a bare null is a whole document.
  EXPECT_EQ(Document("null").root().type(), Type::null);
}

}  // namespace
}  // namespace vf::json
