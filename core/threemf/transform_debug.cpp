/*
 * Turns the loader's per-object transform entries into two kinds of diagnostics: text nodes added
 * to a scene container, and lines written to standard output. Both read the same
 * TransformDebugEntry values and leave them unchanged. Of the two environment flags only the
 * verbose one is consulted here, so the caller decides whether labels or lines are produced at
 * all. Coordinates in the plain line go through shortestFloatText, so a finite value can be read
 * back to the same float.
 */
#include "core/threemf/transform_debug.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/threemf/system_colors.h"
#include "platform/glyphs/text.h"
#include "platform/scene/material.h"

namespace vf::threemf {
namespace {

// Only the exact text "1" switches a flag on; an unset variable, "true" or "01" leaves it off.
bool environmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

constexpr float kDebugLabelLift = 1.5f;

}  // namespace

bool debugTransformsEnabled() {
  // The static is initialised once even when several threads arrive together; changing the
  // variable later has no effect.
  static const bool enabled = environmentFlag("THREEMF_DEBUG_TRANSFORMS");
  return enabled;
}

bool debugVerboseEnabled() {
  static const bool enabled = environmentFlag("THREEMF_DEBUG_VERBOSE");
  return enabled;
}

std::string shortestFloatText(float value) {
  // NaN has to leave here: both range comparisons below are false for it, so it would take the
  // fixed form and get ".0" appended.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const float magnitude = std::fabs(value);
  // Zero is kept out of the exponent form, which would print it as "0e+00". The test uses the
  // magnitude, so -0.00005 becomes "-5e-05".
  const bool exponent = magnitude != 0 && (magnitude < 1e-4f || magnitude >= 16777216.0f);
  // Without a precision, to_chars writes the fewest digits that read back to the same float,
  // whatever the locale. The fixed form only sees magnitudes below 2^24, so the text fits the
  // buffer easily.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  // A whole number such as 12 comes out of the fixed form as "12" and becomes "12.0".
  if (!exponent && text.find('.') == std::string::npos) text += ".0";
  return text;
}

void addTransformDebugLabels(scene::Node& container,
                             const std::vector<TransformDebugEntry>& entries) {
  glyphs::FontDescriptor font;
  font.family = "monospace";
  font.monospaced = true;
  font.size = 6;
  font.weight = glyphs::FontWeight::medium;
  const std::optional<glyphs::Font> resolved = glyphs::resolveFont(font);
  for (const TransformDebugEntry& entry : entries) {
    std::string text = "obj " + std::to_string(entry.objectID);
    if (entry.plateID) text += " p" + std::to_string(*entry.plateID);
    glyphs::TextDescriptor descriptor;
    descriptor.string = std::move(text);
    descriptor.font = resolved;
    descriptor.extrusionDepth = 0.03;
    descriptor.flatness = 0.2;
    descriptor.alignment = glyphs::TextAlignment::left;
    auto geometry = glyphs::makeText(descriptor);

    // Just this one source is green; every other value of the enum falls to orange.
    const Color colour = entry.source == TransformSource::buildOnlyWithAssembleMetadata
                             ? kSystemGreen
                             : kSystemOrange;
    auto material = scene::Material::make();
    material->diffuse.contents = colour;
    material->emission.contents = colour;
    material->lightingModel = scene::LightingModel::constant;
    geometry->materials = {material};

    auto node = scene::Node::make(geometry);
    // The plate offset moves x and y only: an item at (10, 20, 0) with offset (200, 0) gets its
    // label at (210, 20, 1.5).
    node->setPosition({entry.position.x + entry.plateOffset.x,
                       entry.position.y + entry.plateOffset.y, entry.position.z + kDebugLabelLift});
    const scene::BoundingBox box = geometry->boundingBox();
    scene::Mat4 pivot(1.0f);
    // The fourth column is the translation. Moving the pivot to the box's lower left corner puts
    // that corner, not the text's own origin, on the position set above.
    pivot[3] = scene::Vec4(box.min.x, box.min.y, 0.0f, 1.0f);
    node->setPivot(pivot);
    container.addChildNode(std::move(node));
  }
}

std::vector<std::string> transformDebugLines(const TransformDebugEntry& entry, bool verbose) {
  // The translation is the matrix's fourth column; without a final transform the line prints
  // zeros.
  const glm::vec3 finalPosition =
      entry.finalTransform ? glm::vec3((*entry.finalTransform)[3]) : glm::vec3(0.0f);
  std::string line =
      "[3mf-debug] object=" + std::to_string(entry.objectID) +
      " source=" + std::string(toString(entry.source)) +
      " plate=" + (entry.plateID ? std::to_string(*entry.plateID) : std::string("nil")) +
      " offset=(" + shortestFloatText(entry.plateOffset.x) + ", " +
      shortestFloatText(entry.plateOffset.y) + ")" + " itemPos=(" +
      shortestFloatText(entry.position.x) + ", " + shortestFloatText(entry.position.y) + ", " +
      shortestFloatText(entry.position.z) + ")" + " finalPos=(" +
      shortestFloatText(finalPosition.x) + ", " + shortestFloatText(finalPosition.y) + ", " +
      shortestFloatText(finalPosition.z) + ")";
  std::vector<std::string> lines{std::move(line)};
  if (verbose) {
    lines.push_back("[3mf-debug][verbose] object=" + std::to_string(entry.objectID) +
                    " itemRot=" + matrixRowsDebugString(entry.itemTransform) +
                    " assembleRot=" + matrixRowsDebugString(entry.assembleTransform) +
                    " final=" + matrixDebugString(entry.finalTransform));
  }
  return lines;
}

void printTransformDebugLines(const std::vector<TransformDebugEntry>& entries) {
  const bool verbose = debugVerboseEnabled();
  for (const TransformDebugEntry& entry : entries) {
    for (const std::string& line : transformDebugLines(entry, verbose)) {
      // The newline is joined on first so that each line goes out in one fwrite call and output
      // from other threads does not land between the two.
      const std::string text = line + "\n";
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
  }
  std::fflush(stdout);
}

}  // namespace vf::threemf
