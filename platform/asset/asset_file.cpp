/*
 * Turns a path into a mesh by choosing a reader from the extension, loading the file under a byte
 * cap and handing the bytes to the STL or OBJ parser. STL files first try a direct route that
 * skips the intermediate byte buffer. Both routes translate file read errors into AssetError, so
 * callers see one error type for files that cannot be read.
 */
#include "platform/asset/asset_file.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/asset/asset_error.h"
#include "platform/asset/detail/stl_facets.h"
#include "platform/asset/obj_reader.h"
#include "platform/asset/stl_reader.h"
#include "platform/io/read_file.h"

namespace vf::asset {

namespace {

AssetError assetError(const io::FileReadError& error, const std::filesystem::path& path) {
  // Only an exceeded cap keeps its own kind; every other read failure becomes unreadableFile.
  const auto kind = error.kind() == io::FileReadError::Kind::tooLarge
                        ? AssetError::Kind::fileTooLarge
                        : AssetError::Kind::unreadableFile;
  return AssetError(kind, path, error.localizedDescription());
}

std::vector<std::byte> readBytes(const std::filesystem::path& path, std::uint64_t maxBytes) {
  try {
    return io::readRegularFile(path, maxBytes);
  } catch (const io::FileReadError& error) {
    throw assetError(error, path);
  }
}

// A binary STL file whose size matches its count is read in blocks straight into the mesh;
// any other goes through its bytes.
std::optional<MeshAsset> readExactBinarySTLFile(const std::filesystem::path& path,
                                                std::uint64_t maxBytes, STLNormals normals) {
  try {
    const io::RegularFile file(path);
    // Thrown inside the try so that the handler below converts it like any other read error. A
    // file of exactly maxBytes passes.
    if (file.size() > maxBytes) throw io::FileReadError(io::FileReadError::Kind::tooLarge, path);
    return detail::readExactBinarySTLFile(file, normals);
  } catch (const io::FileReadError& error) {
    throw assetError(error, path);
  }
}

std::string lowercaseExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);  // the dot
  for (char& c : extension) {
    // Only ASCII letters change, whatever the locale: ".STL" ends up as "stl".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

}  // namespace

MeshAsset readSTLFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                      STLNormals normals) {
  // An empty result means the file is not an exact binary STL, so it is read again as a whole. A
  // read error throws instead of falling through.
  if (auto asset = readExactBinarySTLFile(path, maxBytes, normals)) return std::move(*asset);
  return readSTL(readBytes(path, maxBytes), normals);
}

MeshAsset readOBJFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
  return readOBJ(readBytes(path, maxBytes));
}

MeshAsset readMeshAssetFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
  const std::string extension = lowercaseExtension(path);
  if (extension == "stl") return readSTLFile(path, maxBytes);
  if (extension == "obj") return readOBJFile(path, maxBytes);
  const std::string name = path.filename().string();
  throw AssetError(AssetError::Kind::unsupportedFileType, path,
                   "The file \u201c" + name + "\u201d is not an STL or OBJ file.");
}

}  // namespace vf::asset
