#pragma once
// Decoding JSON text written in a test with one record decoder.

#include <optional>
#include <string>

#include "platform/json/decoding.h"

namespace vf::xcs::testing {

template <class F>
auto decodeJson(const std::string& json, F&& decode) {
  const json::Document document(json);
  const json::Value root = document.root();
  return decode(root);
}

// The error the decoder throws for the text, or none when it decodes.
template <class F>
std::optional<json::DecodingError> decodeError(const std::string& json, F&& decode) {
  try {
    decodeJson(json, decode);
  } catch (const json::DecodingError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace vf::xcs::testing
