/*
 * Parses a JSON document once and answers lookups by key from the result. The parser and the root
 * object sit together in one heap-allocated state, since the object refers to memory the parser
 * owns. Each read finds its member first and then converts it, turning a type mismatch into none.
 */
#include "core/threemf/metadata/detail/json_object.h"

#include <simdjson.h>

#include "platform/text/unicode.h"

namespace vf::threemf::detail {

struct JsonObject::State {
  simdjson::dom::parser parser;
  simdjson::dom::object object;

  std::optional<simdjson::dom::element> member(std::string_view key) const {
    std::optional<simdjson::dom::element> found;
    // The scan runs to the end on purpose: for {"a":1,"a":2} the later value 2 must win.
    for (const auto field : object) {
      if (field.key == key) found = field.value;
    }
    return found;
  }
};

std::optional<JsonObject> JsonObject::parse(std::string_view bytes) {
  bytes = text::stripUtf8ByteOrderMark(bytes);
  auto state = std::make_unique<State>();
  // The depth limit is set here, before parsing, so deeper nesting makes the parse below fail.
  if (state->parser.allocate(bytes.size(), kMaxDepth) != simdjson::SUCCESS) return std::nullopt;
  // simdjson needs readable padding after the input, hence the copy. It may go away on return
  // because the parser keeps its own copy of the strings.
  const simdjson::padded_string padded(bytes);
  simdjson::dom::element root;
  if (state->parser.parse(padded).get(root) != simdjson::SUCCESS) return std::nullopt;
  if (root.get_object().get(state->object) != simdjson::SUCCESS) return std::nullopt;
  return JsonObject(std::move(state));
}

JsonObject::JsonObject(std::unique_ptr<State> state) : state_(std::move(state)) {}
// A move hands over only the pointer, so views taken earlier stay valid with the new owner. The
// moved-from object has no state and must not be read.
JsonObject::JsonObject(JsonObject&&) noexcept = default;
JsonObject& JsonObject::operator=(JsonObject&&) noexcept = default;
JsonObject::~JsonObject() = default;

std::optional<std::string_view> JsonObject::string(std::string_view key) const {
  const auto value = state_->member(key);
  std::string_view text;
  if (!value || value->get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

std::optional<double> JsonObject::number(std::string_view key) const {
  const auto value = state_->member(key);
  if (!value || !value->is_number()) return std::nullopt;
  double number = 0;
  if (value->get_double().get(number) != simdjson::SUCCESS) return std::nullopt;
  return number;
}

std::optional<std::vector<std::string_view>> JsonObject::stringArray(std::string_view key) const {
  const auto value = state_->member(key);
  simdjson::dom::array array;
  if (!value || value->get_array().get(array) != simdjson::SUCCESS) return std::nullopt;
  std::vector<std::string_view> strings;
  strings.reserve(array.size());
  for (const auto element : array) {
    std::string_view text;
    // One element of another type rejects the whole list, so callers never get a partial one.
    if (element.get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
    strings.push_back(text);
  }
  return strings;
}

}  // namespace vf::threemf::detail
