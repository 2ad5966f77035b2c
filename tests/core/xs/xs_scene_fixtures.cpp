/*
 * Builds test inputs as text and bytes, and reads results back from log output and scene nodes.
 * JSON is made by plain concatenation without escaping, so ids, titles, paths and extra members
 * must already be valid JSON text. canvas3DJSON goes through canvasJSON, and modelResourceJSON
 * through base64. categoryLines changes the debug flag and uses the stderr capture of googletest,
 * which allows one capture at a time, so its calls must not be nested.
 */
#include "tests/core/xs/xs_scene_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/image/image.h"
#include "platform/image/png_writer.h"
#include "platform/log/logger.h"

namespace vf::xs_testing {

std::string canvasJSON(std::string_view id, std::string_view title,
                       const std::vector<long long>& chunkIndexes, std::string_view extra) {
  // An index list of {0, 3} becomes "0,3" and an empty list leaves "[]"; displayCount and
  // chunkCount stay 0 and 1 whatever the list holds.
  std::string indexes;
  for (const long long index : chunkIndexes)
    indexes += (indexes.empty() ? "" : ",") + std::to_string(index);
  std::string json = R"({"id":")" + std::string(id) + R"(","title":")" + std::string(title) +
                     R"(","chunkLayout":{"displayCount":0,"chunkCount":1,"chunkIndexes":[)" +
                     indexes + "]}";
  if (!extra.empty()) json += "," + std::string(extra);
  return json + "}";
}

std::string canvas3DJSON(std::string_view id, double x, double y, double z, double sizeX,
                         double sizeY, double sizeZ) {
  // The stream writes doubles with its default six significant digits, so 0.5 stays 0.5 but
  // 1234567 becomes 1.23457e+06.
  std::ostringstream consumable;
  consumable << R"("extendInfo":{"type":"3d","consumable":{"x":)" << x << R"(,"y":)" << y
             << R"(,"z":)" << z << R"(,"sizeX":)" << sizeX << R"(,"sizeY":)" << sizeY
             << R"(,"sizeZ":)" << sizeZ << "}}";
  return canvasJSON(id, "3D", {0}, consumable.str());
}

std::string pathJSON(std::string_view id, std::string_view dPath, std::string_view extra) {
  std::string json =
      R"({"id":")" + std::string(id) + R"(","type":"PATH","dPath":")" + std::string(dPath) + "\"";
  if (!extra.empty()) json += "," + std::string(extra);
  return json + "}";
}

std::string pngBytes(int width, int height, unsigned rgba) {
  image::Image picture;
  picture.width = width;
  picture.height = height;
  // Four bytes per pixel; both factors are widened before the multiplication so that it does not
  // overflow int.
  picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
    // The colour is read from the high byte down: 0xff0000ff gives ff, 00, 00, ff, an opaque red.
    picture.pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
    picture.pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    picture.pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    picture.pixels[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  const auto bytes = image::encodePNG(picture);
  // The length is passed along because PNG data contains zero bytes, which would cut a C string
  // short.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size rather than i < size - 2, which would wrap around for fewer than two
  // bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the other
    // bits. "Man" gives 0x4d616e and comes out as "TWFu".
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6)
      out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left gives two characters and "==", two bytes give three and "=": "M" becomes "TQ==",
  // "Ma" becomes "TWE=".
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string modelResourceJSON(std::string_view bytes, std::string_view filename,
                              std::string_view prefix) {
  std::string json =
      R"({"modelSerializedData":{"data":")" + std::string(prefix) + base64(bytes) + "\"";
  if (!filename.empty()) json += R"(,"filename":")" + std::string(filename) + "\"";
  return json + "}}";
}

std::vector<std::string> categoryLines(std::string_view category,
                                       const std::function<void()>& work) {
  const bool debugWasOn = log::debugLoggingEnabled();
  log::setDebugLogging(true);
  ::testing::internal::CaptureStderr();
  // The exception is held until the capture has ended and the debug flag is restored; left to
  // escape at once, it would leave both in place for later tests.
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string captured = ::testing::internal::GetCapturedStderr();
  log::setDebugLogging(debugWasOn);
  if (failure) std::rethrow_exception(failure);

  // The closing bracket is part of the prefix, so a category does not match a longer one that
  // starts with the same name.
  const std::string prefix = "[com.tallowbrook.vistaform:" + std::string(category) + "] ";
  std::istringstream lines(captured);
  std::vector<std::string> out;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
  }
  return out;
}

std::vector<std::string> childNames(const scene::Node& node) {
  std::vector<std::string> names;
  for (const auto& child : node.childNodes())
    names.push_back(child->name());
  return names;
}

std::vector<scene::Vec3> vertices(const scene::Node& node) {
  std::vector<scene::Vec3> out;
  // Without a geometry or a vertex source the result is empty. Vectors are taken from the first
  // source as stored, with no node transform applied.
  if (!node.geometry()) return out;
  const auto sources = node.geometry()->sources(scene::Semantic::vertex);
  if (sources.empty()) return out;
  for (std::int64_t i = 0; i < sources.front()->vectorCount(); ++i) {
    const auto v = sources.front()->vector(i);
    out.emplace_back(v.x, v.y, v.z);
  }
  return out;
}

}  // namespace vf::xs_testing
