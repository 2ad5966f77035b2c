#pragma once
// The bitmap element of flat canvases and the 3D text and 3D model elements of 3D canvases.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/xcs/element_records.h"

namespace vf::xcs {

// Head, variant fields and paint as a rectangle has them, but no lineColor and no fillColor.
struct DisplayBitmap : ElementHead, ShapeVariantFields, ElementPaint {
  std::vector<std::int64_t> grayValue;
  std::int64_t sharpness = 0;
  std::int64_t brightness = 0;
  std::int64_t contrast = 0;
  std::int64_t saturation = 0;
  std::int64_t temperature = 0;
  std::int64_t tone = 0;
  bool colorInverted = false;
  std::int64_t originWidth = 0;  // pixel size of the source picture
  std::int64_t originHeight = 0;
  DPI dpi;
  bool isGray = false;
  std::optional<double> opacity;
  std::string base64;  // the picture as data-URL text
  bool operator==(const DisplayBitmap&) const = default;
};

// The fields 3D text and 3D models share.
struct Element3DHead {
  std::string id;
  DisplayTypeName type = DisplayTypeName::text3d;
  std::vector<double> matrix;  // 16 numbers column by column when set; any count decodes
  std::optional<std::string> name;
  double x = 0;  // canvas position; z is the height
  double y = 0;
  double z = 0;
  double sizeX = 0;
  double sizeY = 0;
  double sizeZ = 0;  // the extrusion depth of 3D text
  std::string processId;
  std::optional<std::string> groupTag;
  bool visible = false;
  bool visibleState = false;
  bool lockState = false;
  bool enableTransform = false;
  double zOrder = 0;
  std::optional<std::string> sourceId;
  bool lockRatio = false;
  bool operator==(const Element3DHead&) const = default;
};

struct DisplayText3D : Element3DHead {
  std::optional<double> alpha;
  std::string text;
  TextStyle style;
  std::optional<FontData> fontData;
  bool operator==(const DisplayText3D&) const = default;
};

struct DisplayModel3D : Element3DHead {
  struct ModelData {
    struct SerializedData {
      std::string data;  // base64 of the model file, possibly after a data-URL prefix
      std::optional<std::string> filename;
      std::optional<std::string> mimeType;
      bool operator==(const SerializedData&) const = default;
    };
    std::optional<SerializedData> modelSerializedData;
    bool operator==(const ModelData&) const = default;
  };
  std::optional<ModelData> modelData;
  std::optional<std::string> resourceId;
  bool isWhiteModel = false;
  bool isPointCloudModel = false;
  bool operator==(const DisplayModel3D&) const = default;
};

// Fields in declaration order, first failure reported. Throw json::DecodingError.
DisplayBitmap decodeDisplayBitmap(const json::Value& value);
DisplayText3D decodeDisplayText3D(const json::Value& value);
DisplayModel3D decodeDisplayModel3D(const json::Value& value);
DisplayModel3D::ModelData decodeModelData(const json::Value& value);
DisplayModel3D::ModelData::SerializedData decodeSerializedData(const json::Value& value);

}  // namespace vf::xcs
