#pragma once
// The "device" block of an XCS document: the machine's processing settings per canvas, stored
// as a serialised map whose entries are arrays of alternating keys and values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/decoding.h"

namespace vf::xcs {

struct DeviceDTO {
  struct DataValue {
    struct ModeSettings {
      std::optional<std::int64_t> material;
      bool operator==(const ModeSettings&) const = default;
    };
    std::string mode;                                    // e.g. "LASER_PLANE"
    std::optional<json::OrderedMap<ModeSettings>> data;  // keyed by mode name
    bool operator==(const DataValue&) const = default;
  };

  // One pair list: canvas id -> that canvas's processing entry, in document order.
  struct DataValues {
    json::OrderedMap<DataValue> value;
    bool operator==(const DataValues&) const = default;
  };

  struct DeviceData {
    std::string dataType;  // kept, never interpreted
    std::vector<DataValues> value;
    bool operator==(const DeviceData&) const = default;
  };

  std::string id;
  DeviceData data;
  bool operator==(const DeviceDTO&) const = default;
};

DeviceDTO decodeDevice(const json::Value& value);
DeviceDTO::DeviceData decodeDeviceData(const json::Value& value);
// From a JSON array [key, value, key, value, ...]: floor(n/2) pairs, an odd last element never
// read; a repeated key keeps its first place and takes the later value.
DeviceDTO::DataValues decodeDataValues(const json::Value& value);
DeviceDTO::DataValue decodeDataValue(const json::Value& value);
DeviceDTO::DataValue::ModeSettings decodeModeSettings(const json::Value& value);

}  // namespace vf::xcs
