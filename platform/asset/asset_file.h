#pragma once
// Reading mesh files by path. Every path goes through the one regular-file reader, so a FIFO,
// a device or a link to one is refused at once, and no file is read past its size or the cap.

#include <cstdint>
#include <filesystem>

#include "platform/asset/mesh_asset.h"
#include "platform/asset/stl_reader.h"

namespace vf::asset {

// Files above this size are refused (a binary STL of about 43 million triangles).
inline constexpr std::uint64_t maximumAssetFileBytes = std::uint64_t{2} << 30;

// readSTL / readOBJ over the file's bytes. Throws AssetError (unreadableFile, fileTooLarge).
MeshAsset readSTLFile(const std::filesystem::path& path,
                      std::uint64_t maxBytes = maximumAssetFileBytes,
                      STLNormals normals = STLNormals::facet);
MeshAsset readOBJFile(const std::filesystem::path& path,
                      std::uint64_t maxBytes = maximumAssetFileBytes);

// The reader chosen by the extension, in any letter case: "stl" or "obj"; any other extension
// throws AssetError.unsupportedFileType before the file is opened.
MeshAsset readMeshAssetFile(const std::filesystem::path& path,
                            std::uint64_t maxBytes = maximumAssetFileBytes);

}  // namespace vf::asset
