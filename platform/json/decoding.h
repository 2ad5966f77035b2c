#pragma once
// Strict decoding of JSON documents into plain records, over simdjson's DOM.
//
// A record decoder is a function `T decodeT(const json::Value&)`. It opens the value as an
// object and reads the members one after another, in the order the record declares them:
//
//   Point decodePoint(const json::Value& value) {
//     const json::ObjectReader object(value);   // not an object: typeMismatch; null: valueNotFound
//     Point point;
//     point.x = object.number("x");             // missing: keyNotFound; null: valueNotFound
//     point.y = object.number("y");
//     return point;
//   }
//
// Rules every decoder gets from this layer:
// - The first failure throws a DecodingError and ends the decoding; callers let it travel up
//   unchanged, so which error is reported depends on the order of the reads.
// - Missing, null and wrong type are told apart: a required member that is missing is
//   keyNotFound, one that is null is valueNotFound (the member's decoder sees the null and says
//   so), one of another JSON type is typeMismatch. An optional member that is missing or null is
//   empty without calling its decoder; one of the wrong type still fails.
// - Numbers: decodeNumber takes any JSON number. decodeInteger takes integral values within the
//   64-bit signed range only: 3 and 3.0 and 3e0 are 3; 1.5, 2^63 and 1e300 are dataCorrupted.
//   Booleans are true and false only; strings are never numbers and numbers never strings.
// - Enumerations are read from exact text (no trimming, no case folding); other text is
//   dataCorrupted naming the enumeration and the (capped) text.
// - Members a record does not read are ignored. When an object repeats a key the last
//   occurrence wins, for record members and map entries alike; a map keeps the key at the place
//   of its first occurrence, so maps are in document order on every run.
// - Every error carries the path from the document root ("canvas[0].displays[3].stroke.cap").
//
// Nested records, arrays and maps compose the same way:
//   doc.style = object.required("style", decodeTextStyle);
//   doc.fontData = object.optional("fontData", decodeFontData);          // std::optional
//   doc.matrix = object.required("matrix", json::arrayOf(json::decodeNumber));
//   doc.glyphs = object.required("glyphData", json::mapOf(decodeGlyphData));
//   doc.cap = object.required("cap", [](const json::Value& v) { return json::decodeEnum(v, "Cap",
//                                                                               kCapTexts); });
//
// Values are views into their Document: they stay valid while the Document lives and are
// cheap to copy. A Value remembers its parent for the error path, so a child must not outlive
// the Value it was taken from (children are used inside the parent's decoding, which is the
// natural shape of a decoder).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/json/ordered_map.h"

namespace vf::json {

class Value;

// One step of an error path: a member key or an array index.
struct PathComponent {
  std::string key;                   // empty for an index step
  std::optional<std::size_t> index;  // set for an index step

  bool operator==(const PathComponent&) const = default;
};

// The failure of a decoding, thrown by every decoder of this layer.
class DecodingError : public Error {
 public:
  enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

  DecodingError(Kind kind, std::vector<PathComponent> codingPath, std::string debugDescription,
                std::string expectedType = {});

  Kind kind() const { return kind_; }
  // From the root to the failing value; for keyNotFound, to the object that lacks the key.
  const std::vector<PathComponent>& codingPath() const { return codingPath_; }
  // "canvas[0].displays[3]", or "<root>" for the document itself.
  std::string pathText() const;
  // What went wrong, e.g. `No value associated with key "dPath".`
  const std::string& debugDescription() const { return debugDescription_; }
  // The type the decoder wanted ("number", "string", "object", ...), empty when none applies.
  const std::string& expectedType() const { return expectedType_; }

  // One line, e.g. `typeMismatch(number) at canvas[0].displays[1].x: Expected a number but
  // found a string.` Bounded: quoted document text is capped, so no payload is ever repeated.
  std::string description() const;

  std::string debugName() const override { return description(); }

 private:
  Kind kind_;
  std::vector<PathComponent> codingPath_;
  std::string debugDescription_;
  std::string expectedType_;
};

std::string_view toString(DecodingError::Kind kind);

// The JSON type of a value.
enum class Type { null, boolean, number, string, array, object };

// A view of one JSON value inside a Document, with its place in the document for errors.
class Value {
 public:
  Type type() const;
  bool isNull() const { return type() == Type::null; }

  // The path of this value from the root, as DecodingError::pathText writes it.
  std::string pathText() const;
  std::vector<PathComponent> codingPath() const;

  // Throws DecodingError at this value: typeMismatch naming `expected` ("number", "object",
  // ...) and the type found; valueNotFound when the value is null.
  [[noreturn]] void throwTypeMismatch(std::string_view expected) const;
  // Throws DecodingError at this value: valueNotFound naming `expected`.
  [[noreturn]] void throwValueNotFound(std::string_view expected) const;
  // Throws DecodingError at this value: dataCorrupted with the description as given.
  [[noreturn]] void throwDataCorrupted(std::string description) const;

  // Raw access for decoders of this layer; no null or type checks beyond the one named.
  // The number's value if it is one (integers converted to double).
  std::optional<double> numberValue() const;
  // The text if it is a string; the view lives as long as the Document.
  std::optional<std::string_view> stringView() const;
  // The number of items of an array or members of an object; 0 otherwise.
  std::size_t size() const;

  // Calls visit(item) for every array item, in order, each with its index in its path.
  // Throws typeMismatch / valueNotFound ("array") for other values.
  template <class F>
  void forEachItem(F&& visit) const {
    forEachItemImpl(&visit, [](void* f, const Value& item) { (*static_cast<F*>(f))(item); });
  }
  // Calls visit(key, member) for every member of an object, in document order, repeated keys
  // included. Throws typeMismatch / valueNotFound ("object") for other values.
  template <class F>
  void forEachMember(F&& visit) const {
    forEachMemberImpl(&visit, [](void* f, std::string_view key, const Value& member) {
      (*static_cast<F*>(f))(key, member);
    });
  }

  struct Element {
    alignas(8) unsigned char bytes[16];
  };
  struct Step {
    const Step* parent = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
    bool isRoot = true;
  };

 private:
  friend class Document;
  friend class ObjectReader;
  friend struct ValueAccess;

  using ItemVisitor = void (*)(void*, const Value&);
  using MemberVisitor = void (*)(void*, std::string_view, const Value&);
  void forEachItemImpl(void* context, ItemVisitor visitor) const;
  void forEachMemberImpl(void* context, MemberVisitor visitor) const;

  Element element_{};
  Step step_{};
};

namespace detail {
std::string_view stringForEnum(const Value& value);
[[noreturn]] void throwInvalidEnumText(const Value& value, std::string_view enumName,
                                       std::string_view text);
// Where each member of an object goes in a map of it: the slot (the rank of its key's first
// occurrence) for the last occurrence of a key, kOverridden for earlier ones. slotOfMember is
// empty when no key repeats. Throws like forEachMember for non-objects.
struct MapLayout {
  static constexpr std::size_t kOverridden = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slotOfMember;
  std::size_t slotCount = 0;
};
MapLayout mapLayout(const Value& value);
}  // namespace detail

// Reads the members of one JSON object by key. Reference the Value it reads for its lifetime.
class ObjectReader {
 public:
  // Throws valueNotFound("object") for null, typeMismatch("object") for any other non-object.
  explicit ObjectReader(const Value& value);
  ObjectReader(const ObjectReader&) = delete;
  ObjectReader& operator=(const ObjectReader&) = delete;
  ~ObjectReader();

  const Value& value() const { return value_; }

  // The member with that key (the last one when it repeats), null values included; none when
  // the key is missing.
  std::optional<Value> member(std::string_view key) const;

  // The member decoded with decode(value); keyNotFound when missing. A null member is handed
  // to decode, whose primitives answer it with valueNotFound.
  template <class F>
  auto required(std::string_view key, F&& decode) const {
    const auto found = member(key);
    if (!found) throwKeyNotFound(key);
    return decode(*found);
  }

  // Empty when the member is missing or null; otherwise decode(value), which may fail.
  template <class F>
  auto optional(std::string_view key, F&& decode) const
      -> std::optional<std::decay_t<decltype(decode(std::declval<const Value&>()))>> {
    const auto found = member(key);
    if (!found || found->isNull()) return std::nullopt;
    return decode(*found);
  }

  // Shorthands for the primitive members.
  std::string string(std::string_view key) const;
  double number(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::optional<std::string> optionalString(std::string_view key) const;
  std::optional<double> optionalNumber(std::string_view key) const;
  std::optional<std::int64_t> optionalInteger(std::string_view key) const;
  std::optional<bool> optionalBoolean(std::string_view key) const;

  [[noreturn]] void throwKeyNotFound(std::string_view key) const;

 private:
  struct Member {
    std::string_view key;
    Value::Element element;
    std::uint32_t position;
  };
  static constexpr std::size_t kInlineMembers = 48;

  static constexpr std::size_t kInlineSlots = 128;  // a power of two, above 2 * kInlineMembers
  static constexpr std::uint8_t kEmptySlot = 0xFF;

  const Value& value_;
  Member inline_[kInlineMembers];
  std::uint8_t slots_[kInlineSlots];
  std::unique_ptr<Member[]> heap_;
  std::size_t count_ = 0;
};

// Primitives. Each answers null with valueNotFound and another JSON type with typeMismatch.
std::string decodeString(const Value& value);
double decodeNumber(const Value& value);
std::int64_t decodeInteger(const Value& value);
bool decodeBool(const Value& value);

// The items in order, each decoded with decodeItem; the first failing item fails the array.
template <class F>
auto decodeArray(const Value& value, F&& decodeItem) {
  using T = std::decay_t<decltype(decodeItem(std::declval<const Value&>()))>;
  std::vector<T> items;
  items.reserve(value.size());
  value.forEachItem([&](const Value& item) { items.push_back(decodeItem(item)); });
  return items;
}

// Every member of an object, each value decoded with decodeValue, in document order. A
// repeated key counts once, at the place of its first occurrence with the value of its last
// (as JavaScript's JSON.parse has it); only the last occurrence is decoded.
template <class F>
auto decodeMap(const Value& value, F&& decodeValue) {
  using T = std::decay_t<decltype(decodeValue(std::declval<const Value&>()))>;
  OrderedMap<T> map;
  const detail::MapLayout layout = detail::mapLayout(value);
  if (layout.slotOfMember.empty()) {  // no repeated key: every member in order
    map.reserve(value.size());
    value.forEachMember([&](std::string_view key, const Value& member) {
      map.append(std::string(key), decodeValue(member));
    });
    return map;
  }
  std::vector<std::optional<T>> values(layout.slotCount);
  std::vector<std::string_view> keys(layout.slotCount);
  std::size_t position = 0;
  value.forEachMember([&](std::string_view key, const Value& member) {
    const std::size_t slot = layout.slotOfMember[position++];
    if (slot == detail::MapLayout::kOverridden) return;
    keys[slot] = key;
    values[slot].emplace(decodeValue(member));
  });
  map.reserve(layout.slotCount);
  for (std::size_t slot = 0; slot < layout.slotCount; ++slot) {
    map.append(std::string(keys[slot]), std::move(*values[slot]));
  }
  return map;
}

// Adapters that turn an item decoder into an array or map decoder for ObjectReader::required.
template <class F>
auto arrayOf(F decodeItem) {
  return [decodeItem](const Value& value) { return decodeArray(value, decodeItem); };
}
template <class F>
auto mapOf(F decodeValue) {
  return [decodeValue](const Value& value) { return decodeMap(value, decodeValue); };
}

// One case of an enumeration and its exact text.
template <class E>
struct EnumText {
  std::string_view text;
  E value;
};

// The case whose text equals the string exactly; dataCorrupted otherwise, e.g.
// `Cannot initialize Cap from invalid String value "round".`
template <class E>
E decodeEnum(const Value& value, std::string_view enumName, std::span<const EnumText<E>> cases) {
  const std::string_view text = detail::stringForEnum(value);
  for (const auto& entry : cases) {
    if (entry.text == text) return entry.value;
  }
  detail::throwInvalidEnumText(value, enumName, text);
}
template <class E, std::size_t N>
E decodeEnum(const Value& value, std::string_view enumName, const EnumText<E> (&cases)[N]) {
  return decodeEnum(value, enumName, std::span<const EnumText<E>>(cases, N));
}

// Untrusted text for a message: at most maxCodePoints code points (then "…"), in double quotes,
// with quotes, backslashes and control characters escaped.
std::string quotedForMessage(std::string_view text, std::size_t maxCodePoints = 64);

// A parsed JSON document. One simdjson parser per document, so documents on different threads
// never share state.
class Document {
 public:
  // Deeper nesting than this is not valid JSON here (Foundation's decoder has the same limit).
  static constexpr std::size_t kMaxDepth = 512;

  // Parses UTF-8 JSON (a leading byte-order mark is skipped). Throws DecodingError
  // dataCorrupted at the root, "The given data was not valid JSON. (<reason>)", for bytes that
  // are not JSON, are not UTF-8, nest deeper than kMaxDepth or hold a number beyond 64 bits.
  explicit Document(std::string_view bytes);
  explicit Document(std::span<const std::byte> bytes);
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  Value root() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vf::json
