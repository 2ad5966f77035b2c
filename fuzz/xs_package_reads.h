#pragma once
// How the XS fuzz targets read a package: the way a load reads it, the project, the device,
// every canvas descriptor and its chunks through the chunk reader, the vector lookups of path
// elements and the model resources of 3D models, under small limits. Errors must be the
// package's or the decoder's; reads stay within their caps.

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "core/xs/xs_display_chunks.h"
#include "core/xs/xs_documents.h"
#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"

namespace vf::fuzzing {

inline XSPackageLimits fuzzLimits() {
  XSPackageLimits limits;
  limits.maxDocumentBytes = 1 << 20;
  limits.maxChunkBytes = 1 << 20;
  limits.maxBitmapBytes = 1 << 20;
  limits.maxModelBytes = 1 << 20;
  limits.maxPackageBytes = 8 << 20;
  limits.maxChunkReadsPerCanvas = 64;
  limits.maxElementsPerPass = 4096;
  return limits;
}

template <class F>
void tolerate(F&& work) {
  try {
    work();
  } catch (const zip::ZipError&) {
  } catch (const json::DecodingError&) {
  }
}

inline void readElements(XSPackage& package, const std::vector<XSAnyDisplay>& displays) {
  for (const auto& display : displays) {
    if (const auto* path = display.path(); path && path->vectorRef) {
      tolerate([&] {
        XSReader::vectorPathData(path->vectorRef->vectorHash, path->vectorRef->bucketType, package);
      });
    } else if (const auto* model = display.model3d(); model && model->modelDataRef) {
      tolerate([&] {
        const auto read = package.readResource(*model->modelDataRef, XSMemberKind::model);
        if (read.outcome == XSResourceRead::Outcome::bytes) decodeXSModelResource(read.bytes);
      });
    } else if (const auto* bitmap = display.bitmap()) {
      tolerate([&] { package.readResource(bitmap->resourcePath, XSMemberKind::bitmap); });
    }
  }
}

inline void readPackage(XSPackage& package) {
  const auto projectBytes = package.readMember(xs_members::kProject, XSMemberKind::document);
  if (!projectBytes) return;
  const auto project = decodeXSProject(*projectBytes);
  tolerate([&] {
    if (const auto device = XSReader::deviceData(project.activeDeviceId, package))
      decodeXSDevice(*device);
  });
  XSDisplayChunkReader chunks(package);
  std::size_t canvases = 0;
  for (const auto& id : project.modules.canvases) {
    if (++canvases > 16) break;
    tolerate([&] {
      const auto bytes = package.readMember(xs_members::canvas(id), XSMemberKind::document);
      if (!bytes) return;
      const auto descriptor = decodeXSCanvasDescriptor(*bytes);
      descriptor.displayTitle();
      for (const auto index : chunks.admittedChunks(id, descriptor.chunkLayout.chunkIndexes)) {
        const auto chunk = chunks.read(id, index);
        readElements(package, chunk.displays);
      }
    });
  }
  if (chunks.elementsKept() > package.limits().maxElementsPerPass) std::abort();
}

}  // namespace vf::fuzzing
