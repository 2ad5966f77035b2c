/*
 * Decodes bitmaps with the flat elements' shared readers, and 3D texts and models with a head
 * reader of their own, since these carry a matrix, a z and three sizes in place of scale, skew and
 * pivot. A model's file is reached through two nested optionals, modelData and then
 * modelSerializedData, and both must be tested before use. Pictures and model files stay as text;
 * nothing here decodes base64.
 */
#include "core/xcs/element_records_3d.h"

namespace vf::xcs {

namespace {

// The order differs from the flat head: type and matrix come before name, so when both matrix and
// name are bad, the matrix is reported.
void read3DHead(const json::ObjectReader& object, Element3DHead& head) {
  head.id = object.string("id");
  head.type = object.required("type", decodeDisplayTypeName);
  // The length is not checked, so 12 numbers or an empty array decode as well; test the size
  // before indexing 16 entries.
  head.matrix = object.required("matrix", json::arrayOf(json::decodeNumber));
  head.name = object.optionalString("name");
  head.x = object.number("x");
  head.y = object.number("y");
  head.z = object.number("z");
  head.sizeX = object.number("sizeX");
  head.sizeY = object.number("sizeY");
  head.sizeZ = object.number("sizeZ");
  head.processId = object.string("processId");
  head.groupTag = object.optionalString("groupTag");
  head.visible = object.boolean("visible");
  head.visibleState = object.boolean("visibleState");
  head.lockState = object.boolean("lockState");
  head.enableTransform = object.boolean("enableTransform");
  head.zOrder = object.number("zOrder");
  head.sourceId = object.optionalString("sourceId");
  head.lockRatio = object.boolean("lockRatio");
}

}  // namespace

DisplayBitmap decodeDisplayBitmap(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayBitmap bitmap;
  detail::readHeadThroughZOrder(object, bitmap);
  detail::readHeadFromGroupTag(object, bitmap);
  detail::readShapeVariantFields(object, bitmap);
  // readColors does not follow, because DisplayBitmap has no ElementColors base to fill.
  detail::readPaint(object, bitmap);
  bitmap.grayValue = object.required("grayValue", json::arrayOf(json::decodeInteger));
  bitmap.sharpness = object.integer("sharpness");
  bitmap.brightness = object.integer("brightness");
  bitmap.contrast = object.integer("contrast");
  bitmap.saturation = object.integer("saturation");
  bitmap.temperature = object.integer("temperature");
  bitmap.tone = object.integer("tone");
  bitmap.colorInverted = object.boolean("colorInverted");
  bitmap.originWidth = object.integer("originWidth");
  bitmap.originHeight = object.integer("originHeight");
  bitmap.dpi = object.required("dpi", decodeDPI);
  bitmap.isGray = object.boolean("isGray");
  bitmap.opacity = object.optionalNumber("opacity");
  // Kept as it stands, so damaged picture data does not fail the decoding and shows up only when
  // the picture is opened.
  bitmap.base64 = object.string("base64");
  return bitmap;
}

DisplayText3D decodeDisplayText3D(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayText3D text;
  read3DHead(object, text);
  text.alpha = object.optionalNumber("alpha");
  text.text = object.string("text");
  text.style = object.required("style", decodeTextStyle);
  text.fontData = object.optional("fontData", decodeFontData);
  return text;
}

DisplayModel3D::ModelData::SerializedData decodeSerializedData(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayModel3D::ModelData::SerializedData data;
  // Required once modelSerializedData is present, while the file name and MIME type may be absent.
  data.data = object.string("data");
  data.filename = object.optionalString("filename");
  data.mimeType = object.optionalString("mimeType");
  return data;
}

DisplayModel3D::ModelData decodeModelData(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayModel3D::ModelData data;
  // An empty object therefore gives a ModelData that holds no file, which is a different state
  // from a model without modelData.
  data.modelSerializedData = object.optional("modelSerializedData", decodeSerializedData);
  return data;
}

DisplayModel3D decodeDisplayModel3D(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayModel3D model;
  read3DHead(object, model);
  // Neither modelData nor resourceId has to be present, and a model with neither still decodes.
  model.modelData = object.optional("modelData", decodeModelData);
  model.resourceId = object.optionalString("resourceId");
  model.isWhiteModel = object.boolean("isWhiteModel");
  model.isPointCloudModel = object.boolean("isPointCloudModel");
  return model;
}

}  // namespace vf::xcs
