/*
 * Gathers a project summary from JSON settings and XML slice results, and turns colour and
 * plate-point text into values. Loading opens the package, reads both members and passes whichever
 * were found to the parse function, which fills a single summary from each in turn. A setting that
 * is missing or malformed leaves its field without a value instead of failing the whole summary.
 * The XML side collects figures per completed plate first and adds them up after parsing ends.
 */
#include "core/threemf/metadata/bambu_slicer_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/threemf/metadata/detail/json_object.h"
#include "core/threemf/metadata/detail/metadata_numbers.h"
#include "core/threemf/metadata/detail/package_members.h"
#include "core/threemf/metadata/detail/slicer_lists.h"
#include "core/threemf/metadata/xml_event_parser.h"
#include "platform/text/unicode.h"

namespace vf::threemf {
namespace {

using detail::nonNegative;
using detail::parseMetadataDouble;
using detail::parseMetadataInteger;

// Receives the events of "/Metadata/slice_info.config" and keeps one entry per completed
// plate: its print-time prediction and its positive filament length and weight sums.
class SliceInfoXMLParser final : public XmlEventHandler {
 public:
  // The three lists fill independently, so the same index need not mean the same plate: one
  // without a prediction can still add filament.
  std::vector<std::int64_t> platePredictions;
  std::vector<double> plateFilamentM;
  std::vector<double> plateFilamentG;

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "plate") {
      // A plate opened inside an open plate starts over.
      inPlate_ = true;
      // The end of a plate clears only the flag, so this reset is what keeps one plate's figures
      // out of the next.
      currentPrediction_.reset();
      currentFilamentM_ = 0;
      currentFilamentG_ = 0;
    } else if (!inPlate_) {
      return;
    } else if (name == "metadata") {
      if (attributes.find("key") != "prediction") return;
      const auto value = attributes.find("value");
      // The last valid prediction of a plate wins; a negative or unreadable one leaves the earlier
      // value in place.
      if (const auto seconds = value ? nonNegative(parseMetadataInteger(*value)) : std::nullopt) {
        currentPrediction_ = seconds;
      }
    } else if (name == "filament") {
      // A plate can list several filaments, so amounts add up: 1.5 and 2.0 give 3.5. Length and
      // weight are read separately, and one may be missing.
      addUsage(attributes.find("used_m"), currentFilamentM_);
      addUsage(attributes.find("used_g"), currentFilamentG_);
    }
  }

  void endElement(std::string_view name) override {
    if (name != "plate" || !inPlate_) return;
    if (currentPrediction_) platePredictions.push_back(*currentPrediction_);
    // Zero usage adds no entry, so when no plate has a positive amount the total reads as none,
    // not as 0.
    if (currentFilamentM_ > 0) plateFilamentM.push_back(currentFilamentM_);
    if (currentFilamentG_ > 0) plateFilamentG.push_back(currentFilamentG_);
    inPlate_ = false;
  }

 private:
  static void addUsage(std::optional<std::string_view> text, double& sum) {
    if (!text) return;
    if (const auto amount = nonNegative(parseMetadataDouble(*text))) sum += *amount;
  }

  bool inPlate_ = false;
  std::optional<std::int64_t> currentPrediction_;
  double currentFilamentM_ = 0;
  double currentFilamentG_ = 0;
};

// The sum of the predictions; none for no predictions and for a sum past the 64-bit range,
// which no real print reaches.
std::optional<std::int64_t> totalSeconds(const std::vector<std::int64_t>& predictions) {
  if (predictions.empty()) return std::nullopt;
  std::int64_t total = 0;
  for (const auto seconds : predictions) {
    // The built-in stores the wrapped result even when it reports overflow, so the total must not
    // be used after that.
    if (__builtin_add_overflow(total, seconds, &total)) return std::nullopt;
  }
  return total;
}

// The sum of the plate amounts; none for no plates and for a sum too large for a double.
std::optional<double> totalAmount(const std::vector<double>& amounts) {
  if (amounts.empty()) return std::nullopt;
  const double total = std::accumulate(amounts.begin(), amounts.end(), 0.0);
  // Finite amounts can still add up to infinity, which is caught here.
  if (!std::isfinite(total)) return std::nullopt;
  return total;
}

void readProjectSettings(std::string_view bytes, BambuSlicerInfo& info) {
  const auto settings = detail::JsonObject::parse(bytes);
  if (!settings) return;
  if (const auto printer = settings->string("printer_model")) info.printerName = *printer;
  if (const auto bed = settings->string("curr_bed_type")) info.plateType = *bed;
  // The height is accepted as a JSON string or as a JSON number. The key is tried as a string
  // first, and text that does not parse gives none.
  if (const auto text = settings->string("layer_height")) {
    info.layerHeight = nonNegative(parseMetadataDouble(*text));
  } else if (const auto number = settings->number("layer_height")) {
    info.layerHeight = nonNegative(std::isfinite(*number) ? number : std::nullopt);
  }
  if (const auto area = settings->stringArray("printable_area")) {
    // Both sides are set together or not at all. The corners "0x0", "256x0", "256x200" and "0x200"
    // give a width of 256 and a height of 200.
    if (const auto size = areaSize(detail::areaPoints(*area))) {
      info.buildPlateWidth = size->width;
      info.buildPlateHeight = size->height;
    }
  }
  if (const auto colors = settings->stringArray("filament_colour")) {
    info.filamentColors = detail::nonBlankEntries(*colors);
  }
  if (const auto names = settings->stringArray("filament_settings_id")) {
    info.filamentNames = detail::nonBlankEntries(*names);
  }
}

void readSliceInfo(std::string_view bytes, BambuSlicerInfo& info) {
  SliceInfoXMLParser plates;
  // Plates completed before an error count, so the parser's verdict is not looked at.
  (void)parseXmlEvents(bytes, plates);
  // The totals can be taken only after the parse has returned, because the handler fills its lists
  // during it.
  info.totalPrintSeconds = totalSeconds(plates.platePredictions);
  info.totalFilamentM = totalAmount(plates.plateFilamentM);
  info.totalFilamentG = totalAmount(plates.plateFilamentG);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Zero is a valid digit value, so failure needs a negative number.
  return -1;
}

}  // namespace

BambuSlicerInfo parseBambuSlicerInfo(std::optional<std::string_view> projectSettings,
                                     std::optional<std::string_view> sliceInfo) {
  BambuSlicerInfo info;
  // The two sources write different fields, so neither overwrites what the other has read.
  if (projectSettings) readProjectSettings(*projectSettings, info);
  if (sliceInfo) readSliceInfo(*sliceInfo, info);
  return info;
}

std::optional<BambuSlicerInfo> loadSlicerInfo(const PackageBytes& from) {
  // The explicit return type is needed because the branches return different types, and the
  // wrapper takes its own return type from the lambda.
  return detail::absentOnFailure([&]() -> std::optional<BambuSlicerInfo> {
    auto archive = detail::openPackage(from);
    if (!archive) return std::nullopt;
    const auto projectSettings = detail::readMember(*archive, "/Metadata/project_settings.config",
                                                    detail::kMaxJsonMemberBytes);
    const auto sliceInfo = detail::readMember(*archive, "/Metadata/slice_info.config");
    // One readable member is enough for a summary; its fields may still all be empty if the
    // content does not parse.
    if (!projectSettings && !sliceInfo) return std::nullopt;
    return parseBambuSlicerInfo(projectSettings, sliceInfo);
  });
}

std::optional<Color> filamentColor(std::string_view fromHex) {
  std::string_view hex = text::trimWhitespaceAndNewlines(fromHex);
  if (hex.starts_with('#')) hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : hex) {
    const int digit = hexDigitValue(c);
    if (digit < 0) return std::nullopt;
    // Each digit takes four bits, so eight digits exactly fill the 32-bit value.
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  // Six digits are moved up to make room for an opaque alpha, so both forms share one layout:
  // "FF8000" becomes FF8000FF, which reads as red 1.0, green 128/255, blue 0 and alpha 1.0.
  if (hex.size() == 6) value = value << 8 | 0xFF;
  const auto component = [value](int shift) { return ((value >> shift) & 0xFF) / 255.0; };
  return Color::rgb(component(24), component(16), component(8), component(0));
}

std::optional<glm::vec2> areaPoint(std::string_view from) {
  // Skip the letters that would leave an empty first piece; the first piece ends at the next
  // letter and everything after that letter is the second piece.
  const auto start = from.find_first_not_of('x');
  if (start == std::string_view::npos) return std::nullopt;
  from.remove_prefix(start);
  // Cutting at the letter before parsing keeps "0x256" the point (0, 256), although the number
  // grammar accepts hexadecimal floats.
  const auto cut = from.find('x');
  if (cut == std::string_view::npos || cut + 1 == from.size()) return std::nullopt;
  const auto x = detail::parseMetadataFloat(from.substr(0, cut));
  const auto y = detail::parseMetadataFloat(from.substr(cut + 1));
  if (!x || !y) return std::nullopt;
  return glm::vec2(*x, *y);
}

std::optional<AreaSize> areaSize(std::span<const glm::vec2> of) {
  if (of.empty()) return std::nullopt;
  // Each axis is searched on its own, so the extremes may come from different points.
  // Dereferencing the results relies on the empty check above.
  const auto [minX, maxX] = std::minmax_element(
      of.begin(), of.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
  const auto [minY, maxY] = std::minmax_element(
      of.begin(), of.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.y < b.y; });
  const AreaSize size{maxX->x - minX->x, maxY->y - minY->y};
  // Points near the ends of the float range can span more than a float holds.
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) return std::nullopt;
  return size;
}

}  // namespace vf::threemf
