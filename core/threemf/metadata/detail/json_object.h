#pragma once
// A JSON document whose top level is an object, read with simdjson's DOM parser, and the few
// member reads the slicer settings need. Views stay valid while the JsonObject lives.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vf::threemf::detail {

class JsonObject {
 public:
  // None when the bytes are not valid UTF-8 JSON (a leading byte-order mark is skipped), nest
  // deeper than kMaxDepth, or hold something other than an object at the top level.
  static std::optional<JsonObject> parse(std::string_view bytes);

  JsonObject(JsonObject&&) noexcept;
  JsonObject& operator=(JsonObject&&) noexcept;
  ~JsonObject();

  // Each read looks at the member with that key (the last one when a key repeats) and gives
  // none when it is missing or of another JSON type.
  std::optional<std::string_view> string(std::string_view key) const;
  // A JSON number (booleans are not numbers), as a double.
  std::optional<double> number(std::string_view key) const;
  // An array whose elements all are strings; any other element makes the whole array absent.
  std::optional<std::vector<std::string_view>> stringArray(std::string_view key) const;

  static constexpr std::size_t kMaxDepth = 1024;

 private:
  struct State;
  explicit JsonObject(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vf::threemf::detail
