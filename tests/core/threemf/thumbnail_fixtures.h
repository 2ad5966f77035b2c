#pragma once
// Generated packages and pictures for the 3MF thumbnail tests and the thumbnail fixture writer.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/url/url.h"
#include "tests/core/threemf/test_package_writer.h"
#include "tests/support/temp_folder.h"

namespace vf::threemf::testing {

struct RGBA {
  std::uint8_t r, g, b, a = 255;
};

// A PNG of one colour.
std::string pngBytes(int width, int height, RGBA colour);
// A PNG whose columns left of `edge` and from width - edge on are `sides`, the rest `middle`.
std::string bandedPngBytes(int width, int height, int edge, RGBA sides, RGBA middle);

struct Relationship {
  std::string_view type;
  std::string target;
};

// The root relationships part with these relationships, in order.
std::string relationshipsXML(const std::vector<Relationship>& relationships);

// A package with a 10 mm cube as its root model "/3D/3dmodel.model" and these root
// relationships; the start-part relationship is added first unless `withStartPart` is false.
PackageWriter cubePackage(const std::vector<Relationship>& relationships = {},
                          bool withStartPart = true);

// The root model of cubePackage() with metadata elements (name, value) before its resources.
std::string cubeModelWithMetadata(const std::vector<std::pair<std::string, std::string>>& metadata);

// The tests write their packages (as bytes()) into temporary folders.
using vf::testing::TempFolder;

}  // namespace vf::threemf::testing
