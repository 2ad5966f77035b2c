/*
 * Reads the settings text of a PrusaSlicer project into a key and value map, and derives from it
 * the summary and the filament colours. prusaObjectColors combines those colours with the
 * extruders that ObjectExtruderParser gathers from the model config. The two load functions fetch
 * the members and pass their bytes on; the parsing functions work on text alone and keep no state
 * between calls.
 */
#include "core/threemf/metadata/prusa_slicer_info.h"

#include <set>
#include <vector>

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "core/threemf/metadata/detail/metadata_numbers.h"
#include "core/threemf/metadata/detail/package_members.h"
#include "core/threemf/metadata/detail/slicer_lists.h"
#include "core/threemf/metadata/xml_event_parser.h"
#include "platform/text/unicode.h"

namespace vf::threemf {
namespace {

constexpr std::string_view kConfigMember = "/Metadata/Slic3r_PE.config";
constexpr std::string_view kModelConfigMember = "/Metadata/Slic3r_PE_model.config";

// Calls lineHandler for each line of valid UTF-8 text, cutting at LF, VT, FF, CR, NEL, LINE
// SEPARATOR and PARAGRAPH SEPARATOR (so CRLF files leave no "\r" in their values).
template <typename LineHandler>
void forEachLine(std::string_view text, LineHandler&& lineHandler) {
  std::size_t lineStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain char may be signed, and then 0xC2 and 0xE2 would never compare equal; the cast makes
    // the byte tests hold everywhere.
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t breakLength = 0;
    // The range covers LF, VT, FF and CR, each cut on its own. "a\r\nb" therefore gives "a", an
    // empty line and "b".
    if (byte >= 0x0A && byte <= 0x0D) {
      breakLength = 1;
    } else if (byte == 0xC2 && text.substr(i, 2) == "\xC2\x85") {
      breakLength = 2;
    } else if (byte == 0xE2 &&
               (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9")) {
      breakLength = 3;
    }
    if (breakLength == 0) {
      ++i;
      continue;
    }
    lineHandler(text.substr(lineStart, i - lineStart));
    i += breakLength;
    lineStart = i;
  }
  // The rest after the last break is a line too. Text ending in a break gives a final empty line,
  // and empty text gives exactly one empty line.
  lineHandler(text.substr(lineStart));
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and empty text gives one empty piece. The
// pieces are views, so the text must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto cut = text.find(separator);
    pieces.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos) return pieces;
    text.remove_prefix(cut + 1);
  }
}

// The ";" list of a setting: pieces trimmed of spaces and tabs, empty ones dropped.
std::vector<std::string> listValue(const std::map<std::string, std::string>& values,
                                   const std::string& key) {
  std::vector<std::string> pieces;
  const auto found = values.find(key);
  if (found == values.end()) return pieces;
  for (const auto piece : split(found->second, ';')) {
    if (const auto trimmed = text::trimSpaceSeparatorsAndTabs(piece); !trimmed.empty()) {
      // The pieces are copied into strings, since the views point into the map and the caller's
      // map may be a temporary.
      pieces.emplace_back(trimmed);
    }
  }
  return pieces;
}

// Receives the events of "/Metadata/Slic3r_PE_model.config": every object id in order, the
// extruder of each object (per-volume settings are not read) and the objects read to their end
// without an extruder entry.
class ObjectExtruderParser final : public XmlEventHandler {
 public:
  std::vector<std::int64_t> allObjectIDs;
  std::map<std::int64_t, std::int64_t> objectExtruderByID;
  // An id can be in here and in objectExtruderByID at once when the document repeats an object.
  std::set<std::int64_t> objectIDsWithoutExtruder;

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "object") {
      const auto id = attributes.find("id");
      currentObjectID_ = id ? detail::parseMetadataInteger(*id) : std::nullopt;
      currentObjectHasExtruder_ = false;
      if (currentObjectID_) allObjectIDs.push_back(*currentObjectID_);
    } else if (name == "metadata" && currentObjectID_) {
      // Entries of another type, such as those of volumes, are passed over, so they neither set
      // the object's extruder nor count as one.
      if (attributes.find("type") != "object" || attributes.find("key") != "extruder") return;
      // Set before the value is read: an object whose extruder text is no integer still counts as
      // naming one, and so does not receive the first extruder's colour.
      currentObjectHasExtruder_ = true;
      const auto value = attributes.find("value");
      if (const auto extruder = value ? detail::parseMetadataInteger(*value) : std::nullopt) {
        objectExtruderByID[*currentObjectID_] = *extruder;
      }
    }
  }

  void endElement(std::string_view name) override {
    if (name != "object") return;
    // Decided at the end tag, because an extruder entry may come anywhere inside the object. An
    // object cut off by an error never gets here.
    if (currentObjectID_ && !currentObjectHasExtruder_) {
      objectIDsWithoutExtruder.insert(*currentObjectID_);
    }
    currentObjectID_.reset();
  }

 private:
  std::optional<std::int64_t> currentObjectID_;
  bool currentObjectHasExtruder_ = false;
};

}  // namespace

std::map<std::string, std::string> prusaConfigValues(std::string_view config) {
  std::map<std::string, std::string> values;
  // Checked on the whole text first, as forEachLine matches multi-byte breaks by their UTF-8
  // bytes.
  if (!text::isValidUtf8(config)) return values;
  forEachLine(text::stripUtf8ByteOrderMark(config), [&values](std::string_view line) {
    if (!line.starts_with("; ")) return;
    // Removed before the search, so the space of "; " cannot double as the start of " = ": the
    // line "; = x" is skipped. "; a = b = c" gives the key "a" and the value "b = c".
    line.remove_prefix(2);
    const auto equals = line.find(" = ");
    if (equals == std::string_view::npos) return;
    values.insert_or_assign(std::string(line.substr(0, equals)),
                            std::string(line.substr(equals + 3)));
  });
  return values;
}

BambuSlicerInfo parsePrusaSlicerInfo(std::string_view config) {
  BambuSlicerInfo info;
  const auto values = prusaConfigValues(config);
  if (values.empty()) return info;
  if (const auto printer = values.find("printer_model"); printer != values.end()) {
    info.printerName = printer->second;
  }
  if (const auto layer = values.find("layer_height"); layer != values.end()) {
    info.layerHeight = detail::nonNegative(detail::parseMetadataDouble(layer->second));
  }
  info.filamentColors = listValue(values, "filament_colour");
  info.filamentNames = listValue(values, "filament_settings_id");
  if (const auto bed = values.find("bed_shape"); bed != values.end()) {
    // The bed is a comma-separated list of points. Width and height come from one size, so they
    // are set together or not at all.
    if (const auto size = areaSize(detail::areaPoints(split(bed->second, ',')))) {
      info.buildPlateWidth = size->width;
      info.buildPlateHeight = size->height;
    }
  }
  return info;
}

std::optional<BambuSlicerInfo> loadPrusaSlicerInfo(const PackageBytes& from) {
  return detail::absentOnFailure([&]() -> std::optional<BambuSlicerInfo> {
    auto archive = detail::openPackage(from);
    if (!archive) return std::nullopt;
    const auto config = detail::readMember(*archive, kConfigMember);
    if (!config) return std::nullopt;
    return parsePrusaSlicerInfo(*config);
  });
}

std::vector<Color> prusaFilamentColors(std::string_view config) {
  std::vector<Color> colors;
  // The map is a temporary that may be gone before the first pass. The loop still works because
  // listValue returns strings of its own.
  for (const auto& piece : listValue(prusaConfigValues(config), "filament_colour")) {
    if (const auto color = filamentColor(piece)) colors.push_back(*color);
  }
  return colors;
}

PrusaObjectColors prusaObjectColors(std::string_view config, std::string_view modelConfig) {
  const auto colors = prusaFilamentColors(config);
  ObjectExtruderParser objects;
  // Objects read before an XML error keep their extruders.
  (void)parseXmlEvents(modelConfig, objects);

  PrusaObjectColors result;
  for (const auto& [objectID, extruder] : objects.objectExtruderByID) {
    // An extruder number without a colour leaves the object out of the map, but its id stays in
    // objectIDs.
    if (const auto color = detail::colorOfExtruder(colors, extruder)) {
      result.colorByObjectID[objectID] = *color;
    }
  }
  // PrusaSlicer prints an object that names no extruder with the first one (a single-extruder
  // project names none at all). An object cut off by an XML error is left uncoloured: its
  // entry may have been in the part that is missing.
  if (const auto first = detail::colorOfExtruder(colors, 1)) {
    for (const auto objectID : objects.objectIDsWithoutExtruder) {
      // Needed besides try_emplace. If object 4 appears once without an extruder and once with
      // extruder 9, and only two colours exist, it has no colour entry yet, but it did name an
      // extruder and stays uncoloured.
      if (!objects.objectExtruderByID.contains(objectID)) {
        result.colorByObjectID.try_emplace(objectID, *first);
      }
    }
  }
  // Includes uncoloured objects, so a caller can tell a project without objects from one without
  // colours.
  result.objectIDs = std::move(objects.allObjectIDs);
  return result;
}

std::optional<PrusaObjectColors> loadPrusaObjectColors(const PackageBytes& from) {
  return detail::absentOnFailure([&]() -> std::optional<PrusaObjectColors> {
    auto archive = detail::openPackage(from);
    if (!archive) return std::nullopt;
    const auto config = detail::readMember(*archive, kConfigMember);
    if (!config) return std::nullopt;
    const auto modelConfig = detail::readMember(*archive, kModelConfigMember);
    if (!modelConfig) return std::nullopt;

    return prusaObjectColors(*config, *modelConfig);
  });
}

}  // namespace vf::threemf
