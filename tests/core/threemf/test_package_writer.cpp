/*
 * Builds ZIP archives and 3MF XML in memory, touching the disk just in writeTo. PackageWriter
 * keeps an ordered member list and hands it to writeZip, which passes over the members twice:
 * first for local headers and data, then for the central directory that points back at them. The
 * XML helpers nest as plain strings: a mesh goes into an object, objects into the resources of a
 * model, and that text into model() or part(). They insert text as given, without escaping, so a
 * caller must supply valid XML fragments.
 */
#include "tests/core/threemf/test_package_writer.h"

#include <zlib.h>

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace vf::threemf::testing {
namespace {

// ZIP fields are little-endian, so 0x0800 becomes the bytes 00 08. Bits above the low 16 are
// dropped; lengths and counts passed here must fit in 65535.
void put16(std::vector<std::byte>& out, std::uint32_t value) {
  out.push_back(static_cast<std::byte>(value & 0xFF));
  out.push_back(static_cast<std::byte>((value >> 8) & 0xFF));
}

// The low half goes first to keep the order little-endian: 0x04034b50 becomes 50 4B 03 04, which
// starts with "PK".
void put32(std::vector<std::byte>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void putText(std::vector<std::byte>& out, std::string_view text) {
  for (const char c : text)
    out.push_back(static_cast<std::byte>(c));
}

std::string deflateRaw(std::string_view data) {
  z_stream stream{};
  // Negative window bits select raw deflate, without the zlib header and trailer. ZIP method 8
  // expects exactly that, since the archive's own headers carry the checksum and sizes.
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The bound depends on the settings just initialised, so it must be asked for after
  // deflateInit2. It leaves room for the whole result, which lets a single Z_FINISH call complete.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  // Ending the stream before the status check frees zlib's state on the throwing path too. The
  // total_out count remains readable for the resize below.
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(stream.total_out);
  return out;
}

std::string number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

// Each member's figures are worked out once and written to both its headers, so a falsified CRC or
// size reads the same in both places. The compressed size and offset stay true, so a reader can
// still reach the following members. An empty list yields just the 22-byte end record.
std::vector<std::byte> writeZip(const std::vector<ZipMember>& members) {
  struct Written {
    std::uint32_t offset, crc, compressedSize, size;
    std::uint16_t method;
  };
  std::vector<std::byte> out;
  std::vector<Written> written;
  for (const ZipMember& member : members) {
    const std::string payload = member.deflate ? deflateRaw(member.content) : member.content;
    // ZIP defines the CRC over the uncompressed content, so it is taken from the content and not
    // from the payload.
    const auto trueCrc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(member.content.data()),
                                         static_cast<uInt>(member.content.size())));
    // The offset must be read before the header is appended. After a first stored member named "a"
    // with 3 bytes of content, the next offset is 30 + 1 + 3 = 34.
    const Written entry{
        static_cast<std::uint32_t>(out.size()), member.declaredCrc.value_or(trueCrc),
        static_cast<std::uint32_t>(payload.size()),
        member.declaredSize.value_or(static_cast<std::uint32_t>(member.content.size())),
        static_cast<std::uint16_t>(member.deflate ? 8 : 0)};
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0x0800);  // names in UTF-8
    put16(out, entry.method);
    // The time and date are constants, so the output does not depend on when the tests run.
    put16(out, 0);
    put16(out, 0x21);
    put32(out, entry.crc);
    put32(out, entry.compressedSize);
    put32(out, entry.size);
    put16(out, static_cast<std::uint32_t>(member.name.size()));
    put16(out, 0);
    putText(out, member.name);
    putText(out, payload);
    written.push_back(entry);
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Written& entry = written[i];
    put32(out, 0x02014b50);
    put16(out, 20);
    put16(out, 20);
    put16(out, 0x0800);
    put16(out, entry.method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, entry.crc);
    put32(out, entry.compressedSize);
    put32(out, entry.size);
    put16(out, static_cast<std::uint32_t>(members[i].name.size()));
    // No extra field, no comment, disk 0 and no file attributes.
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, entry.offset);
    putText(out, members[i].name);
  }
  // The directory runs from directoryOffset to here, so its size must be taken before the end
  // record is appended.
  const auto directorySize = static_cast<std::uint32_t>(out.size()) - directoryOffset;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // The count appears twice, for this disk and for the whole archive; they agree because there is
  // one disk.
  put16(out, static_cast<std::uint32_t>(members.size()));
  put16(out, static_cast<std::uint32_t>(members.size()));
  put32(out, directorySize);
  put32(out, directoryOffset);
  put16(out, 0);
  return out;
}

PackageWriter::PackageWriter() {
  part(
      "[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>)"
      R"(<Default Extension="png" ContentType="image/png"/>)"
      R"(<Default Extension="config" ContentType="text/xml"/>)"
      R"(</Types>)");
  part("_rels/.rels", rootRelationships("/3D/3dmodel.model"));
}

// Package part names start with "/" but ZIP member names do not, hence the stripping. Replacing
// removes the old member and appends the new one, so a replaced part moves to the end of the
// archive.
PackageWriter& PackageWriter::part(std::string_view name, std::string content, bool deflate) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  remove(name);
  // The two empty optionals make writeZip declare the true CRC and size.
  members_.push_back({std::string(name), std::move(content), deflate, {}, {}});
  return *this;
}

// A name that is not present leaves the list unchanged.
PackageWriter& PackageWriter::remove(std::string_view name) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  std::erase_if(members_, [&](const ZipMember& m) { return m.name == name; });
  return *this;
}

void PackageWriter::writeTo(const std::filesystem::path& path) const {
  const std::vector<std::byte> data = bytes();
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // A path that could not be opened also leaves the stream failed, so it is reported here too.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::string rootRelationships(std::string_view target) {
  return std::string(
             R"(<?xml version="1.0" encoding="UTF-8"?>)"
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Target=")") +
         std::string(target) +
         R"(" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>)"
         R"(</Relationships>)";
}

std::string modelXML(std::string_view resources, std::string_view build,
                     std::string_view extraAttributes) {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                    "\n";
  xml += R"(<model unit="millimeter" xml:lang="en-US" xmlns=")" + std::string(kCoreNamespace) +
         R"(" xmlns:m=")" + std::string(kMaterialNamespace) + R"(" xmlns:p=")" +
         std::string(kProductionNamespace) + "\"";
  // The space separates the attributes from the closing quote before them; XML requires it.
  if (!extraAttributes.empty()) xml += " " + std::string(extraAttributes);
  xml += ">\n <resources>\n" + std::string(resources) + " </resources>\n <build>\n" +
         std::string(build) + " </build>\n</model>\n";
  return xml;
}

// A vertex's position in the list is the index triangles refer to. Indices are not checked against
// the list, so an out-of-range or negative one is written as given.
std::string meshXML(const std::vector<TestVertex>& vertices,
                    const std::vector<TestTriangle>& triangles) {
  std::string xml = "<mesh>\n<vertices>\n";
  for (const TestVertex& v : vertices) {
    xml +=
        "<vertex x=\"" + number(v.x) + "\" y=\"" + number(v.y) + "\" z=\"" + number(v.z) + "\"/>\n";
  }
  xml += "</vertices>\n<triangles>\n";
  for (const TestTriangle& t : triangles) {
    xml += "<triangle v1=\"" + std::to_string(t.v1) + "\" v2=\"" + std::to_string(t.v2) +
           "\" v3=\"" + std::to_string(t.v3) + "\"";
    if (!t.extra.empty()) xml += " " + t.extra;
    xml += "/>\n";
  }
  xml += "</triangles>\n</mesh>\n";
  return xml;
}

std::string cubeMeshXML(double size) {
  std::vector<TestVertex> vertices;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. Index 5 is therefore
    // (size, 0, size).
    vertices.push_back({(i & 1) ? size : 0.0, (i & 2) ? size : 0.0, (i & 4) ? size : 0.0});
  }
  // Two triangles per face, in the order z = 0, z = size, y = 0, y = size, x = 0, x = size. All
  // are wound counter-clockwise seen from outside, so normals point outwards; swapping two indices
  // would turn a face inside out.
  const std::vector<TestTriangle> triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                               {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                               {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return meshXML(vertices, triangles);
}

std::string meshObjectXML(long long id, std::string_view mesh, std::string_view extraAttributes) {
  std::string xml = "<object id=\"" + std::to_string(id) + "\" type=\"model\"";
  if (!extraAttributes.empty()) xml += " " + std::string(extraAttributes);
  return xml + ">\n" + std::string(mesh) + "</object>\n";
}

std::string translation(double x, double y, double z) {
  // The 3MF matrix has twelve numbers: nine for an identity rotation, then the translation. For
  // (5, 0, 2) the text ends in "5 0 2".
  return "1 0 0 0 1 0 0 0 1 " + number(x) + " " + number(y) + " " + number(z);
}

}  // namespace vf::threemf::testing
