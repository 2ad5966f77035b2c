#pragma once
// Finds the "assemble_item" tags of the model settings as the pattern
//   <assemble_item[^>]*object_id="(\d+)"[^>]*transform="([^"]+)"
// does (with ASCII digits for \d): every match, left to right, each search resuming after the
// previous match. Runs in time linear in the text.

#include <string_view>
#include <vector>

namespace vf::threemf::detail {

struct AssembleItemMatch {
  std::string_view objectID;   // the digits
  std::string_view transform;  // the value, up to the next quote

  friend bool operator==(const AssembleItemMatch&, const AssembleItemMatch&) = default;
};

std::vector<AssembleItemMatch> findAssembleItems(std::string_view text);

}  // namespace vf::threemf::detail
