#pragma once
// The 3D models that laser projects embed as base64 text: binary STL read here, PLY through
// the PLY reader, given the shared model look and placed on the 3D canvas.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/viewer/stl_file_loader.h"
#include "platform/scene/geometry.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"

namespace vf {

// A binary STL: vertex and normal sources (3 n each, every triangle its own three vertices
// carrying its facet normal) and one triangle element with indices 0 ... 3 n - 1; no
// material. Null for fewer than 84 bytes, a count of 0 or bytes too short for the count.
std::shared_ptr<scene::Geometry> makeBinarySTLGeometry(std::span<const std::byte> bytes);

// Gives every geometry of the subtree the default model material (makeDefaultModelMaterial(),
// the look STL, PLY and 3D-text meshes share) in each of its material slots (at least one).
void applyDefaultModelMaterial(scene::Node& node);

// The bytes of embedded model text: what follows the first comma (a data-URL prefix) or the
// whole text, decoded as base64 with characters outside the alphabet passed over. Nothing for
// invalid base64 or no bytes.
std::optional<std::vector<std::byte>> decodeEmbeddedModelData(std::string_view data);

// PLY when flagged as a point cloud or the lower-cased file name ends in ".ply"; else STL.
bool isEmbeddedPLYModel(std::optional<std::string_view> filename, bool isPointCloudModel);

// The model node of the bytes: PLY (a point cloud in full colour without faces, a mesh with
// them) or binary STL with the default model material. Null when the bytes give no model.
std::shared_ptr<scene::Node> makeEmbeddedModelNode(std::span<const std::byte> bytes, bool asPLY);

// Where a 3D canvas's material block sits: its extents and its offset from the canvas origin.
struct MaterialBlock {
  float sizeX = 0;
  float sizeY = 0;
  float originX = 0;
  float originY = 0;
  float originZ = 0;
};

// (x - A, B - y, z - originZ) with A = sizeX / 2 + originX, B = sizeY / 2 + originY: where a
// 3D element at (x, y, z) on the canvas sits in a scene whose origin is the centre of the
// block's base.
scene::Vec3 canvasBlockPosition(double x, double y, double z, const MaterialBlock& block);

// The empty container that places a model on the canvas whose scene origin is the centre of
// the block's base. A matrix of exactly 16 numbers (column-major, Y up, Z along the canvas's
// y) becomes the transform with its axes swapped into scene Z up; otherwise the container
// sits at canvasBlockPosition(x, y, z, block).
std::shared_ptr<scene::Node> makeModelContainerNode(std::span<const double> matrix, double x,
                                                    double y, double z, const MaterialBlock& block);

// What makeModel3DNode reads of a 3D model element: `data` and `filename` are those of its
// serialized model data, `data` absent when the element has no model data or no serialized
// data.
struct EmbeddedModel {
  std::vector<double> matrix;
  double x = 0;
  double y = 0;
  double z = 0;
  std::optional<std::string> data;
  std::optional<std::string> filename;
  bool isPointCloudModel = false;
};

// The placed container holding the model as its only child, or null when the element gives
// no model (no data, undecodable or empty base64, a PLY without vertices or whose header does
// not parse, bytes that are not a binary STL). Never throws or logs; the caller names it.
std::shared_ptr<scene::Node> makeModel3DNode(const EmbeddedModel& model,
                                             const MaterialBlock& block);

}  // namespace vf
