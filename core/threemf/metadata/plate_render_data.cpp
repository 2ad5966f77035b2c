/*
 * Builds the plate render data of a project from the bytes of its package. loadPlateRenderData
 * tries the Bambu members first and turns to the Prusa object colours when that gives none. On the
 * Bambu path the model settings go through separate XML passes for the plates and for the
 * extruders, and objectColors joins the extruder numbers with the filament colours of the project
 * settings. Each parser object serves one document and is then emptied by a move. colorOfComponent
 * reads the finished maps and needs no particular call order.
 */
#include "core/threemf/metadata/plate_render_data.h"

#include <utility>

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "core/threemf/metadata/detail/json_object.h"
#include "core/threemf/metadata/detail/metadata_numbers.h"
#include "core/threemf/metadata/detail/package_members.h"
#include "core/threemf/metadata/detail/slicer_lists.h"
#include "core/threemf/metadata/prusa_slicer_info.h"
#include "core/threemf/metadata/xml_event_parser.h"
#include "core/viewer/timing.h"

namespace vf::threemf {
namespace {

using detail::parseMetadataInteger;

// A missing attribute and one whose text is no integer both give none, so callers have a single
// case to test.
std::optional<std::int64_t> integerAttribute(const XmlAttributes& attributes,
                                             std::string_view name) {
  const auto value = attributes.find(name);
  return value ? parseMetadataInteger(*value) : std::nullopt;
}

// Receives the events of the model settings and keeps each completed plate that has an id and
// at least one model instance naming an object.
class PlateConfigParser final : public XmlEventHandler {
 public:
  std::vector<PlateInfo> plates;

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "plate") {
      // resetPlate also clears inPlate_, so the flag has to be set after it; in the other order
      // everything inside the plate would be skipped.
      resetPlate();
      inPlate_ = true;
    } else if (!inPlate_) {
      // The settings use "metadata" tags outside plates too; without this exit their keys would
      // reach readMetadata.
      return;
    } else if (name == "model_instance") {
      inModelInstance_ = true;
      currentInstanceObjectID_.reset();
    } else if (name == "metadata") {
      readMetadata(attributes);
    }
  }

  void endElement(std::string_view name) override {
    if (name == "model_instance") {
      // The id is stored at the end tag, not when its metadata is read, so an instance adds at
      // most one id: the last readable one. An instance without a readable "object_id" adds
      // nothing.
      if (currentInstanceObjectID_) currentPlateObjectIDs_.push_back(*currentInstanceObjectID_);
      inModelInstance_ = false;
      currentInstanceObjectID_.reset();
    } else if (name == "plate") {
      // For example, "plater_id" 2 with instances of objects 5, 8 and 5 gives the plate {2, name,
      // {5, 8, 5}}. A plate lacking a name is kept; one lacking a numeric id or any instance is
      // dropped.
      if (currentPlateID_ && !currentPlateObjectIDs_.empty()) {
        plates.push_back(
            {*currentPlateID_, std::move(currentPlateName_), std::move(currentPlateObjectIDs_)});
      }
      // A moved-from optional still counts as holding a value and a moved-from vector has
      // unspecified contents, so both are cleared here rather than left for later.
      resetPlate();
    }
  }

 private:
  void readMetadata(const XmlAttributes& attributes) {
    const auto key = attributes.find("key");
    const auto value = attributes.find("value");
    if (!key || !value) return;
    // Plates and their instances share the "metadata" tag, and this flag tells them apart: a
    // "plater_id" inside an instance is ignored, as is an "object_id" directly under the plate.
    if (inModelInstance_) {
      if (*key == "object_id") {
        // Assigning only on success lets an unreadable repeat leave an earlier good id in place.
        if (const auto id = parseMetadataInteger(*value)) currentInstanceObjectID_ = id;
      }
    } else if (*key == "plater_id") {
      if (const auto id = parseMetadataInteger(*value)) currentPlateID_ = id;
    } else if (*key == "plater_name") {
      // The name is copied because attribute values are valid only during the event, while the
      // plate is stored at its end tag.
      currentPlateName_ = std::string(*value);
    }
  }

  void resetPlate() {
    inPlate_ = false;
    inModelInstance_ = false;
    currentPlateID_.reset();
    currentPlateName_.reset();
    currentPlateObjectIDs_.clear();
    currentInstanceObjectID_.reset();
  }

  bool inPlate_ = false;
  bool inModelInstance_ = false;
  std::optional<std::int64_t> currentPlateID_;
  std::optional<std::string> currentPlateName_;
  std::vector<std::int64_t> currentPlateObjectIDs_;
  std::optional<std::int64_t> currentInstanceObjectID_;
};

// Receives the events of the model settings and keeps the extruder of every object and part
// and each object's part ids. Parts are keyed by their object too: part ids of different
// objects, or equal to an object id, never overwrite each other.
class ObjectAndPartExtruderParser final : public XmlEventHandler {
 public:
  ObjectAndPartExtruders extruders;

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "object") {
      // An object without a numeric id clears the current one, so its parts and metadata are
      // skipped instead of being credited to the object before it.
      currentObjectID_ = integerAttribute(attributes, "id");
      leavePart();
    } else if (name == "part") {
      const auto partID = currentObjectID_ ? integerAttribute(attributes, "id") : std::nullopt;
      if (!partID) {
        leavePart();
        return;
      }
      currentPartID_ = partID;
      // The part is listed before its extruder is known, and even if it names none.
      // colorOfComponent looks parts up by position, so a gap here would shift the colours of the
      // later ones.
      extruders.partIDsByObjectID[*currentObjectID_].push_back(*partID);
    } else if (name == "metadata" && currentObjectID_) {
      // An absent optional compares unequal to any text, so a tag without a "key" leaves here as
      // well.
      if (attributes.find("key") != "extruder") return;
      const auto extruder = integerAttribute(attributes, "value");
      if (!extruder) return;
      // With object 3 on extruder 2 and its part 1 on extruder 4, this stores {3: 2} and {(3, 1):
      // 4}. A repeated entry for the same object or part replaces the earlier one.
      if (currentPartID_) {
        extruders.partExtruderByPartKey[{*currentObjectID_, *currentPartID_}] = *extruder;
      } else {
        extruders.objectExtruderByObjectID[*currentObjectID_] = *extruder;
      }
    }
  }

  void endElement(std::string_view name) override {
    if (name == "part") {
      leavePart();
    } else if (name == "object") {
      currentObjectID_.reset();
      leavePart();
    }
  }

 private:
  // The part being read: present exactly while inside a part with a numeric id.
  void leavePart() { currentPartID_.reset(); }

  std::optional<std::int64_t> currentObjectID_;
  std::optional<std::int64_t> currentPartID_;
};

constexpr std::string_view kModelSettingsMember = "/Metadata/model_settings.config";
constexpr std::string_view kProjectSettingsMember = "/Metadata/project_settings.config";

// Only the object colours are filled in. A project with objects but no matching colours still
// gives a result, whereas one with no objects gives none.
std::optional<PlateRenderData> prusaPlateRenderData(const PackageBytes& from) {
  auto prusa = loadPrusaObjectColors(from);
  if (!prusa || prusa->objectIDs.empty()) return std::nullopt;
  PlateRenderData data;
  data.objectColorByObjectID = std::move(prusa->colorByObjectID);
  return data;
}

}  // namespace

std::optional<std::vector<PlateInfo>> parsePlates(std::string_view modelSettings) {
  PlateConfigParser parser;
  if (!parseXmlEvents(modelSettings, parser) || parser.plates.empty()) return std::nullopt;
  // The explicit move matters: a member of a local is not moved by a plain return, so the list
  // would be copied.
  return std::move(parser.plates);
}

std::optional<std::vector<glm::vec2>> parsePrintableArea(std::string_view projectSettings) {
  const auto settings = detail::JsonObject::parse(projectSettings);
  if (!settings) return std::nullopt;
  const auto entries = settings->stringArray("printable_area");
  if (!entries) return std::nullopt;
  auto points = detail::areaPoints(*entries);
  // The count is taken after reading, so four entries of which only two are points give none.
  if (points.size() < 3) return std::nullopt;
  return points;
}

ObjectAndPartExtruders parseObjectAndPartExtruders(std::string_view modelSettings) {
  ObjectAndPartExtruderParser parser;
  if (!parseXmlEvents(modelSettings, parser)) return {};
  return std::move(parser.extruders);
}

std::vector<Color> filamentColors(std::string_view projectSettings) {
  std::vector<Color> colors;
  const auto settings = detail::JsonObject::parse(projectSettings);
  if (!settings) return colors;
  const auto entries = settings->stringArray("filament_colour");
  if (!entries) return colors;
  for (const auto entry : *entries) {
    if (const auto color = filamentColor(entry)) colors.push_back(*color);
  }
  return colors;
}

// With colours {red, blue} and object 7 on extruder 1, whose part 1 names extruder 2 and part 2
// names nothing, the result is object 7 red, part (7, 1) blue and part (7, 2) red.
ObjectColors objectColors(std::string_view modelSettings, std::string_view projectSettings) {
  const auto colors = filamentColors(projectSettings);
  auto extruders = parseObjectAndPartExtruders(modelSettings);
  ObjectColors result;
  for (const auto& [objectID, extruder] : extruders.objectExtruderByObjectID) {
    if (const auto color = detail::colorOfExtruder(colors, extruder)) {
      result.objectColorByObjectID[objectID] = *color;
    }
  }
  for (const auto& [objectID, partIDs] : extruders.partIDsByObjectID) {
    // Looked up once per object, as it is the fallback for each of its parts; the object may name
    // no extruder at all.
    const auto objectExtruder = extruders.objectExtruderByObjectID.find(objectID);
    for (const auto partID : partIDs) {
      const PartKey key{objectID, partID};
      std::optional<std::int64_t> extruder;
      if (const auto own = extruders.partExtruderByPartKey.find(key);
          own != extruders.partExtruderByPartKey.end()) {
        extruder = own->second;
      } else if (objectExtruder != extruders.objectExtruderByObjectID.end()) {
        extruder = objectExtruder->second;
      }
      if (!extruder) continue;
      // A part whose own extruder has no colour gets no entry, and the object's extruder is not
      // tried here. colorOfComponent then falls back to the object's colour.
      if (const auto color = detail::colorOfExtruder(colors, *extruder)) {
        result.partColorByPartKey[key] = *color;
      }
    }
  }
  // Moved last because the loop above walks this map. It keeps parts without a colour, so
  // positions still match components.
  result.partIDsByObjectID = std::move(extruders.partIDsByObjectID);
  return result;
}

std::optional<PlateRenderData> loadBambuPlateRenderData(const PackageBytes& from) {
  return detail::absentOnFailure([&]() -> std::optional<PlateRenderData> {
    auto archive = detail::openPackage(from);
    if (!archive) return std::nullopt;
    const auto modelSettings = detail::readMember(*archive, kModelSettingsMember);
    if (!modelSettings) return std::nullopt;
    const auto projectSettings =
        detail::readMember(*archive, kProjectSettingsMember, detail::kMaxJsonMemberBytes);
    if (!projectSettings) return std::nullopt;

    // Plates and printable area are required, so either one missing ends the load. Colours and
    // assemble transforms are optional and may stay empty.
    auto plates = parsePlates(*modelSettings);
    if (!plates) return std::nullopt;
    auto area = parsePrintableArea(*projectSettings);
    if (!area) return std::nullopt;
    auto colors = objectColors(*modelSettings, *projectSettings);

    PlateRenderData data;
    data.plates = std::move(*plates);
    data.printableArea = std::move(*area);
    data.assembleTransformsByObjectID = parseAssembleTransforms(*modelSettings);
    data.objectColorByObjectID = std::move(colors.objectColorByObjectID);
    data.partColorByPartKey = std::move(colors.partColorByPartKey);
    data.partIDsByObjectID = std::move(colors.partIDsByObjectID);
    return data;
  });
}

std::optional<PlateRenderData> loadPlateRenderData(const PackageBytes& from) {
  const Timing timing("loadPlateRenderData");
  auto result = loadBambuPlateRenderData(from);
  // Any failure of the Bambu path leads here, including a project whose members exist but hold no
  // usable plate. The package is then opened afresh.
  if (!result) result = prusaPlateRenderData(from);
  timing.end();
  return result;
}

std::optional<Color> PlateRenderData::colorOfComponent(std::int64_t objectID,
                                                       std::int64_t componentIndex) const {
  // If object 7 lists parts {11, 12}, index 1 looks up the key (7, 12). Indexes -1 and 2 lie
  // outside the list and go on to the object's colour. The sign is tested before the cast to
  // unsigned.
  if (const auto parts = partIDsByObjectID.find(objectID);
      parts != partIDsByObjectID.end() && componentIndex >= 0 &&
      static_cast<std::uint64_t>(componentIndex) < parts->second.size()) {
    const auto partID = parts->second[static_cast<std::size_t>(componentIndex)];
    if (const auto part = partColorByPartKey.find({objectID, partID});
        part != partColorByPartKey.end()) {
      return part->second;
    }
  }
  if (const auto object = objectColorByObjectID.find(objectID);
      object != objectColorByObjectID.end()) {
    return object->second;
  }
  return std::nullopt;
}

}  // namespace vf::threemf
