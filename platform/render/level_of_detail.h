#pragma once
// A level of detail for snapshots: a mesh with far more triangles than the picture has samples
// is drawn from its vertex-clustered copy, on cells finer than the picture's samples where
// the mesh comes nearest to the camera. Setting up a million sub-pixel triangles is most of a
// software rasteriser's frame; the clustered copy gives the same picture from a fraction of
// them. The on-screen view never uses it.

#include <cstddef>
#include <cstdint>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf::render {

// A mesh is clustered when it has more triangles than this many per sample of the picture.
inline constexpr std::int64_t kSnapshotTrianglesPerSample = 1;

// Replaces, in `scene`, the geometry of every drawn mesh with more triangles than a snapshot
// of `pixelWidth` × `pixelHeight` pixels and `samples` samples per pixel has samples by its
// clustered copy (scene::clusteredGeometry) on cells as wide as the spacing of the samples
// (1/sqrt(samples) of a pixel) where the mesh comes nearest the camera, so finer than that
// over the rest of it; the camera is the one the snapshot draws with (as the renderer picks
// it), and a mesh several nodes show takes the finest cell any of them needs. The
// full-resolution geometry is let go. A mesh that reaches the camera's plane, or that cannot
// be clustered, is left as it is. Returns how many geometries were replaced.
std::size_t simplifyForSnapshot(scene::Scene& scene, const scene::Node* pointOfView, int pixelWidth,
                                int pixelHeight, int samples);

}  // namespace vf::render
