/*
 * Summarises an XS package from the project document outwards, since that document names the
 * active device and the canvases to read. Each canvas descriptor in turn names the display chunks
 * to read. One chunk reader serves all canvases, so its left-out totals cover the whole package. A
 * bad chunk, descriptor or device document costs one line and the reading goes on, while a missing
 * or undecodable project ends it with status 1.
 */
#include "tools/inspect_xs.h"

#include <cstdio>
#include <map>
#include <string>

#include "core/xs/xs_display_chunks.h"
#include "core/xs/xs_documents.h"
#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"

namespace vf::tools {
namespace {

// Rethrowing is how the stored error's type is recovered: decoding errors give their own
// description, others the localized one. The pointer must not be null, as std::rethrow_exception
// requires.
std::string errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const json::DecodingError& decoding) {
    return decoding.description();
  } catch (...) {
    return localizedDescription(std::current_exception());
  }
}

// "PATH 3, RECT 1, unknown(STAR) 1", in kind order.
std::string kindCounts(const std::vector<XSAnyDisplay>& displays) {
  // In the pair key false sorts before true, so known kinds come first, by enumerator value, and
  // unknown ones follow. An unknown element is counted apart from known elements of the same kind
  // value.
  std::map<std::pair<bool, int>, std::size_t> counts;
  for (const auto& display : displays)
    ++counts[{display.unknown() != nullptr, static_cast<int>(display.kind())}];
  std::string text;
  for (const auto& [key, count] : counts) {
    const std::string kind(toString(static_cast<XSDisplayTypeName>(key.second)));
    text += (text.empty() ? "" : ", ") + (key.first ? "unknown(" + kind + ")" : kind) + " " +
            std::to_string(count);
  }
  return text.empty() ? "none" : text;
}

// A missing or undecodable device is reported and the canvases still follow. Any other exception
// leaves this function and ends the whole summary, because the call sits outside the per-canvas
// handler.
void printDevice(const XSProjectDTO& project, XSPackage& package) {
  const auto bytes = XSReader::deviceData(project.activeDeviceId, package);
  if (!bytes) {
    std::printf("device: none (no %s)\n", xs_members::device(project.activeDeviceId).c_str());
    return;
  }
  try {
    const auto device = decodeXSDevice(*bytes);
    std::printf("device: %s (%s)\n", device.extId.c_str(), device.extName.c_str());
    if (device.processing) {
      for (const auto& [canvas, processing] : *device.processing)
        std::printf("  %s: %s\n", canvas.c_str(), processing.activeMode.value_or("nil").c_str());
    }
  } catch (const json::DecodingError& error) {
    std::printf("device: does not decode: %s\n", error.description().c_str());
  }
}

// Answers false when a chunk could not be read, which drops the canvas from a scene.
bool printCanvas(const std::string& id, XSPackage& package, XSDisplayChunkReader& chunks) {
  std::printf("canvas %s:\n", id.c_str());
  const auto bytes = package.readMember(xs_members::canvas(id), XSMemberKind::document);
  if (!bytes) {
    // The error object is built only for its wording; nothing is thrown, so the next canvas is
    // still read.
    std::printf("  missing: %s\n",
                XSReaderError::missingFile(xs_members::canvas(id)).localizedDescription().c_str());
    return true;
  }
  XSCanvasDescriptor descriptor;
  try {
    descriptor = decodeXSCanvasDescriptor(*bytes);
  } catch (const json::DecodingError& error) {
    std::printf("  descriptor does not decode: %s\n", error.description().c_str());
    return true;
  }
  std::printf("  title: %s\n  kind: %s\n  layers: %zu\n", descriptor.displayTitle().c_str(),
              descriptor.is3D() ? "3D" : "2D", descriptor.layerData.size());
  std::vector<XSAnyDisplay> all;
  // The reader decides which of the listed indexes are admitted, so the loop may cover fewer
  // chunks than the descriptor names.
  for (const auto index : chunks.admittedChunks(id, descriptor.chunkLayout.chunkIndexes)) {
    const auto chunk = chunks.read(id, index);
    switch (chunk.outcome) {
      case XSChunkRead::Outcome::absent:
        std::printf("  chunk %lld: missing\n", static_cast<long long>(index));
        break;
      case XSChunkRead::Outcome::undecodable:
        std::printf("  chunk %lld: does not decode: %s\n", static_cast<long long>(index),
                    errorText(chunk.error).c_str());
        break;
      case XSChunkRead::Outcome::decoded:
        std::printf("  chunk %lld: %zu elements\n", static_cast<long long>(index),
                    chunk.displays.size());
        // Only decoded chunks add to the total: chunks of 10 and 5 elements with a missing one
        // between them give 15.
        all.insert(all.end(), chunk.displays.begin(), chunk.displays.end());
        break;
    }
  }
  std::printf("  elements: %zu (%s)\n", all.size(), kindCounts(all).c_str());
  return true;
}

}  // namespace

int inspectXSPackage(const std::filesystem::path& path) {
  try {
    auto package = XSPackage::open(path);
    const auto bytes = package.readMember(xs_members::kProject, XSMemberKind::document);
    if (!bytes) throw XSReaderError::missingFile(std::string(xs_members::kProject));
    XSProjectDTO project;
    try {
      project = decodeXSProject(*bytes);
    } catch (const json::DecodingError& error) {
      // The detailed reason is printed here, then the general error is thrown for the outer
      // handler, so a bad project document produces two lines and status 1.
      std::printf("project.json does not decode: %s\n", error.description().c_str());
      throw XSParseError::invalidJSON();
    }
    std::printf("project: %s\n  version: %s\n", project.projectName.c_str(),
                project.version.c_str());
    if (project.versionInfo)
      std::printf("  appVersion: %s\n", project.versionInfo->appVersion.c_str());
    std::printf("  activeDeviceId: %s\n", project.activeDeviceId.c_str());
    printDevice(project, package);
    std::printf("canvases: %zu\n", project.modules.canvases.size());
    XSDisplayChunkReader chunks(package);
    for (const auto& id : project.modules.canvases) {
      try {
        printCanvas(id, package, chunks);
      } catch (const zip::ZipError& error) {
        // A zip error costs only the rest of this canvas, and the loop moves on to the next.
        std::printf("  cannot be read: %s\n", error.localizedDescription().c_str());
      }
    }
    // Read after the loop, once the totals are complete. Reaching a cap is reported but leaves the
    // exit status at 0.
    if (chunks.elementsLeftOut() > 0 || chunks.chunkReadsLeftOut() > 0) {
      std::printf("left out by the caps: %llu elements, %llu chunk reads\n",
                  static_cast<unsigned long long>(chunks.elementsLeftOut()),
                  static_cast<unsigned long long>(chunks.chunkReadsLeftOut()));
    }
    return 0;
  } catch (...) {
    std::printf("%s\n", localizedDescription(std::current_exception()).c_str());
    return 1;
  }
}

}  // namespace vf::tools
