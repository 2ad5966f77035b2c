#pragma once
// The members of an XS package and the two reads that belong to no single document: the device
// document's bytes and the vector-path lookup in the shared vector files.
//
// Member names are built as plain text from fixed parts and values taken from other documents,
// each value inserted unchanged ("devices/device-" + id + ".json"); nothing is escaped, because
// a name is only ever a key inside the package.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/xs/xs_package.h"
#include "platform/base/error.h"

namespace vf {

// A member the package needed and does not have. It has no text of its own for users: they see
// the generic description, "… (XSReaderError.missingFile("project.json"))".
class XSReaderError : public Error {
 public:
  enum class Kind { missingFile };

  // `path` without a leading "/": "project.json", "canvases/" + id + ".json".
  static XSReaderError missingFile(std::string path) {
    return XSReaderError(Kind::missingFile, std::move(path));
  }

  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  std::string debugName() const override;

 private:
  XSReaderError(Kind kind, std::string path) : kind_(kind), path_(std::move(path)) {}
  Kind kind_;
  std::string path_;
};

// The member names of the package layout.
namespace xs_members {
inline constexpr std::string_view kProject = "project.json";
inline constexpr std::string_view kCover = "resources/project-cover.png";
std::string device(std::string_view deviceId);
std::string canvas(std::string_view canvasId);
// "canvases/" + id + "/displays-" + index + ".json"; a negative index is written with its sign
// and names a member no package holds.
std::string displayChunk(std::string_view canvasId, std::int64_t chunkIndex);
std::string vectorFile(std::string_view bucketType, std::uint64_t n);
}  // namespace xs_members

struct XSReader {
  // One vector file: SVG path data keyed by vector hash. JSON key "entries", required, an
  // object whose values are all strings.
  struct VectorChunk {
    std::map<std::string, std::string, std::less<>> entries;

    // Throws the JSON layer's decoding error.
    static VectorChunk decode(std::span<const std::byte> json);
  };

  // The bytes of "devices/device-" + id + ".json", none when the package has no such member.
  // Throws zip::ZipError when the member cannot be read. The bytes are not decoded here.
  static std::optional<std::vector<std::byte>> deviceData(std::string_view id, XSPackage& archive);

  // The path data stored for `hash` in the bucket's vector files, searched from data-0 upwards:
  // the first file holding the hash answers; an absent file ends the search with none; a file
  // that cannot be read, or does not decode, ends it with that error (so a damaged data-1 hides
  // data-2 and later). Each file is read and decoded at most once per open package; the answers
  // are those of reading the files again on every call.
  static std::optional<std::string> vectorPathData(std::string_view hash,
                                                   std::string_view bucketType, XSPackage& archive);
  // The same answer without a copy: the memoised entry, which lives as long as the package is
  // open, or null for none. Many paths may name one large entry.
  static const std::string* findVectorPathData(std::string_view hash, std::string_view bucketType,
                                               XSPackage& archive);
};

}  // namespace vf
