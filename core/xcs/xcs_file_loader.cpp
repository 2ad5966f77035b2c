/*
 * Takes a project from file to viewer result: loadSceneNow reads the bytes, and loadBytes decodes
 * them, gathers the file information, builds the scene and picks the capabilities. The helpers
 * that gather the information only read the decoded document and keep no state, so they can be
 * called on their own. Decoding comes first because the later steps all work on the document, and
 * a decoding failure is printed and passed on to the caller.
 */
#include "core/xcs/xcs_file_loader.h"

#include <map>
#include <string>
#include <string_view>

#include "core/viewer/file_info/layer_rows.h"
#include "core/xcs/detail/element_access.h"
#include "core/xcs/diagnostics.h"
#include "core/xcs/xcs_model_file_type.h"
#include "core/xcs/xcs_scene.h"
#include "platform/io/read_file.h"

namespace vf {
namespace {

// Gives the number of elements per canvas in document order, such as "[3, 0]"; a document without
// canvases gives "[]".
std::string elementCounts(const xcs::DocumentDTO& document) {
  std::string list = "[";
  for (std::size_t i = 0; i < document.canvas.size(); ++i) {
    if (i > 0) list += ", ";
    list += std::to_string(document.canvas[i].displays.size());
  }
  return list + "]";
}

// The canvas's 2D elements per layer tag.
std::map<std::string_view, std::int64_t, std::less<>> flatElementsPerTag(
    const xcs::CanvasDTO& canvas) {
  // The keys are views of the tag strings and not copies, so the map must not outlive those
  // strings.
  std::map<std::string_view, std::int64_t, std::less<>> counts;
  for (const xcs::AnyDisplayElement& element : canvas.displays) {
    const std::string* tag = detail::elementLayerTag(element);
    if (tag && !detail::isElement3D(element)) ++counts[*tag];
  }
  return counts;
}

}  // namespace

std::optional<std::int64_t> xcsMaterialId(const xcs::DocumentDTO& document) {
  const auto& items = document.device.data.value;
  // Only the first item is consulted, and a gap at any step ends in nullopt: no items, no pair, no
  // data, or no settings under the entry's mode. Another mode's material is not used as a
  // substitute.
  if (items.empty() || items.front().value.empty()) return std::nullopt;
  // The first pair in document order: an entry normally holds exactly one.
  const auto& value = items.front().value.front().second;
  if (!value.data || value.data->empty()) return std::nullopt;
  const auto* settings = value.data->find(value.mode);
  if (!settings) return std::nullopt;
  return settings->material;
}

// A 3D element on a flat canvas is enough here, which makes this test wider than the one loadBytes
// uses to pick the controls.
bool isXCSProject3D(const xcs::DocumentDTO& document) {
  for (const xcs::CanvasDTO& canvas : document.canvas) {
    if (isCanvas3D(canvas)) return true;
    for (const xcs::AnyDisplayElement& element : canvas.displays) {
      if (detail::isElement3D(element)) return true;
    }
  }
  return false;
}

std::vector<XCSLayerInfo> xcsLayerRows(const xcs::DocumentDTO& document) {
  LayerAccumulator layers;
  for (const xcs::CanvasDTO& canvas : document.canvas) {
    // Counted once per canvas, not once per layer: a canvas of many layers and many elements
    // would otherwise take their product.
    const std::map<std::string_view, std::int64_t, std::less<>> counts = flatElementsPerTag(canvas);
    for (const auto& [key, layer] : canvas.layerData) {
      const auto count = counts.find(key);
      // Canvases that share a key share a tally: the count adds up while name and visibility are
      // overwritten. Counts of 2 and 3 give one row with 5. A tag missing from layerData gets no
      // row, however many elements carry it.
      LayerTally& tally = layers[key];
      tally.name = layerNameWithoutBraces(layer.name);
      tally.visible = layer.visible;
      tally.count += count == counts.end() ? 0 : count->second;
    }
  }
  return makeLayerRows(layers);
}

XCSFileInfo makeXCSFileInfo(const xcs::DocumentDTO& document) {
  // The values are given by position, so their order must follow the fields of XCSFileInfo.
  return {document.extName, xcsMaterialId(document),
          static_cast<std::int64_t>(document.canvas.size()), isXCSProject3D(document),
          xcsLayerRows(document)};
}

SceneLoadResult XCSFileLoader::loadSceneNow(const Url& from, ColorMode,
                                            const ModelColors& colors) const {
  xcs::printDiagnosticLine("[XCS] loadScene: " + from.lastPathComponent());
  // A read error is thrown from here, before the "rawData" line is printed.
  const std::vector<std::byte> bytes = io::readRegularFile(from.path(), kMaxXCSFileBytes);
  return loadBytes(bytes, colors);
}

SceneLoadResult XCSFileLoader::loadBytes(std::span<const std::byte> bytes,
                                         const ModelColors& colors) {
  xcs::printDiagnosticLine("[XCS] rawData: " + std::to_string(bytes.size()) + " bytes");
  xcs::DocumentDTO document;
  try {
    document = decodeXCSDocument(bytes);
  } catch (const XCSParseError& error) {
    xcs::printDiagnosticLine("[XCS] parse FAILED: " + error.caseName());
    // Rethrows the caught exception itself, so the caller sees the same error; the catch only adds
    // the diagnostic line.
    throw;
  }
  xcs::printDiagnosticLine("[XCS] parsed OK: extId=" + document.extId +
                           " canvases=" + std::to_string(document.canvas.size()) +
                           " displays=" + elementCounts(document));

  XCSFileInfo info = makeXCSFileInfo(document);
  auto scene = makeScene(document, colors);
  // The controls follow what the scene shows: a project drawn as flat plates (its 3D
  // elements without a 3D canvas are not drawn) gets the flat controls, even though its
  // information says 3D.
  bool drawn3D = false;
  // makeScene chooses its 3D branch with the same isCanvas3D test. The two must stay in step, or
  // the controls would not fit the scene.
  for (const xcs::CanvasDTO& canvas : document.canvas)
    drawn3D = drawn3D || isCanvas3D(canvas);
  const ModelCapabilities type = drawn3D ? XCS3DModelFileType() : XCSModelFileType();
  return {std::move(scene), std::make_shared<SceneColorController>(),
          ModelFileInfo::xcs(std::move(info)), ModelCapabilities::copying(type, std::nullopt)};
}

}  // namespace vf
