#pragma once
// One canvas of an XCS document: its layers, groups, display elements and, for 3D canvases, the
// material block.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/xcs/any_display_element.h"
#include "platform/json/decoding.h"

namespace vf::xcs {

struct CanvasDTO {
  struct Layer {
    std::string name;
    std::int64_t order = 0;
    bool visible = false;
    bool operator==(const Layer&) const = default;
  };

  struct Group {
    std::string groupName;
    std::string groupTag;
    bool visible = false;
    bool enableTransform = false;
    double zOrder = 0;
    bool operator==(const Group&) const = default;
  };

  struct ExtendInfo {
    // The material block of a 3D canvas. The position defaults to 0 when missing or null.
    struct Consumable {
      double x = 0;
      double y = 0;
      double z = 0;
      double sizeX = 0;
      double sizeY = 0;
      double sizeZ = 0;
      bool operator==(const Consumable&) const = default;
    };
    std::optional<std::string> type;  // exactly "3d" marks a 3D canvas
    std::optional<Consumable> consumable;
    bool operator==(const ExtendInfo&) const = default;
  };

  std::string id;
  std::optional<std::string> title;   // always set by decoding: the member is required
  json::OrderedMap<Layer> layerData;  // keyed by layer tag (the layer's colour text)
  json::OrderedMap<Group> groupData;
  std::vector<AnyDisplayElement> displays;  // document order
  std::optional<ExtendInfo> extendInfo;
  bool operator==(const CanvasDTO&) const = default;
};

// Reads "id", "title", "layerData", "displays", "groupData", "extendInfo" in that order.
// "displays" is decoded as an array of elements; when that fails for any reason it is decoded
// once more as one single element, and only that second failure is reported.
CanvasDTO decodeCanvas(const json::Value& value);
CanvasDTO::Layer decodeCanvasLayer(const json::Value& value);
CanvasDTO::Group decodeCanvasGroup(const json::Value& value);
CanvasDTO::ExtendInfo decodeExtendInfo(const json::Value& value);
CanvasDTO::ExtendInfo::Consumable decodeConsumable(const json::Value& value);

}  // namespace vf::xcs
