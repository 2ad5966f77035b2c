#pragma once
// Small XCS projects written in the tests: JSON objects built from templates of valid
// records, with keys set or removed per case.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vf::testing::xcs {

// A JSON object whose members are raw JSON texts, in insertion order.
class JsonObject {
 public:
  JsonObject() = default;
  JsonObject(std::initializer_list<std::pair<std::string, std::string>> members);

  // Sets the member (replacing one of the same key in place) and answers the object.
  JsonObject& set(std::string_view key, std::string rawJson);
  JsonObject& setText(std::string_view key, std::string_view text);
  JsonObject& remove(std::string_view key);
  std::string json() const;

 private:
  std::vector<std::pair<std::string, std::string>> members_;
};

std::string quoted(std::string_view text);
std::string array(const std::vector<std::string>& rawItems);

// A visible element of the kind on layer "#fe0002", every required key present. Kinds:
// "PATH", "TEXT", "BITMAP", "RECT", "CIRCLE", "STAR", "REGULAR_POLYGON", "LINE", "TEXT_3D",
// "MODEL_3D".
JsonObject element(std::string_view type, std::string_view id);

// A canvas with one layer "#fe0002" named "{Engrave}".
JsonObject canvas(std::string_view id, std::string_view title,
                  const std::vector<JsonObject>& elements);

// A P2S project whose device gives every listed canvas id the mode LASER_PLANE with material 7.
JsonObject document(const std::vector<JsonObject>& canvases);

// The extend info of a 3D canvas with a 300 × 200 × 5 block at (10, 20, 0).
std::string extendInfo3D();

// A 2 × 1 opaque red PNG as a data URL.
std::string redPNGDataURL();

// A binary STL with one triangle (0,0,0), (10,0,0), (0,10,0), as a data URL.
std::string triangleSTLDataURL();

}  // namespace vf::testing::xcs
