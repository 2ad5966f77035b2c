// threemf-write-thumbnail-fixtures DIR: writes generated 3MF files for the thumbnail paths
// into DIR, to be drawn with vf-render and looked at:
//   plate_picture.3mf  the multi-plate project with a plate picture under "Metadata" (fitted)
//   cover_picture.3mf  a cube whose package thumbnail lies outside "Metadata" (filled)
//   no_picture.3mf     the multi-plate project without any picture (rendered from above)
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/threemf/package_relationships.h"
#include "platform/image/png_writer.h"
#include "tests/core/threemf/project_fixtures.h"
#include "tests/core/threemf/thumbnail_fixtures.h"

namespace {

using namespace vf::threemf::testing;

// A plate picture as slicers write them: transparent around an orange disc and a blue square.
std::string platePicture(int size) {
  vf::image::Image picture;
  picture.width = picture.height = size;
  picture.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = picture.pixel(x, y);
      const double dx = x - size * 0.35, dy = y - size * 0.5;
      if (std::hypot(dx, dy) < size * 0.25) {
        p[0] = 255, p[1] = 140, p[2] = 0, p[3] = 255;
      } else if (x > size * 0.62 && x < size * 0.9 && y > size * 0.36 && y < size * 0.64) {
        p[0] = 30, p[1] = 90, p[2] = 220, p[3] = 255;
      }
    }
  }
  const auto bytes = vf::image::encodePNG(picture);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

PackageWriter withRelationship(PackageWriter package, std::string_view type,
                               const std::string& target) {
  package.part("_rels/.rels",
               relationshipsXML({{vf::threemf::kStartPartRelationshipType, "/3D/3dmodel.model"},
                                 {type, target}}));
  return package;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: threemf-write-thumbnail-fixtures DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    withRelationship(bambuProjectPackage(), vf::threemf::kCoverThumbnailMiddleRelationshipType,
                     "/Metadata/plate_1.png")
        .part("Metadata/plate_1.png", platePicture(512))
        .writeTo(folder / "plate_picture.3mf");
    withRelationship(cubePackage(), vf::threemf::kThumbnailRelationshipType,
                     "/Thumbnails/thumbnail.png")
        .part("Thumbnails/thumbnail.png",
              bandedPngBytes(400, 200, 60, {30, 90, 220}, {255, 140, 0}))
        .writeTo(folder / "cover_picture.3mf");
    bambuProjectPackage().writeTo(folder / "no_picture.3mf");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "threemf-write-thumbnail-fixtures: %s\n", error.what());
    return 1;
  }
  return 0;
}
