// vf-inspect FILE|URL   the file type, then the loaded scene and its file information, or
//                       the load's error message; for an XCS file first the decoded document
//                       (canvases, element kinds and counts) or its decoding error; for an XS
//                       package its project, device, canvases and their element kinds and
//                       counts, or the error
// vf-inspect --hex TEXT the scene and swatch colours the hexadecimal text gives
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry/model_file_types.h"
#include "core/registry/scene_builder.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/swatch_color.h"
#include "platform/scene/material.h"
#include "platform/text/number_formatting.h"
#include "platform/text/unicode.h"
#include "tools/inspect_xcs.h"
#include "tools/inspect_xs.h"
#include "tools/tool_arguments.h"

namespace vf {
namespace {

// Shared by the scene and colour output. printThreeMFInfo hides it with a local helper of the same
// name that formats differently.
std::string number(double value) {
  return text::formatShortest(value);
}

std::string vector(const scene::Vec3& v) {
  return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
}

// Alpha is printed last, whatever position it had in the text a colour was read from.
std::string colour(const Color& c) {
  return "(" + number(c.red) + ", " + number(c.green) + ", " + number(c.blue) + ", " +
         number(c.alpha) + ")";
}

const char* yesNo(bool flag) {
  return flag ? "yes" : "no";
}

void line(int depth, const std::string& text) {
  // The "%*s" pads an empty string to the given width, so depth 2 gives four spaces and depth 0
  // gives none. The text is passed as an argument rather than as the format, so a percent sign in
  // a node name prints literally.
  std::printf("%*s%s\n", depth * 2, "", text.c_str());
}

// Like the other name helpers below, this switch has no default label, which lets a compiler warn
// when an enumerator is added without a name. The "?" after it covers values that match no case.
const char* semanticName(scene::Semantic semantic) {
  switch (semantic) {
    case scene::Semantic::vertex:
      return "vertex";
    case scene::Semantic::normal:
      return "normal";
    case scene::Semantic::color:
      return "color";
    case scene::Semantic::texcoord:
      return "texcoord";
  }
  return "?";
}

const char* primitiveName(scene::PrimitiveType type) {
  switch (type) {
    case scene::PrimitiveType::triangles:
      return "triangles";
    case scene::PrimitiveType::triangleStrip:
      return "triangleStrip";
    case scene::PrimitiveType::line:
      return "line";
    case scene::PrimitiveType::point:
      return "point";
    case scene::PrimitiveType::polygon:
      return "polygon";
  }
  return "?";
}

const char* lightingName(scene::LightingModel model) {
  switch (model) {
    case scene::LightingModel::constant:
      return "constant";
    case scene::LightingModel::lambert:
      return "lambert";
    case scene::LightingModel::phong:
      return "phong";
    case scene::LightingModel::blinn:
      return "blinn";
    case scene::LightingModel::physicallyBased:
      return "physicallyBased";
  }
  return "?";
}

const char* lightName(scene::LightType type) {
  switch (type) {
    case scene::LightType::ambient:
      return "ambient";
    case scene::LightType::omni:
      return "omni";
    case scene::LightType::directional:
      return "directional";
    case scene::LightType::spot:
      return "spot";
  }
  return "?";
}

// Gives a fragment with its own leading space, so printGeometry can join slots without separators.
// A colour is tried first, then an image, as in " diffuse image 512x256". A slot with neither
// gives an empty string and so vanishes from the line.
std::string property(const char* name, const scene::MaterialProperty& slot) {
  if (const auto* c = slot.color()) return std::string(" ") + name + " " + colour(*c);
  // Two checks are needed: the slot may hold no image at all, or hold an image pointer that is
  // itself null.
  if (const auto* picture = slot.image(); picture && *picture) {
    return std::string(" ") + name + " image " + std::to_string((*picture)->width) + "x" +
           std::to_string((*picture)->height);
  }
  return {};
}

void printGeometry(const scene::Geometry& geometry, int depth) {
  for (const auto& source : geometry.sources()) {
    // The component width is shown in bits, so a 4-byte floating-point component reads "float32".
    // Components that are not floating point are labelled "uint".
    line(depth, std::string("source ") + semanticName(source->semantic()) + ": " +
                    std::to_string(source->vectorCount()) + " vectors of " +
                    std::to_string(source->componentsPerVector()) + " x " +
                    (source->floatComponents() ? "float" : "uint") +
                    std::to_string(source->bytesPerComponent() * 8) + ", stride " +
                    std::to_string(source->dataStride()));
  }
  for (const auto& element : geometry.elements()) {
    line(depth, std::string("element ") + primitiveName(element->primitiveType()) + ": " +
                    std::to_string(element->primitiveCount()) + " primitives, " +
                    std::to_string(element->bytesPerIndex()) + "-byte indices");
  }
  for (const auto& material : geometry.materials) {
    line(depth, std::string("material ") + lightingName(material->lightingModel) +
                    property("diffuse", material->diffuse) +
                    property("specular", material->specular) +
                    property("emission", material->emission) + " shininess " +
                    number(material->shininess) + (material->isDoubleSided ? " double-sided" : ""));
  }
}

// Walks the tree depth first, printing a node before its children. Light, camera, geometry and
// children all go one level deeper than the node's own line. Transform parts that equal their
// defaults are left out, so a node with no transform prints only its name.
void printNode(const scene::Node& node, int depth) {
  std::string text = node.name().empty() ? "(unnamed)" : "\"" + node.name() + "\"";
  // This and the comparisons below are exact, with no tolerance, so even a tiny offset from the
  // default is printed.
  if (node.position() != scene::Vec3(0.0f)) text += " position " + vector(node.position());
  // The constructor takes w first, but the output puts w last: a quaternion built as (1, 0, 0, 0)
  // has its 1 in the fourth printed place.
  if (node.orientation() != scene::Quat(1, 0, 0, 0)) {
    const auto q = node.orientation();
    text += " orientation (" + number(q.x) + ", " + number(q.y) + ", " + number(q.z) + ", " +
            number(q.w) + ")";
  }
  if (node.scale() != scene::Vec3(1.0f)) text += " scale " + vector(node.scale());
  // The whole matrix is compared, but only the translation in its column 3 is printed. A pivot
  // that merely rotates or scales therefore still shows up, with a zero translation.
  if (node.pivot() != scene::Mat4(1.0f))
    text += " pivot translation " + vector(scene::Vec3(node.pivot()[3]));
  line(depth, text);
  if (const auto& light = node.light()) {
    line(depth + 1,
         std::string("light ") + lightName(light->type) + " intensity " + number(light->intensity));
  }
  if (const auto& camera = node.camera()) {
    line(depth + 1, "camera fov " + number(camera->fieldOfView) + " near " + number(camera->zNear) +
                        " far " + number(camera->zFar) +
                        (camera->usesOrthographicProjection ? " orthographic" : " perspective"));
  }
  if (const auto& geometry = node.geometry()) printGeometry(*geometry, depth + 1);
  for (const auto& child : node.childNodes())
    printNode(*child, depth + 1);
}

// Called twice by inspect: with the type found from the URL before loading, and with the
// capabilities the loader returned. Both use the same layout, so the two blocks can be compared
// line by line.
void printFileType(const std::optional<ModelCapabilities>& type) {
  if (!type) {
    std::printf("file type: none\n");
    return;
  }
  std::printf("file type: %s\n", type->displayName.c_str());
  std::printf("  colour modes %s, plate rendering %s, transform debug %s, embedded thumbnail %s\n",
              yesNo(type->supportsColorModes), yesNo(type->supportsPlateRendering),
              yesNo(type->supportsTransformDebug), yesNo(type->supportsEmbeddedThumbnail));
  std::printf("  projection toggle %s, camera presets %s, orbit %s\n",
              yesNo(type->supportsProjectionToggle), yesNo(type->supportsCameraPresets),
              yesNo(type->supportsOrbit));
  // The last branch of each conditional is a catch-all: an orbit style other than turntable prints
  // "sceneKit", and a preset that is neither home nor front prints "topDown". A new enumerator
  // needs its own branch here.
  std::printf("  orbit style %s, pan style %s, default preset %s, contrasting background %s\n",
              type->cameraOrbitStyle == CameraOrbitStyle::turntable ? "turntable" : "sceneKit",
              type->cameraPanStyle == CameraPanStyle::worldSpace ? "worldSpace" : "cameraSpace",
              type->defaultCameraPreset == CameraViewPreset::home    ? "home"
              : type->defaultCameraPreset == CameraViewPreset::front ? "front"
                                                                     : "topDown",
              yesNo(type->prefersContrastingBackground));
  std::printf("  mouse help: %s\n", type->mouseHelp.c_str());
}

// The 3MF record, field by field; absent fields are left out.
void printThreeMFInfo(const ThreeMFFileInfo& info) {
  // The cast makes the argument match %lld whatever integer type the field has; the same holds for
  // the other counts.
  std::printf("  objectCount: %lld\n", static_cast<long long>(info.objectCount));
  const auto text = [](const char* label, const std::optional<std::string>& value) {
    if (value) std::printf("  %s: %s\n", label, value->c_str());
  };
  // The generic parameter lets one helper take optionals of different numeric types, each
  // converted to double before formatting.
  const auto number = [](const char* label, const auto& value) {
    if (value)
      std::printf("  %s: %s\n", label,
                  text::formatSwiftDouble(static_cast<double>(*value)).c_str());
  };
  text("printerName", info.printerName);
  text("plateType", info.plateType);
  number("layerHeight", info.layerHeight);
  number("buildPlateWidth", info.buildPlateWidth);
  number("buildPlateHeight", info.buildPlateHeight);
  if (info.estimatedPrintSeconds) {
    std::printf("  estimatedPrintSeconds: %lld\n",
                static_cast<long long>(*info.estimatedPrintSeconds));
  }
  number("filamentUsedM", info.filamentUsedM);
  number("filamentUsedG", info.filamentUsedG);
  for (const auto& [colour, name] : info.filaments())
    std::printf("  filament: %s %s\n", colour.c_str(), name.c_str());
}

void printFileInfo(const ModelFileInfo& info) {
  // Indexed by the numeric value of infoCase(), so the entries must stay in the order of that
  // enumeration: value 0 prints "threeMF" and value 7 prints "xs". A new case needs its name added
  // at the matching position.
  static constexpr const char* kCases[] = {"threeMF", "stl", "obj", "dxf",
                                           "asc",     "ply", "xcs", "xs"};
  std::printf("file information: %s\n", kCases[static_cast<int>(info.infoCase())]);
  // Only STL and 3MF records have details printed; for the other kinds the output stops at the
  // case name.
  if (const auto* stl = info.asSTL()) {
    std::printf("  Triangles: %lld\n  Vertices: %lld\n", static_cast<long long>(stl->triangleCount),
                static_cast<long long>(stl->vertexCount));
  }
  if (const auto* threeMF = info.asThreeMF()) printThreeMFInfo(*threeMF);
}

// Returns the process exit status. The file type is printed first, so it appears even when the
// load then fails. A local XS file ends with its package summary and never reaches the scene load
// below.
int inspect(const Url& url) {
  printFileType(modelFileType(url));
  // XS packages are summarised from their documents: the package, each canvas and the kinds of
  // its elements.
  if (url.isFileURL() && text::toLowerASCII(url.pathExtension()) == "xs")
    return tools::inspectXSPackage(url.path());
  // XCS documents are summarised as decoded, then loaded like every other file.
  bool documentOK = true;
  // The extension is lowered first, so "XCS" matches too. The summary needs a path on disk, so a
  // URL that is not a file URL skips it and goes straight to the load.
  if (url.isFileURL() && text::toLowerASCII(url.pathExtension()) == "xcs") {
    // A failed summary does not stop the run. The load is still tried, and documentOK makes the
    // exit status 1 even if the scene then loads.
    documentOK = tools::printXCSDocument(url.path());
  }
  const auto colors = modelColors(url);
  std::printf("colour set: %s\n", colors.name.c_str());
  try {
    // Exceptions from the load and from the printing below share one handler, so output already
    // written stays in place, followed by the error message.
    const auto result = SceneBuilder::loadScene(url, ColorMode::fullColor, colors).get();
    std::printf("scene:\n");
    printNode(*result.scene->rootNode(), 1);
    std::printf("colour entries: %zu\n", result.colorController->entries.size());
    if (result.fileInfo) printFileInfo(*result.fileInfo);
    if (result.capabilities) {
      std::printf("loader capabilities:\n");
      printFileType(result.capabilities);
    }
    return documentOK ? 0 : 1;
  } catch (...) {
    // The message goes to standard output with the rest of the report, while usage errors in main
    // go to standard error.
    std::printf("%s\n", localizedDescription(std::current_exception()).c_str());
    return 1;
  }
}

// Both readings of colour text: the scene colour (alpha first, grey when unreadable) and the
// information panels' swatch colour (opacity last, none when unreadable).
int printHex(std::string_view text) {
  std::printf("scene colour: %s\n", colour(sceneColorFromHex(text)).c_str());
  const auto swatch = swatchColorFromHex(text);
  // The temporary string behind c_str() lives until the end of the full expression, so the pointer
  // is valid throughout the printf call.
  std::printf("swatch colour: %s\n", swatch ? colour(*swatch).c_str() : "none");
  return 0;
}

}  // namespace
}  // namespace vf

int main(int argc, char** argv) {
  // This must come before the check below, which rejects a first argument starting with a dash.
  // "--hex" without a text has argc 2 and so falls through to the usage message.
  if (argc == 3 && std::strcmp(argv[1], "--hex") == 0) return vf::printHex(argv[2]);
  // argc is tested first, so argv[1] is read only when it exists. A file whose name begins with a
  // dash can be given as "./-name". Status 2 marks bad arguments, while 1 marks a file that
  // failed.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: vf-inspect FILE|URL\n       vf-inspect --hex TEXT\n");
    return 2;
  }
  const auto url = vf::tools::urlFromArgument(argv[1]);
  if (!url) {
    std::fprintf(stderr, "vf-inspect: not a valid URL: %s\n", argv[1]);
    return 2;
  }
  return vf::inspect(*url);
}
