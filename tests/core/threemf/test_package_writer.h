#pragma once
// Test-only 3MF packages, built in memory: a small ZIP writer whose header fields a test may
// falsify (for damaged archives), a package writer that adds the content types and package
// relationships every 3MF file has, and helpers that write model XML.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vf::threemf::testing {

struct ZipMember {
  std::string name;
  std::string content;
  bool deflate = true;
  // Falsified header values, for damaged archives; the true values otherwise.
  std::optional<std::uint32_t> declaredCrc;
  std::optional<std::uint32_t> declaredSize;
};

// A ZIP archive of the members, in order (no ZIP64: members stay below 4 GiB).
std::vector<std::byte> writeZip(const std::vector<ZipMember>& members);

class PackageWriter {
 public:
  // "[Content_Types].xml" and "_rels/.rels" naming "/3D/3dmodel.model" as the root model.
  PackageWriter();

  // Sets the member (a leading "/" is dropped), replacing one of the same name.
  PackageWriter& part(std::string_view name, std::string content, bool deflate = true);
  // The root model part "3D/3dmodel.model".
  PackageWriter& model(std::string xml) { return part("3D/3dmodel.model", std::move(xml)); }
  PackageWriter& remove(std::string_view name);

  std::vector<ZipMember>& members() { return members_; }
  std::vector<std::byte> bytes() const { return writeZip(members_); }
  std::shared_ptr<const std::vector<std::byte>> shared() const {
    return std::make_shared<const std::vector<std::byte>>(bytes());
  }
  void writeTo(const std::filesystem::path& path) const;

 private:
  std::vector<ZipMember> members_;
};

inline constexpr std::string_view kCoreNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
inline constexpr std::string_view kMaterialNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
inline constexpr std::string_view kProductionNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";

// The package relationships with one relationship of the 3MF model type to `target`.
std::string rootRelationships(std::string_view target);

// A model part: the core namespace as default, "m" for materials and "p" for production, plus
// `extraAttributes` on the model element; `resources` and `build` are the elements' content.
std::string modelXML(std::string_view resources, std::string_view build,
                     std::string_view extraAttributes = "");

struct TestVertex {
  double x, y, z;
};
struct TestTriangle {
  long long v1, v2, v3;
  std::string extra = {};  // further attributes, e.g. R"(pid="2" p1="0")"
};

// A <mesh> with the vertices and triangles.
std::string meshXML(const std::vector<TestVertex>& vertices,
                    const std::vector<TestTriangle>& triangles);

// The unit cube's 8 vertices and 12 triangles, the cube spanning (0,0,0)–(size,size,size).
std::string cubeMeshXML(double size = 1.0);

// <object id=… type="model" extra…>mesh</object>.
std::string meshObjectXML(long long id, std::string_view mesh,
                          std::string_view extraAttributes = "");

// A transform attribute value for a translation.
std::string translation(double x, double y, double z);

}  // namespace vf::threemf::testing
