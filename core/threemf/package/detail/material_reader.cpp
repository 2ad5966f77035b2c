// Property resources that give colours: base material groups and colour groups.

#include <string>

#include "core/threemf/package/detail/number_text.h"
#include "core/threemf/package/detail/part_reader_context.h"

namespace vf::threemf::detail {
namespace {

// Gives the value 0 to 15 of a hex digit in either case, or -1 for any other character, which
// parseColor uses to reject the text.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Accepts "#" followed by six or eight hex digits, with XML space around it. "#FF8000" gives 255,
// 128, 0 and the default alpha 255; "#FF800040" sets alpha to 64.
std::optional<ColorRGBA8> parseColor(std::string_view text) {
  text = trimXMLSpace(text);
  if (text.empty() || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  // Both accepted lengths are even, so reading text[i + 1] below stays in range.
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::uint8_t channels[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return ColorRGBA8{channels[0], channels[1], channels[2], channels[3]};
}

void readBaseMaterials(PartReaderContext& context, const pugi::xml_node& group) {
  const std::int64_t id = context.requiredInteger(group, "id");
  BaseMaterialGroup materials;
  NamespaceScope& scope = context.scope();
  for (pugi::xml_node child = group.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    // The child's own namespace declarations must be in scope before its name is tested, since the
    // element may declare the very prefix it uses.
    const ScopedNamespaces declarations(scope, child);
    if (!scope.isElement(child, kCoreNamespace, "base")) continue;
    // An entry is added even when the colour is missing or malformed, so the positions of later
    // materials don't shift.
    materials.materials.push_back(
        {child.attribute("name").value(), parseColor(child.attribute("displaycolor").value())});
  }
  registerPropertyResource(context, group, id, std::move(materials));
}

// Works like readBaseMaterials, but matches elements of the material namespace and keeps just a
// colour for each.
void readColorGroup(PartReaderContext& context, const pugi::xml_node& group) {
  const std::int64_t id = context.requiredInteger(group, "id");
  ColorGroup colors;
  NamespaceScope& scope = context.scope();
  for (pugi::xml_node child = group.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const ScopedNamespaces declarations(scope, child);
    if (!scope.isElement(child, kMaterialNamespace, "color")) continue;
    // An absent attribute reads as empty text, which parseColor turns into no colour; the entry
    // still takes its place in the order.
    colors.colors.push_back(parseColor(child.attribute("color").value()));
  }
  registerPropertyResource(context, group, id, std::move(colors));
}

}  // namespace vf::threemf::detail
