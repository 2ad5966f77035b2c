/*
 * Reads an XCS file up to a size cap, decodes it, and prints a line for each canvas followed by
 * its element counts. Reading and decoding have separate handlers because they catch different
 * error types; both print the message and return false, and other exceptions pass to the caller.
 */
#include "tools/inspect_xcs.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/xcs/document_record.h"
#include "platform/io/read_file.h"

namespace vf::tools {

bool printXCSDocument(const std::filesystem::path& path) {
  std::vector<std::byte> bytes;
  try {
    bytes = io::readRegularFile(path, kMaxXCSFileBytes);
  } catch (const Error& error) {
    std::printf("XCS document: %s\n", error.localizedDescription().c_str());
    return false;
  }
  try {
    const auto document = decodeXCSDocument(bytes);
    std::printf("XCS document: extId=%s extName=%s version=%s canvases=%zu\n",
                json::quotedForMessage(document.extId).c_str(),
                json::quotedForMessage(document.extName).c_str(),
                json::quotedForMessage(document.version).c_str(), document.canvas.size());
    for (std::size_t i = 0; i < document.canvas.size(); ++i) {
      const auto& canvas = document.canvas[i];
      // A canvas without extendInfo, or with a type other than exactly "3d", is reported as 2D.
      const bool is3D = canvas.extendInfo && canvas.extendInfo->type == "3d";
      std::printf("  canvas[%zu] id=%s title=%s %s layers=%zu groups=%zu elements=%zu\n", i,
                  json::quotedForMessage(canvas.id).c_str(),
                  json::quotedForMessage(canvas.title.value_or("")).c_str(), is3D ? "3D" : "2D",
                  canvas.layerData.size(), canvas.groupData.size(), canvas.displays.size());
      // Indexed by the numeric kind, so the values must run from 0 to one less than the name
      // table's size.
      std::size_t counts[std::size(xcs::kDisplayTypeNames)] = {};
      for (const auto& element : canvas.displays)
        ++counts[static_cast<int>(element.type())];
      // Walking the table fixes the output order, whatever order the elements have.
      for (const auto kind : xcs::kDisplayTypeNames) {
        const auto count = counts[static_cast<int>(kind)];
        if (count > 0)
          std::printf("    %s: %zu\n", std::string(xcs::toString(kind)).c_str(), count);
      }
    }
    return true;
  } catch (const XCSParseError& error) {
    std::printf("XCS document: %s\n", error.localizedDescription().c_str());
    return false;
  }
}

}  // namespace vf::tools
