/*
 * Decodes the device block from the outside in, ending at the settings of each mode. Most decoders
 * copy members one to one; decodeDataValues() instead folds a flat array of alternating keys and
 * values into an ordered map.
 */
#include "core/xcs/device_record.h"

#include <map>

namespace vf::xcs {

DeviceDTO::DataValue::ModeSettings decodeModeSettings(const json::Value& value) {
  const json::ObjectReader object(value);
  DeviceDTO::DataValue::ModeSettings settings;
  settings.material = object.optionalInteger("material");
  return settings;
}

DeviceDTO::DataValue decodeDataValue(const json::Value& value) {
  const json::ObjectReader object(value);
  DeviceDTO::DataValue entry;
  entry.mode = object.string("mode");
  entry.data = object.optional("data", json::mapOf(decodeModeSettings));
  return entry;
}

// With [a, V1, b, V2, a, V3, c] there are 3 pairs, and the result is a with V3, then b with V2; c
// is ignored.
DeviceDTO::DataValues decodeDataValues(const json::Value& value) {
  const std::size_t pairs = value.size() / 2;
  std::vector<std::pair<std::string, DeviceDTO::DataValue>> entries;
  // Maps a key to its index in entries, which alone holds the document order.
  std::map<std::string, std::size_t, std::less<>> slotOfKey;  // logarithmic for huge lists
  entries.reserve(pairs);
  std::size_t index = 0;
  std::string key;
  value.forEachItem([&](const json::Value& item) {
    // Skips an odd last element, which the loop still visits: with 7 items its index 6 is not
    // below 2 * 3.
    if (index < 2 * pairs) {
      if (index % 2 == 0) {
        key = json::decodeString(item);
      } else {
        // Decoded before the lookup, so a bad value throws even if a later pair would have
        // replaced it.
        auto entry = decodeDataValue(item);
        // try_emplace copies the key, which leaves it intact for the move below. The index is
        // taken before entries grows, so it is the new entry's own.
        const auto [slot, added] = slotOfKey.try_emplace(key, entries.size());
        if (added) {
          entries.emplace_back(std::move(key), std::move(entry));
        } else {
          entries[slot->second].second = std::move(entry);
        }
      }
    }
    ++index;
  });
  DeviceDTO::DataValues values;
  values.value.reserve(entries.size());
  // Repeats are already merged, so each key is appended once.
  for (auto& [k, v] : entries)
    values.value.append(std::move(k), std::move(v));
  return values;
}

DeviceDTO::DeviceData decodeDeviceData(const json::Value& value) {
  const json::ObjectReader object(value);
  DeviceDTO::DeviceData data;
  data.dataType = object.string("dataType");
  data.value = object.required("value", json::arrayOf(decodeDataValues));
  return data;
}

DeviceDTO decodeDevice(const json::Value& value) {
  const json::ObjectReader object(value);
  DeviceDTO device;
  device.id = object.string("id");
  device.data = object.required("data", decodeDeviceData);
  return device;
}

}  // namespace vf::xcs
