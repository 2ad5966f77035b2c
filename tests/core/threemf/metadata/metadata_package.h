#pragma once
// Small 3MF packages for the metadata tests, written in memory from text members.

#include <string>
#include <utility>
#include <vector>

#include "core/threemf/metadata/slicer_metadata.h"
#include "tests/platform/zip/raw_zip.h"

namespace vf::threemf::testing {

using Members = std::vector<std::pair<std::string, std::string>>;

// A ZIP of deflated members; names are written as given (no leading "/").
inline PackageBytes makePackage(const Members& members) {
  std::vector<zip::testing::RawMember> raw;
  for (const auto& [name, content] : members) {
    raw.push_back(zip::testing::deflatedMember(name, zip::testing::bytesOf(content)));
  }
  return std::make_shared<const std::vector<std::byte>>(zip::testing::writeRawZip(raw));
}

inline PackageBytes bytesPackage(std::string_view text) {
  return std::make_shared<const std::vector<std::byte>>(zip::testing::bytesOf(text));
}

}  // namespace vf::threemf::testing
