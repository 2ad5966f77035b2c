#pragma once
// JSON texts of display elements for the XS tests: one complete element of every kind, and
// helpers to decode an element and to capture the log lines it writes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/xs/xs_display_elements.h"

namespace vf::xs_testing {

// A text style with the eight members every style must have.
inline constexpr std::string_view kStyle =
    R"({"fontSize":12,"fontFamily":"Arial","fontSubfamily":"Regular","fontSource":"system",)"
    R"("letterSpacing":0,"leading":1.2,"align":"left","isUppercase":false})";

inline constexpr std::string_view kFontData =
    R"({"fontInfo":{"unitsPerEm":1000,"lineHeight":1.2,"ascent":800,"descent":-200,)"
    R"("capHeight":700,"xHeight":500,"lineGap":0},"glyphData":{}})";

// One element of each of the ten kinds with every member it requires, for an element id.
std::string fullElement(XSDisplayTypeName kind, std::string_view id = "e1");

// The element JSON with one member replaced ("key":value) or, for an empty value, removed.
std::string withMember(std::string json, std::string_view key, std::string_view value);

// Decodes one element; throws json::DecodingError for a header that cannot be read.
XSAnyDisplay decodeElement(std::string_view json);

// The log lines (text after "error: ") written by `work`, in order.
std::vector<std::string> loggedLines(const std::function<void()>& work);

}  // namespace vf::xs_testing
