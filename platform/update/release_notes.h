#pragma once
// Release notes as plain text. Feed descriptions are usually HTML; the application shows them
// as plain text and never renders markup from the network.

#include <string>
#include <string_view>

namespace vf::update {

// The readable text of an HTML fragment: tags removed (script and style with their content),
// block ends and <br> as line breaks, list items with a bullet, the common named entities and
// numeric character references decoded, spaces collapsed, at most one empty line in a row.
// Text without markup keeps its line breaks; only its references are decoded.
std::string plainTextFromHtml(std::string_view html);

}  // namespace vf::update
