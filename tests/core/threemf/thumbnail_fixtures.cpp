/*
 * Generates PNG pictures and cube packages as test input. Pictures are filled pixel by pixel,
 * encoded and returned as strings, the form PackageWriter::part takes. cubePackage starts from a
 * default PackageWriter and swaps in its own model and root relationships; the caller can then add
 * further parts to the returned writer.
 */
#include "tests/core/threemf/thumbnail_fixtures.h"

#include "core/threemf/package_relationships.h"
#include "platform/image/png_writer.h"

namespace vf::threemf::testing {
namespace {

std::string asText(const std::vector<std::byte>& bytes) {
  // PNG data contains zero bytes, so the length is passed explicitly; otherwise the string would
  // end at the first one.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string bandedPngBytes(int width, int height, int edge, RGBA sides, RGBA middle) {
  image::Image picture;
  picture.width = width;
  picture.height = height;
  // Four bytes per pixel, widened before multiplying so the product is not computed in int.
  picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With width 10 and edge 3, columns 0 to 2 and 7 to 9 are sides and 3 to 6 are middle. An
      // edge of 0 leaves no sides.
      const RGBA c = x < edge || x >= width - edge ? sides : middle;
      std::uint8_t* p = picture.pixel(x, y);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return asText(image::encodePNG(picture));
}

std::string pngBytes(int width, int height, RGBA colour) {
  return bandedPngBytes(width, height, 0, colour, colour);
}

std::string relationshipsXML(const std::vector<Relationship>& relationships) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  int id = 0;
  for (const Relationship& relationship : relationships) {
    // Ids count up from rel0, so they stay unique even when two relationships are identical.
    xml += "<Relationship Target=\"" + relationship.target + "\" Id=\"rel" + std::to_string(id++) +
           "\" Type=\"" + std::string(relationship.type) + "\"/>";
  }
  return xml + "</Relationships>";
}

std::string cubeModelWithMetadata(
    const std::vector<std::pair<std::string, std::string>>& metadata) {
  std::string model = modelXML(meshObjectXML(1, cubeMeshXML(10)), R"(<item objectid="1"/>)");
  std::string elements;
  for (const auto& [name, value] : metadata) {
    elements += "<metadata name=\"" + name + "\">" + value + "</metadata>\n";
  }
  // modelXML writes a resources element for any input, so the search succeeds.
  model.insert(model.find("<resources"), elements);
  return model;
}

PackageWriter cubePackage(const std::vector<Relationship>& relationships, bool withStartPart) {
  std::vector<Relationship> all;
  if (withStartPart) all.push_back({kStartPartRelationshipType, "/3D/3dmodel.model"});
  all.insert(all.end(), relationships.begin(), relationships.end());
  // The constructor has already added a root relationships part naming the model. Setting the part
  // again replaces it, so without the start part no such relationship remains.
  PackageWriter package;
  package.model(cubeModelWithMetadata({}));
  package.part("_rels/.rels", relationshipsXML(all));
  return package;
}

}  // namespace vf::threemf::testing
