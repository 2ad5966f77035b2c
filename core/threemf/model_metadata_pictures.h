#pragma once
// The pictures a 3MF model part names in its own metadata ("Thumbnail", covers), for the
// thumbnail search. Only the part's head is read: the model's metadata come before its
// resources, and a model part may be gigabytes of mesh.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vf::zip {
class ZipArchive;
}

namespace vf::threemf {

// The metadata names that may name a picture, in the order they are tried.
inline constexpr std::array<std::string_view, 6> kThumbnailMetadataNames = {
    "Thumbnail",       "Thumbnail_Large", "Thumbnail_Middle",
    "Thumbnail_Small", "DesignerCover",   "ProfileCover",
};

// How much of a model part the search reads at most to find its metadata.
inline constexpr std::uint64_t kMaxModelHeadBytes = std::uint64_t{16} << 20;

// The text of each "metadata" element by its "name", trimmed; empty texts are left out and a
// later value replaces an earlier one. Reading ends where the resources begin; a document
// that breaks off keeps the values completed before the break.
std::map<std::string, std::string> parseModelMetadata(std::string_view document);

// The part's bytes from its start through the start of its resources element, or all of it
// when shorter, but never more than maxBytes; none when the package has no such part.
// Throws zip::ZipError when the part cannot be read.
std::optional<std::string> readModelHead(zip::ZipArchive& package, std::string_view partName,
                                         std::uint64_t maxBytes = kMaxModelHeadBytes);

// The part names of the pictures the metadata name, in kThumbnailMetadataNames order, each
// resolved against the folder of the model part.
std::vector<std::string> metadataPictureNames(const std::map<std::string, std::string>& metadata,
                                              std::string_view modelPartName);

}  // namespace vf::threemf
