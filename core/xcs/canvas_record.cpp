/*
 * Decodes a canvas from the top down: decodeCanvas() reads the members and hands layers, groups,
 * elements and the extra block to smaller decoders. Members are read one after another, so when
 * several are bad the first in reading order decides the error. The element list alone has a
 * second accepted form, handled by decodeDisplays().
 */
#include "core/xcs/canvas_record.h"

namespace vf::xcs {

namespace {

std::vector<AnyDisplayElement> decodeDisplays(const json::Value& value) {
  try {
    // All or nothing: one element that fails to decode discards those already decoded from the
    // array.
    return json::decodeArray(value, decodeAnyDisplayElement);
  } catch (const json::DecodingError&) {
    // Some documents hold a single element object here; its failure is the one reported.
  }
  std::vector<AnyDisplayElement> single;
  // Outside the try, so its error reaches the caller. For an array with a bad element, the first
  // error is then seen only in the line decodeAnyDisplayElement() printed.
  single.push_back(decodeAnyDisplayElement(value));
  return single;
}

}  // namespace

CanvasDTO::Layer decodeCanvasLayer(const json::Value& value) {
  const json::ObjectReader object(value);
  CanvasDTO::Layer layer;
  layer.name = object.string("name");
  layer.order = object.integer("order");
  layer.visible = object.boolean("visible");
  return layer;
}

CanvasDTO::Group decodeCanvasGroup(const json::Value& value) {
  const json::ObjectReader object(value);
  CanvasDTO::Group group;
  group.groupName = object.string("groupName");
  group.groupTag = object.string("groupTag");
  group.visible = object.boolean("visible");
  group.enableTransform = object.boolean("enableTransform");
  group.zOrder = object.number("zOrder");
  return group;
}

CanvasDTO::ExtendInfo::Consumable decodeConsumable(const json::Value& value) {
  const json::ObjectReader object(value);
  CanvasDTO::ExtendInfo::Consumable block;
  // Only the position has a fallback. A block holding just sizes of 100, 80 and 20 lands at (0, 0,
  // 0), while the sizes are read as required members.
  block.x = object.optionalNumber("x").value_or(0.0);
  block.y = object.optionalNumber("y").value_or(0.0);
  block.z = object.optionalNumber("z").value_or(0.0);
  block.sizeX = object.number("sizeX");
  block.sizeY = object.number("sizeY");
  block.sizeZ = object.number("sizeZ");
  return block;
}

CanvasDTO::ExtendInfo decodeExtendInfo(const json::Value& value) {
  const json::ObjectReader object(value);
  CanvasDTO::ExtendInfo info;
  info.type = object.optionalString("type");
  info.consumable = object.optional("consumable", decodeConsumable);
  return info;
}

CanvasDTO decodeCanvas(const json::Value& value) {
  const json::ObjectReader object(value);
  CanvasDTO canvas;
  canvas.id = object.string("id");
  canvas.title = object.string("title");
  canvas.layerData = object.required("layerData", json::mapOf(decodeCanvasLayer));
  canvas.displays = object.required("displays", decodeDisplays);
  canvas.groupData = object.required("groupData", json::mapOf(decodeCanvasGroup));
  canvas.extendInfo = object.optional("extendInfo", decodeExtendInfo);
  return canvas;
}

}  // namespace vf::xcs
