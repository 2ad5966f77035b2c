// Hostile input for the decoding layer: deep nesting, huge strings and damaged documents end
// with a DecodingError, never a crash, and no error text repeats a payload.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/json/decoding.h"

namespace vf::json {
namespace {

// Visits every value of a document the way record decoders do, taking each member through an
// ObjectReader, so that damaged input exercises every path of the layer.
void walk(const Value& value, int depth = 0) {
  ASSERT_LT(depth, 600);
  switch (value.type()) {
    case Type::object: {
      const ObjectReader object(value);
      value.forEachMember([&](std::string_view key, const Value&) {
        const auto member = object.member(key);
        ASSERT_TRUE(member);
        walk(*member, depth + 1);
      });
      decodeMap(value, [](const Value&) { return 0; });
      break;
    }
    case Type::array:
      value.forEachItem([&](const Value& item) { walk(item, depth + 1); });
      break;
    case Type::number:
      decodeNumber(value);
      try {
        decodeInteger(value);
      } catch (const DecodingError&) {
      }
      break;
    case Type::string:
      decodeString(value);
      break;
    case Type::boolean:
      decodeBool(value);
      break;
    case Type::null:
      break;
  }
}

TEST(JsonRobustness, NestingFarBeyondTheLimitIsAnError) {
  for (const std::string& bytes : {std::string(100000, '['), std::string(100000, '{'),
                                   std::string(50000, '[') + std::string(50000, ']'), [] {
                                     std::string s;
                                     for (int i = 0; i < 20000; ++i)
                                       s += "{\"a\":";
                                     return s + "1" + std::string(20000, '}');
                                   }()}) {
    EXPECT_THROW(Document{bytes}, DecodingError);
  }
}

TEST(JsonRobustness, AHugeStringDecodesOrFailsWithABoundedMessage) {
  const std::string payload(50 * 1024 * 1024, 'A');
  const Document document("{\"cap\":\"" + payload + "\",\"" + payload + "\":1}");
  const Value root = document.root();
  const ObjectReader object(root);
  EXPECT_EQ(object.string("cap").size(), payload.size());

  enum class Cap { butt };
  static constexpr EnumText<Cap> kTexts[] = {{"butt", Cap::butt}};
  try {
    object.required("cap", [](const Value& v) { return decodeEnum(v, "Cap", kTexts); });
    ADD_FAILURE();
  } catch (const DecodingError& error) {
    EXPECT_LT(error.description().size(), 300u);
  }
  try {
    object.number("cap");
    ADD_FAILURE();
  } catch (const DecodingError& error) {
    EXPECT_LT(error.description().size(), 300u);
  }
  // A huge key in an error path is capped too.
  const auto member = object.member(payload);
  ASSERT_TRUE(member);
  try {
    decodeString(*member);
    ADD_FAILURE();
  } catch (const DecodingError& error) {
    EXPECT_LT(error.description().size(), 300u);
  }
}

TEST(JsonRobustness, ByteFlippedDocumentsNeverCrash) {
  const std::string original =
      R"({"a":[1,2.5,-3e2,true,false,null,"t\u00e9xt"],"b":{"c":{"d":[{"e":"f"},{}]},"g":12},)"
      R"("h":"\ud83d\ude00","i":9223372036854775807,"j":18446744073709551615,"a":0})";
  ASSERT_NO_THROW(walk(Document(original).root()));
  std::mt19937 random(1234);
  for (int round = 0; round < 4000; ++round) {
    std::string bytes = original;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f) {
      bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
    }
    try {
      const Document document(bytes);
      walk(document.root());
    } catch (const DecodingError&) {
    }
  }
}

}  // namespace
}  // namespace vf::json
