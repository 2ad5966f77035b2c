/*
 * Collects members in a list and serialises them only when bytes(), open() or writeTo() is called.
 * Members are therefore added first, then falsified through last(), then written; later changes do
 * not reach a package already opened. The named helpers take their member names from xs_members,
 * so tests and reader agree on the layout. The JSON helpers join their arguments without escaping.
 */
#include "tests/core/xs/xs_package_writer.h"

#include <fstream>
#include <stdexcept>

#include "core/xs/xs_reader.h"

namespace vf::xs_testing {

XSPackageWriter& XSPackageWriter::member(std::string name, std::string content, bool deflate) {
  ZipMember added;
  added.name = std::move(name);
  added.content = std::move(content);
  added.deflate = deflate;
  members_.push_back(std::move(added));
  return *this;
}

XSPackageWriter& XSPackageWriter::device(std::string_view id, std::string json) {
  return member(xs_members::device(id), std::move(json));
}

XSPackageWriter& XSPackageWriter::canvas(std::string_view id, std::string json) {
  return member(xs_members::canvas(id), std::move(json));
}

XSPackageWriter& XSPackageWriter::chunk(std::string_view canvasId, std::int64_t index,
                                        std::string json) {
  // Even chunks are deflated and odd ones stored, so tests with several chunks cover both forms.
  // For -1 the remainder is -1, so it is stored.
  return member(xs_members::displayChunk(canvasId, index), std::move(json), index % 2 == 0);
}

XSPackageWriter& XSPackageWriter::vector(std::string_view bucket, std::uint64_t n,
                                         std::string json) {
  // The reverse of chunk(): file 0 is stored, file 1 deflated.
  return member(xs_members::vectorFile(bucket, n), std::move(json), n % 2 == 1);
}

// Searches from the back, so of two members with one name the later is returned. The reference
// holds only until the next member is added, as the vector may move its elements. An unknown name
// throws, so a typo cannot leave a test running on undamaged data.
ZipMember& XSPackageWriter::last(std::string_view name) {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (it->name == name) return *it;
  throw std::logic_error("no member " + std::string(name));
}

std::vector<std::byte> XSPackageWriter::bytes() const {
  return threemf::testing::writeZip(members_);
}

XSPackage XSPackageWriter::open(const XSPackageLimits& limits) const {
  return XSPackage::fromBytes(std::make_shared<const std::vector<std::byte>>(bytes()), limits);
}

void XSPackageWriter::writeTo(const std::filesystem::path& path) const {
  const auto data = bytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string projectJSON(const std::vector<std::string>& canvasIds, std::string_view deviceId) {
  std::string canvases;
  for (const auto& id : canvasIds)
    canvases += (canvases.empty() ? "\"" : ",\"") + id + "\"";
  return R"({"projectName":"Demo","activeDeviceId":")" + std::string(deviceId) +
         R"(","version":"1.2","modules":{"canvases":[)" + canvases + "]}}";
}

std::string chunkJSON(std::string_view canvasId, std::int64_t index,
                      const std::vector<std::string>& elements) {
  std::string list;
  for (const auto& element : elements)
    list += (list.empty() ? "" : ",") + element;
  return R"({"canvasId":")" + std::string(canvasId) + R"(","chunkIndex":)" + std::to_string(index) +
         R"(,"displays":[)" + list + "]}";
}

}  // namespace vf::xs_testing
