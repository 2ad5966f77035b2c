/*
 * Parses JSON text with simdjson and turns its values into C++ strings, numbers, booleans and
 * keyed lookups, raising a DecodingError with a path on failure. A Document parses once and owns
 * the tree; root() hands out the first Value, and further Values come from visiting a container or
 * from an ObjectReader. simdjson elements travel inside Value as raw bytes and are unpacked here,
 * which keeps simdjson out of the header. Each child Value points at its parent's step, and that
 * chain is walked only when a path is wanted. The Document and the parent Values must therefore
 * stay alive while children are in use.
 */
#include "platform/json/decoding.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text/number_formatting.h"
#include "platform/text/unicode.h"

namespace vf::json {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Value::Element is a raw 16-byte buffer, so a simdjson element has to fit its size and alignment
// and be copyable with memcpy. A simdjson release that breaks one of these stops the build here.
static_assert(sizeof(element) <= sizeof(Value::Element));
static_assert(alignof(element) <= alignof(Value::Element));
static_assert(std::is_trivially_copyable_v<element>);

// Copies the bytes into a real element instead of casting the buffer's address, which would break
// the aliasing rules.
element unpack(const Value::Element& stored) {
  element out;
  std::memcpy(static_cast<void*>(&out), stored.bytes, sizeof(element));
  return out;
}

Value::Element pack(const element& e) {
  Value::Element stored{};
  std::memcpy(stored.bytes, static_cast<const void*>(&e), sizeof(element));
  return stored;
}

// Keys of error paths longer than this are cut: a key is document text like any other.
constexpr std::size_t kMaxPathKeyCodePoints = 64;

std::string_view articleAndName(Type type) {
  switch (type) {
    case Type::null:
      return "null";
    case Type::boolean:
      return "a boolean";
    case Type::number:
      return "a number";
    case Type::string:
      return "a string";
    case Type::array:
      return "an array";
    case Type::object:
      return "an object";
  }
  return "a value";
}

// Looks only at a lower-case first letter: "integer" gives "an integer", "number" gives "a
// number".
std::string withArticle(std::string_view name) {
  const bool vowel =
      !name.empty() && std::string_view("aeiou").find(name.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(name);
}

// Decides whether a key can stand bare in a path. A key starting with a digit cannot, so member
// "0" prints as ["0"] and stays distinct from index [0]; an empty key prints as [""].
bool isPlainKey(std::string_view key) {
  if (key.empty() || (key.front() >= '0' && key.front() <= '9')) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Cuts on a code point boundary, since decodeUtf8 moves position past one whole code point per
// turn. With a limit of 64, a text of 64 code points comes back unchanged and one of 65 keeps 64
// plus the ellipsis.
std::string capped(std::string_view text, std::size_t maxCodePoints) {
  std::size_t position = 0;
  std::size_t count = 0;
  while (position < text.size() && count < maxCodePoints) {
    text::decodeUtf8(text, position);
    ++count;
  }
  std::string out(text.substr(0, position));
  if (position < text.size()) out += "…";
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DecodingError

DecodingError::DecodingError(Kind kind, std::vector<PathComponent> codingPath,
                             std::string debugDescription, std::string expectedType)
    : kind_(kind),
      codingPath_(std::move(codingPath)),
      debugDescription_(std::move(debugDescription)),
      expectedType_(std::move(expectedType)) {}

std::string_view toString(DecodingError::Kind kind) {
  switch (kind) {
    case DecodingError::Kind::typeMismatch:
      return "typeMismatch";
    case DecodingError::Kind::valueNotFound:
      return "valueNotFound";
    case DecodingError::Kind::keyNotFound:
      return "keyNotFound";
    case DecodingError::Kind::dataCorrupted:
      return "dataCorrupted";
  }
  return "dataCorrupted";
}

std::string DecodingError::pathText() const {
  if (codingPath_.empty()) return "<root>";
  std::string out;
  for (const auto& component : codingPath_) {
    if (component.index) {
      out += '[' + std::to_string(*component.index) + ']';
    } else if (isPlainKey(component.key)) {
      // No dot at the very start, and none before an index, so the parts join as
      // canvas[0].displays[3].
      if (!out.empty()) out += '.';
      out += component.key;
    } else {
      // A key from Value::codingPath() may already be cut to 64 code points plus an ellipsis. The
      // ellipsis makes it non-plain, so it lands here; the second cut drops that ellipsis and adds
      // it again, leaving the same text.
      out += '[' + quotedForMessage(component.key, kMaxPathKeyCodePoints) + ']';
    }
  }
  return out;
}

std::string DecodingError::description() const {
  std::string out(toString(kind_));
  if (!expectedType_.empty()) out += '(' + expectedType_ + ')';
  out += " at " + pathText() + ": " + debugDescription_;
  return out;
}

std::string quotedForMessage(std::string_view text, std::size_t maxCodePoints) {
  // Cutting comes before escaping, so an escape sequence is never split. The result can be longer
  // than the limit, as one control character grows to six characters.
  const std::string cut = capped(text, maxCodePoints);
  std::string out = "\"";
  for (const char c : cut) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

// ---------------------------------------------------------------------------------------------
// Value

struct ValueAccess {
  // Stores the address of the parent's step, not a copy, so building a child costs no allocation.
  // The parent object itself must stay in place: a copy of it elsewhere does not keep this link
  // valid. The key is only viewed, so it must point at text that lives as long as the Document.
  static Value child(const Value& parent, const element& e, std::string_view key) {
    Value v;
    v.element_ = pack(e);
    v.step_ = Value::Step{&parent.step_, key, 0, false, false};
    return v;
  }
  static Value child(const Value& parent, const element& e, std::size_t index) {
    Value v;
    v.element_ = pack(e);
    v.step_ = Value::Step{&parent.step_, {}, index, true, false};
    return v;
  }
  // Leaves step_ at its default, whose isRoot flag is what ends the walk in codingPath().
  static Value root(const element& e) {
    Value v;
    v.element_ = pack(e);
    return v;
  }
  static element get(const Value& v) { return unpack(v.element_); }
};

Type Value::type() const {
  switch (unpack(element_).type()) {
    case element_type::ARRAY:
      return Type::array;
    case element_type::OBJECT:
      return Type::object;
    // simdjson's three number kinds become one JSON type; decodeInteger looks at the element again
    // where the difference matters.
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
      return Type::number;
    case element_type::STRING:
      return Type::string;
    case element_type::BOOL:
      return Type::boolean;
    case element_type::NULL_VALUE:
      return Type::null;
  }
  return Type::null;
}

std::vector<PathComponent> Value::codingPath() const {
  std::vector<PathComponent> path;
  // Climbs from this value to the root, which collects the steps backwards, hence the reverse at
  // the end. Keys are cut here, so an error does not carry a huge key along.
  for (const Step* step = &step_; step && !step->isRoot; step = step->parent) {
    if (step->isIndex) {
      path.push_back(PathComponent{{}, step->index});
    } else {
      path.push_back(PathComponent{capped(step->key, kMaxPathKeyCodePoints), std::nullopt});
    }
  }
  std::reverse(path.begin(), path.end());
  return path;
}

std::string Value::pathText() const {
  // Borrows the formatting of DecodingError through a temporary that is not thrown; its kind has
  // no effect on the path.
  return DecodingError(DecodingError::Kind::dataCorrupted, codingPath(), {}).pathText();
}

void Value::throwTypeMismatch(std::string_view expected) const {
  // The null case is split off here, so a decoder only tests for the type it wants and calls this
  // for everything else.
  if (isNull()) throwValueNotFound(expected);
  throw DecodingError(DecodingError::Kind::typeMismatch, codingPath(),
                      "Expected " + withArticle(expected) + " but found " +
                          std::string(articleAndName(type())) + ".",
                      std::string(expected));
}

void Value::throwValueNotFound(std::string_view expected) const {
  throw DecodingError(DecodingError::Kind::valueNotFound, codingPath(),
                      "Expected " + withArticle(expected) + " but found null.",
                      std::string(expected));
}

void Value::throwDataCorrupted(std::string description) const {
  throw DecodingError(DecodingError::Kind::dataCorrupted, codingPath(), std::move(description));
}

std::optional<double> Value::numberValue() const {
  const element e = unpack(element_);
  switch (e.type()) {
    case element_type::INT64:
      // Integers beyond 2^53 in magnitude may round: 9007199254740993 becomes 9007199254740992.
      // Use decodeInteger where the exact value counts.
      return static_cast<double>(int64_t(e));
    case element_type::UINT64:
      return static_cast<double>(uint64_t(e));
    case element_type::DOUBLE:
      return double(e);
    default:
      return std::nullopt;
  }
}

std::optional<std::string_view> Value::stringView() const {
  std::string_view text;
  if (unpack(element_).get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

// simdjson's stored count saturates at 0xFFFFFF; beyond it the items are counted.
constexpr std::size_t kSaturatedCount = 0xFFFFFF;

std::size_t Value::size() const {
  const element e = unpack(element_);
  if (e.type() == element_type::ARRAY) {
    const simdjson::dom::array array(e);
    // A stored count equal to the limit may mean exactly that many items or more, so it too is
    // recounted by walking the container.
    if (array.size() < kSaturatedCount) return array.size();
    std::size_t count = 0;
    for (auto it = array.begin(); it != array.end(); ++it)
      ++count;
    return count;
  }
  if (e.type() == element_type::OBJECT) {
    const simdjson::dom::object object(e);
    if (object.size() < kSaturatedCount) return object.size();
    std::size_t count = 0;
    for (auto it = object.begin(); it != object.end(); ++it)
      ++count;
    return count;
  }
  return 0;
}

void Value::forEachItemImpl(void* context, ItemVisitor visitor) const {
  const element e = unpack(element_);
  // Checked before the conversion below, so that a wrong type surfaces as a DecodingError with a
  // path and not as a simdjson exception.
  if (e.type() != element_type::ARRAY) throwTypeMismatch("array");
  std::size_t index = 0;
  for (const element item : simdjson::dom::array(e)) {
    // The child is a temporary that ends when the visitor returns. A visitor must not keep it, or
    // Values taken from it, though string views into the Document remain usable.
    visitor(context, ValueAccess::child(*this, item, index));
    ++index;
  }
}

void Value::forEachMemberImpl(void* context, MemberVisitor visitor) const {
  const element e = unpack(element_);
  if (e.type() != element_type::OBJECT) throwTypeMismatch("object");
  for (const auto field : simdjson::dom::object(e)) {
    visitor(context, field.key, ValueAccess::child(*this, field.value, field.key));
  }
}

// ---------------------------------------------------------------------------------------------
// Primitives

std::string decodeString(const Value& value) {
  const auto text = value.stringView();
  // The throw does not return, so the dereference below is reached only with a string present. The
  // other primitives rely on the same pattern.
  if (!text) value.throwTypeMismatch("string");
  return std::string(*text);
}

double decodeNumber(const Value& value) {
  const auto number = value.numberValue();
  if (!number) value.throwTypeMismatch("number");
  return *number;
}

std::int64_t decodeInteger(const Value& value) {
  const element e = ValueAccess::get(value);
  switch (e.type()) {
    case element_type::INT64:
      return int64_t(e);
    // simdjson uses this kind only for integers above the signed range, such as
    // 9223372036854775808, so no value that would fit is refused here.
    case element_type::UINT64:
      value.throwDataCorrupted("Parsed JSON number <" + std::to_string(uint64_t(e)) +
                               "> does not fit in a 64-bit integer.");
    case element_type::DOUBLE: {
      const double d = double(e);
      // 2^63 is exact as a double; every integral double below it and from -2^63 on fits.
      constexpr double kLimit = 9223372036854775808.0;
      // The range test must come before the cast, because converting an out-of-range double to an
      // integer is undefined behaviour. 3.0 passes, 1.5 fails the trunc test, 1e300 fails the
      // upper bound, and -0.0 becomes 0.
      if (std::isfinite(d) && std::trunc(d) == d && d >= -kLimit && d < kLimit) {
        return static_cast<std::int64_t>(d);
      }
      value.throwDataCorrupted("Parsed JSON number <" + text::formatShortest(d) +
                               "> does not fit in a 64-bit integer.");
    }
    default:
      value.throwTypeMismatch("integer");
  }
}

bool decodeBool(const Value& value) {
  const element e = ValueAccess::get(value);
  if (e.type() != element_type::BOOL) value.throwTypeMismatch("boolean");
  return bool(e);
}

namespace detail {

// Returns a view, since decodeEnum only compares the text and needs no copy.
std::string_view stringForEnum(const Value& value) {
  const auto text = value.stringView();
  if (!text) value.throwTypeMismatch("string");
  return *text;
}

void throwInvalidEnumText(const Value& value, std::string_view enumName, std::string_view text) {
  value.throwDataCorrupted("Cannot initialize " + std::string(enumName) +
                           " from invalid String value " + quotedForMessage(text) + ".");
}

// Sorting brings equal keys together, so repeats are found without a hash table. For the keys a,
// b, a, c the runs give (0,2), (1,1) and (3,3) as first and last positions, so slotOfMember
// becomes kOverridden, 1, 0, 2 and slotCount is 3.
MapLayout mapLayout(const Value& value) {
  std::vector<std::pair<std::string_view, std::size_t>> keys;
  keys.reserve(value.size());
  value.forEachMember(
      [&](std::string_view key, const Value&) { keys.emplace_back(key, keys.size()); });
  // Has to be stable: equal keys must keep document order, because the ends of a run are read
  // below as first and last position.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const bool repeats =
      std::adjacent_find(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.first == b.first;
      }) != keys.end();
  MapLayout layout;
  // slotOfMember stays empty, which decodeMap takes as the sign to append members directly. An
  // empty object ends up here too.
  if (!repeats) {
    layout.slotCount = keys.size();
    return layout;
  }
  // Per distinct key (a run of equal keys, positions ascending): its first position orders the
  // slots, its last position is the member that fills the slot.
  std::vector<std::pair<std::size_t, std::size_t>> firstAndLast;
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i;
    while (j + 1 < keys.size() && keys[j + 1].first == keys[i].first)
      ++j;
    firstAndLast.emplace_back(keys[i].second, keys[j].second);
    i = j + 1;
  }
  // Moves from key order back to document order; first positions are distinct, so they alone
  // decide it.
  std::sort(firstAndLast.begin(), firstAndLast.end());
  // Everything starts as overridden and only last occurrences receive a slot. Each slot gets
  // exactly one member, which decodeMap depends on when it dereferences the value of every slot.
  layout.slotOfMember.assign(keys.size(), MapLayout::kOverridden);
  for (std::size_t slot = 0; slot < firstAndLast.size(); ++slot) {
    layout.slotOfMember[firstAndLast[slot].second] = slot;
  }
  layout.slotCount = firstAndLast.size();
  return layout;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// ObjectReader
//
// Up to kInlineMembers members sit in the reader itself with a small open-addressing table over
// them; larger objects (hostile ones with millions of members among them) are sorted once, so
// a lookup is never worse than logarithmic and no key set can make the reader quadratic.

namespace {

// Keys that collide only lengthen the probing, because lookups compare the full key. The unsigned
// cast gives the same hash whether char is signed or not.
std::uint32_t hashKey(std::string_view key) {
  std::uint32_t hash = 2166136261u;
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

ObjectReader::ObjectReader(const Value& value) : value_(value) {
  const element e = ValueAccess::get(value);
  if (e.type() != element_type::OBJECT) value.throwTypeMismatch("object");
  const simdjson::dom::object object(e);
  const std::size_t expected = value.size();
  Member* members = inline_;
  // An object of 48 members still stays inline; 49 go to the heap. From here on a non-null heap_
  // also tells member() which lookup to use.
  if (expected > kInlineMembers) {
    heap_ = std::make_unique<Member[]>(expected);
    members = heap_.get();
  }
  std::uint32_t position = 0;
  for (const auto field : object) {
    if (position == expected) break;  // size() is exact; this only guards the buffer
    members[position] = Member{field.key, pack(field.value), position};
    ++position;
  }
  count_ = position;
  if (heap_) {
    // Sorted by key, then by position: the last of equal keys is the one that counts.
    std::sort(members, members + count_, [](const Member& a, const Member& b) {
      // std::sort does not keep equal keys in order, so the position has to break the tie.
      return a.key < b.key || (a.key == b.key && a.position < b.position);
    });
    return;
  }
  // 0xFF cannot be mistaken for a member index, as inline indexes end at 47. The table is left
  // unset for heap objects, where it is not read.
  std::fill(std::begin(slots_), std::end(slots_), kEmptySlot);
  for (std::uint32_t i = 0; i < count_; ++i) {
    std::size_t slot = hashKey(members[i].key) & (kInlineSlots - 1);
    // Probing ends at a free slot or at the same key. At most 48 of the 128 slots are taken, so a
    // free one exists and the loop terminates; the mask wraps slot 127 round to 0.
    while (slots_[slot] != kEmptySlot && members[slots_[slot]].key != members[i].key) {
      slot = (slot + 1) & (kInlineSlots - 1);
    }
    slots_[slot] = static_cast<std::uint8_t>(i);  // a repeated key: the later one replaces it
  }
}

ObjectReader::~ObjectReader() = default;

std::optional<Value> ObjectReader::member(std::string_view key) const {
  const Member* found = nullptr;
  if (heap_) {
    const Member* begin = heap_.get();
    const Member* end = begin + count_;
    // Finds the first member with a greater key, so the one before it is the last of its equals.
    // With a(0), a(5), b(2) sorted, looking up a stops at b and steps back to a(5).
    const Member* upper = std::upper_bound(
        begin, end, key, [](std::string_view k, const Member& m) { return k < m.key; });
    if (upper != begin && (upper - 1)->key == key) found = upper - 1;
  } else {
    // Hash, mask and step must match the constructor's, or stored keys would be missed. A free
    // slot proves the key is absent, as entries are not removed.
    std::size_t slot = hashKey(key) & (kInlineSlots - 1);
    while (slots_[slot] != kEmptySlot) {
      if (inline_[slots_[slot]].key == key) {
        found = &inline_[slots_[slot]];
        break;
      }
      slot = (slot + 1) & (kInlineSlots - 1);
    }
  }
  if (!found) return std::nullopt;
  // Uses the stored key, which views the Document, and not the argument, which may be a caller's
  // short-lived string. The parent is the caller's Value, so the child may outlive this reader but
  // not that Value.
  return ValueAccess::child(value_, unpack(found->element), found->key);
}

void ObjectReader::throwKeyNotFound(std::string_view key) const {
  throw DecodingError(DecodingError::Kind::keyNotFound, value_.codingPath(),
                      "No value associated with key " + quotedForMessage(key) + ".");
}

// The shorthands add no checks of their own: required() or optional() handles the missing key, and
// the decoder handles the type.
std::string ObjectReader::string(std::string_view key) const {
  return required(key, decodeString);
}
double ObjectReader::number(std::string_view key) const {
  return required(key, decodeNumber);
}
std::int64_t ObjectReader::integer(std::string_view key) const {
  return required(key, decodeInteger);
}
bool ObjectReader::boolean(std::string_view key) const {
  return required(key, decodeBool);
}
std::optional<std::string> ObjectReader::optionalString(std::string_view key) const {
  return optional(key, decodeString);
}
std::optional<double> ObjectReader::optionalNumber(std::string_view key) const {
  return optional(key, decodeNumber);
}
std::optional<std::int64_t> ObjectReader::optionalInteger(std::string_view key) const {
  return optional(key, decodeInteger);
}
std::optional<bool> ObjectReader::optionalBoolean(std::string_view key) const {
  return optional(key, decodeBool);
}

// ---------------------------------------------------------------------------------------------
// Document

struct Document::State {
  // The parser owns the tree and strings that root refers to, so the two live and die together.
  // Keeping them in one heap object means their address survives a move of the Document.
  simdjson::dom::parser parser;
  element root;
};

namespace {

[[noreturn]] void throwInvalidJSON(std::string_view reason) {
  throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                      "The given data was not valid JSON. (" + std::string(reason) + ")");
}

}  // namespace

Document::Document(std::string_view bytes) : state_(std::make_unique<State>()) {
  // Stripped before the size is taken and the text parsed, since simdjson should see JSON from the
  // first byte.
  bytes = text::stripUtf8ByteOrderMark(bytes);
  // Allocating up front is how the nesting limit reaches the parser. The floor of 64 gives empty
  // input a working parser too, so it fails in parse() with a JSON error. Any allocation failure
  // is reported as a document that is too large.
  if (state_->parser.allocate(std::max<std::size_t>(bytes.size(), 64), kMaxDepth) !=
      simdjson::SUCCESS) {
    throwInvalidJSON("The document is too large.");
  }
  // The padded copy lives only for the parse: the DOM keeps its own copy of every string.
  const simdjson::padded_string padded(bytes);
  // simdjson may read past the end of its input, which is why it gets the padded copy. On an error
  // the constructor throws, so no Document with an unset root comes into being.
  const auto error = state_->parser.parse(padded).get(state_->root);
  if (error != simdjson::SUCCESS) throwInvalidJSON(simdjson::error_message(error));
}

Document::Document(std::span<const std::byte> bytes)
    : Document(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}

// Defaulted here and not in the header because unique_ptr needs the complete State to destroy it.
// Values taken before a move stay valid with the receiving Document.
Document::Document(Document&&) noexcept = default;
// Assigning frees the target's former State, which ends the Values that were taken from it.
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Value Document::root() const {
  // Needs a Document that still has its state; one that was moved from holds a null pointer.
  return ValueAccess::root(state_->root);
}

}  // namespace vf::json
