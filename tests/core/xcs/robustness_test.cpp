// Hostile XCS documents end with XCSParseError (or decode), never a crash, and every printed
// line stays short.

#include <gtest/gtest.h>

#include <random>

#include "core/xcs/diagnostics.h"
#include "core/xcs/document_record.h"
#include "tests/core/xcs/xcs_fixtures.h"

namespace vf::xcs {
namespace {

using testing::canvasObject;
using testing::documentObject;
using testing::elementObject;

// Decodes, swallowing the expected failure; answers whether it decoded.
bool decodes(const std::string& bytes, std::size_t maxLineLength = 400) {
  DiagnosticLineCapture capture;
  bool ok = true;
  try {
    decodeXCSDocument(bytes);
  } catch (const XCSParseError&) {
    ok = false;
  }
  for (const auto& line : capture.lines())
    EXPECT_LE(line.size(), maxLineLength);
  return ok;
}

TEST(XcsRobustness, DeepNestingFails) {
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(decodes(deep));
  // Nesting inside an ignored member is still limited.
  const std::string nested = std::string(600, '[') + std::string(600, ']');
  EXPECT_FALSE(decodes(documentObject({}).set("extra", nested).text()));
}

TEST(XcsRobustness, FiftyMegabyteStrings) {
  const std::string payload(50 * 1024 * 1024, 'A');
  const std::string bitmap = elementObject(DisplayTypeName::bitmap)
                                 .set("base64", "\"data:image/png;base64," + payload + "\"")
                                 .text();
  {
    DiagnosticLineCapture capture;
    const auto document = decodeXCSDocument(documentObject({canvasObject({bitmap}).text()}).text());
    const auto* record = document.canvas.at(0).displays.at(0).get_if<DisplayBitmap>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->base64.size(), payload.size() + 22);
  }
  // The same payload where a kind or a number belongs: short lines only.
  EXPECT_FALSE(decodes(
      documentObject(
          {canvasObject(
               {elementObject(DisplayTypeName::rect).set("type", '"' + payload + '"').text()})
               .text()})
          .text()));
  EXPECT_FALSE(decodes(
      documentObject(
          {canvasObject({elementObject(DisplayTypeName::rect).set("x", '"' + payload + '"').text()})
               .text()})
          .text()));
  EXPECT_FALSE(decodes(documentObject({}).set("canvas", "{\"" + payload + "\":1}").text()));
}

TEST(XcsRobustness, ByteFlippedDocumentsNeverCrash) {
  const std::string original = testing::allKindsDocument();
  ASSERT_TRUE(decodes(original));
  std::mt19937 random(20240611);
  int decoded = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string bytes = original;
    const int flips = 1 + static_cast<int>(random() % 3);
    for (int f = 0; f < flips; ++f) {
      bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
    }
    decoded += decodes(bytes) ? 1 : 0;
  }
  EXPECT_LT(decoded, 1500);  // most flips break something; none may crash
  // Truncations at every length.
  for (std::size_t length = 0; length < original.size(); length += 7) {
    EXPECT_FALSE(decodes(original.substr(0, length)));
  }
}

}  // namespace
}  // namespace vf::xcs
