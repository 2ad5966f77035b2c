#pragma once
// The project, device and canvas documents of an XS package, decoded from JSON by the rules of
// the platform/json layer: a required member that is missing or null fails its record; an
// optional one that is missing or null is empty; one with a default takes it; a value of the
// wrong JSON type fails the record whatever its presence; integers are integral numbers only;
// a failing nested record fails the document. Maps keep document order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/json/ordered_map.h"

namespace vf {

struct XSProjectDTO {
  struct VersionInfo {
    std::string appVersion;
    bool operator==(const VersionInfo&) const = default;
  };
  struct Modules {
    std::vector<std::string> canvases;  // the canvas ids, in the project's order
    bool operator==(const Modules&) const = default;
  };

  std::string projectName;
  std::optional<std::string> activeCanvasId;
  std::string activeDeviceId;
  std::optional<VersionInfo> versionInfo;
  std::string version;
  Modules modules;

  bool operator==(const XSProjectDTO&) const = default;
};

struct XSDeviceDTO {
  struct XSCanvasProcessing {
    std::optional<std::string> activeMode;
    bool operator==(const XSCanvasProcessing&) const = default;
  };

  std::string extId;
  std::string extName;
  // Keyed by canvas id.
  std::optional<json::OrderedMap<XSCanvasProcessing>> processing;

  bool operator==(const XSDeviceDTO&) const = default;
};

struct XSCanvasDescriptor {
  struct XSLayer {
    std::string name;
    std::int64_t order = 0;
    bool visible = true;
    bool operator==(const XSLayer&) const = default;
  };
  struct XSGroup {
    std::optional<std::string> groupName;
    bool visible = true;
    bool operator==(const XSGroup&) const = default;
  };
  struct XSExtendInfo {
    struct XSConsumable {
      double x = 0, y = 0, z = 0;
      double sizeX = 0, sizeY = 0, sizeZ = 0;
      bool operator==(const XSConsumable&) const = default;
    };
    std::optional<std::string> type;  // exactly "3d" marks a 3D canvas
    std::optional<XSConsumable> consumable;
    bool operator==(const XSExtendInfo&) const = default;
  };
  struct XSChunkLayout {
    std::int64_t displayCount = 0;
    std::int64_t chunkCount = 1;
    std::vector<std::int64_t> chunkIndexes{0};
    bool operator==(const XSChunkLayout&) const = default;
  };

  std::string id;
  std::optional<std::string> title;
  bool hidden = false;
  json::OrderedMap<XSLayer> layerData;  // keyed by layer tag
  json::OrderedMap<XSGroup> groupData;  // keyed by group tag
  std::optional<XSExtendInfo> extendInfo;
  XSChunkLayout chunkLayout;

  // The plate label: "Canvas" without a title; a title "{…}rest" shows `rest` trimmed of
  // horizontal white space, or "Canvas" when nothing remains; any other title unchanged.
  std::string displayTitle() const;
  bool is3D() const { return extendInfo && extendInfo->type == "3d"; }

  bool operator==(const XSCanvasDescriptor&) const = default;
};

// The project document does not decode. It has no text of its own for users.
class XSParseError : public Error {
 public:
  enum class Kind { invalidJSON };
  static XSParseError invalidJSON() { return XSParseError(Kind::invalidJSON); }
  Kind kind() const { return kind_; }
  std::string debugName() const override { return "XSParseError.invalidJSON"; }

 private:
  explicit XSParseError(Kind kind) : kind_(kind) {}
  Kind kind_;
};

// Each decodes one whole member and throws json::DecodingError when it does not decode (the
// callers decide what that means: XSParseError.invalidJSON for the project document).
XSProjectDTO decodeXSProject(std::span<const std::byte> json);
XSDeviceDTO decodeXSDevice(std::span<const std::byte> json);
XSCanvasDescriptor decodeXSCanvasDescriptor(std::span<const std::byte> json);

}  // namespace vf
