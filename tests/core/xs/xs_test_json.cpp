/*
 * Supplies element JSON for decoding tests, edits single members of it, decodes it and collects
 * the error lines logged meanwhile. The helpers chain: text from fullElement can go through
 * withMember to change or drop a member, then into decodeElement, run inside loggedLines when the
 * log matters. Edits work on the text and not on a parsed tree, so the untouched members keep
 * their order and spelling.
 */
#include "tests/core/xs/xs_test_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/json/decoding.h"

namespace vf::xs_testing {

// The shared head ends in a comma, so each kind has to add at least one member after it to stay
// valid JSON.
std::string fullElement(XSDisplayTypeName kind, std::string_view id) {
  const std::string head =
      R"({"id":")" + std::string(id) + R"(","type":")" + std::string(toString(kind)) + "\",";
  const std::string box =
      R"("x":1,"y":2,"width":30,"height":40,"layerTag":"#ff0000","visible":true,"zOrder":3.5)";
  switch (kind) {
    case XSDisplayTypeName::path:
      return head + R"("x":1,"y":2,"width":30,"height":40,"angle":90,"scale":{"x":2,"y":3},)"
                    R"("skew":{"x":0.1,"y":0.2},"offsetX":5,"offsetY":6,"layerTag":"#00befe",)"
                    R"("visible":false,"dPath":"M0 0 L10 0","vectorRef":{"vectorHash":"h1",)"
                    R"("bucketType":"PATH"},"isClosePath":true,"zOrder":4,"groupTag":"g1"})";
    case XSDisplayTypeName::text:
      return head +
             R"("x":1,"y":2,"width":30,"height":40,"angle":0,"offsetX":5,"offsetY":6,)"
             R"("layerTag":"#ff0000","visible":true,"text":"Hello","style":)" +
             std::string(kStyle) + R"(,"fontData":)" + std::string(kFontData) + R"(,"zOrder":1})";
    case XSDisplayTypeName::bitmap:
      return head + R"("x":1,"y":2,"width":30,"height":40,"angle":45,"offsetX":5,"offsetY":6,)"
                    R"("layerTag":"","visible":true,"resourcePath":"resources/b1.png","zOrder":2})";
    case XSDisplayTypeName::rect:
    case XSDisplayTypeName::circle:
    case XSDisplayTypeName::star:
    case XSDisplayTypeName::regularPolygon:
      return head + box + "}";
    case XSDisplayTypeName::line:
      return head + R"("x":1,"y":2,"layerTag":"#ff0000","visible":true,)"
                    R"("endPoint":{"x":3,"y":4},"zOrder":1})";
    case XSDisplayTypeName::text3d:
      return head +
             R"("matrix":[1,0,0,0],"x":150,"y":100,"z":10,"sizeX":20,"sizeY":10,)"
             R"("sizeZ":2,"visible":true,"text":"3D","style":)" +
             std::string(kStyle) + "}";
    case XSDisplayTypeName::model3d:
      return head + R"("matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],"x":1,"y":2,"z":3,)"
                    R"("sizeX":4,"sizeY":5,"sizeZ":6,"visible":true,)"
                    R"("modelDataRef":"resources/m1.json","isPointCloudModel":true,)"
                    R"("isWhiteModel":true})";
    // An unknown kind leaves the switch and gets a header with a lone "x" member from the last
    // return.
    case XSDisplayTypeName::unknown:
      break;
  }
  return head + R"("x":0})";
}

// Cuts the old member out and appends the new one at the end: {"a":1,"b":2} with "a" set to 3
// becomes {"b":2,"a":3}. The search takes the first match at any depth, so a key that also occurs
// in a nested object must come first in the outer one.
std::string withMember(std::string json, std::string_view key, std::string_view value) {
  // The colon keeps a string value that equals the key from matching; it must follow the quote
  // directly, without a space.
  const std::string quoted = "\"" + std::string(key) + "\":";
  auto start = json.find(quoted);
  if (start != std::string::npos) {
    // The member's value ends at the first "," or "}" outside brackets and strings.
    std::size_t end = start + quoted.size();
    int depth = 0;
    bool inString = false;
    for (; end < json.size(); ++end) {
      const char c = json[end];
      if (inString) {
        // Steps over the escaped character together with the loop's own increment, so an escaped
        // quote does not end the string.
        if (c == '\\')
          ++end;
        else if (c == '"')
          inString = false;
      } else if (c == '"') {
        inString = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        // A closing bracket at depth 0 belongs to the enclosing object and stays in the text.
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    // One comma goes with the member: the one after it or, for the last member, the one before it.
    // A lone member has neither.
    if (end < json.size() && json[end] == ',') {
      ++end;
    } else if (start > 0 && json[start - 1] == ',') {
      --start;
    }
    json.erase(start, end - start);
  }
  if (value.empty()) return json;
  const auto close = json.rfind('}');
  // The object is empty when its closing brace is the first character after the opening one and
  // spaces; a comma there would break the JSON.
  const bool empty = json.find_first_not_of(" {", json.find('{')) == close;
  json.insert(close, (empty ? "" : ",") + quoted + std::string(value));
  return json;
}

XSAnyDisplay decodeElement(std::string_view json) {
  // The document is a named local so that it stays alive while its root is being decoded.
  const json::Document document(json);
  return decodeXSAnyDisplay(document.root());
}

std::vector<std::string> loggedLines(const std::function<void()>& work) {
  ::testing::internal::CaptureStderr();
  // The capture must end before the exception goes on, or the next capture would fail; the text
  // collected so far is dropped.
  try {
    work();
  } catch (...) {
    ::testing::internal::GetCapturedStderr();
    throw;
  }
  std::istringstream lines(::testing::internal::GetCapturedStderr());
  std::vector<std::string> out;
  // Keeps error lines of this one category and strips the level too, whereas categoryLines leaves
  // the level in.
  constexpr std::string_view kPrefix = "[com.tallowbrook.vistaform:XSDisplayElements] error: ";
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kPrefix)) out.push_back(line.substr(kPrefix.size()));
  }
  return out;
}

}  // namespace vf::xs_testing
