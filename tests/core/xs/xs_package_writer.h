#pragma once
// Test-only XS packages, built in memory over the 3MF tests' ZIP writer: members stored or
// deflated, in the order they were added, with falsified CRCs and sizes where a test asks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/xs/xs_package.h"
#include "tests/core/threemf/test_package_writer.h"

namespace vf::xs_testing {

using threemf::testing::ZipMember;

class XSPackageWriter {
 public:
  // Adds a member; a second member of the same name is added too (both are kept).
  XSPackageWriter& member(std::string name, std::string content, bool deflate = true);
  XSPackageWriter& project(std::string json) { return member("project.json", std::move(json)); }
  XSPackageWriter& device(std::string_view id, std::string json);
  XSPackageWriter& canvas(std::string_view id, std::string json);
  XSPackageWriter& chunk(std::string_view canvasId, std::int64_t index, std::string json);
  XSPackageWriter& vector(std::string_view bucket, std::uint64_t n, std::string json);

  // The last member added of that name, for falsifying its headers.
  ZipMember& last(std::string_view name);

  std::vector<std::byte> bytes() const;
  XSPackage open(const XSPackageLimits& limits = {}) const;
  void writeTo(const std::filesystem::path& path) const;

 private:
  std::vector<ZipMember> members_;
};

// A project document naming the canvases and the device.
std::string projectJSON(const std::vector<std::string>& canvasIds,
                        std::string_view deviceId = "dev1");

// A chunk document holding the display elements (JSON texts) in order.
std::string chunkJSON(std::string_view canvasId, std::int64_t index,
                      const std::vector<std::string>& elements);

}  // namespace vf::xs_testing
