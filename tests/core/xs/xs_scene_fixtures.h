#pragma once
// What the XS scene, loader and thumbnail tests build their packages from: canvas descriptors,
// element texts, pictures and models as member contents, and the log lines a piece of work
// writes in one category.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"

namespace vf::xs_testing {

// A canvas descriptor: id, title and the layout's chunk indexes, plus raw members
// (",\"key\":value..." without the leading comma).
std::string canvasJSON(std::string_view id, std::string_view title,
                       const std::vector<long long>& chunkIndexes, std::string_view extra = {});

// A 3D canvas descriptor with a consumable of the given origin and sizes.
std::string canvas3DJSON(std::string_view id, double x, double y, double z, double sizeX,
                         double sizeY, double sizeZ);

// A path element with its own data, in the element's transform members.
std::string pathJSON(std::string_view id, std::string_view dPath, std::string_view extra = {});

// A PNG of width × height pixels, all of one RGBA colour.
std::string pngBytes(int width, int height, unsigned rgba = 0xff0000ff);

// Standard base64 of the bytes, with padding.
std::string base64(std::string_view bytes);

// A model-resource document holding the bytes as base64 after `prefix`.
std::string modelResourceJSON(std::string_view bytes, std::string_view filename,
                              std::string_view prefix = "data:model/stl;base64,");

// The lines `work` writes to standard error in the category, as "level: text", in order. Debug
// logging is on while it runs. Exceptions of `work` pass through after the capture ends.
std::vector<std::string> categoryLines(std::string_view category,
                                       const std::function<void()>& work);

// The names of the node's direct children, in order.
std::vector<std::string> childNames(const scene::Node& node);

// The world positions of the vertices of the node's first geometry, in the node's space.
std::vector<scene::Vec3> vertices(const scene::Node& node);

}  // namespace vf::xs_testing
