#include "core/threemf/model_metadata_pictures.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "core/threemf/metadata/xml_event_parser.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/text/unicode.h"
#include "platform/zip/zip_archive.h"

namespace vf::threemf {
namespace {

constexpr std::size_t kHeadChunkBytes = 64 * 1024;

// Thrown by the handler to stop at the resources: nothing the search wants lies beyond.
struct ReachedResources {};

std::string_view localName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

class ModelMetadataHandler final : public XmlEventHandler {
 public:
  explicit ModelMetadataHandler(std::map<std::string, std::string>& valuesByName)
      : valuesByName_(valuesByName) {}

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    if (localName(name) == "resources") throw ReachedResources{};
    if (name != "metadata") return;
    const auto metadataName = attributes.find("name");
    currentMetadataName_ = metadataName ? std::optional<std::string>(*metadataName) : std::nullopt;
    currentCharacters_.clear();
  }

  void characters(std::string_view text) override {
    if (currentMetadataName_) currentCharacters_ += text;
  }

  void endElement(std::string_view name) override {
    if (name != "metadata" || !currentMetadataName_) return;
    const std::string_view value = text::trimWhitespaceAndNewlines(currentCharacters_);
    if (!value.empty()) valuesByName_[*currentMetadataName_] = std::string(value);
    currentMetadataName_.reset();
    currentCharacters_.clear();
  }

 private:
  std::map<std::string, std::string>& valuesByName_;
  std::optional<std::string> currentMetadataName_;
  std::string currentCharacters_;
};

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// True when the text holds the start tag of a resources element, with or without a prefix:
// "<resources" or "<p:resources" followed by a space, ">" or "/". A literal "<" cannot occur
// in well-formed text or attribute values, so only comments and CDATA could fool this, and
// then the parse merely ends early.
bool holdsResourcesStart(std::string_view text) {
  constexpr std::string_view kWord = "resources";
  for (std::size_t at = text.find(kWord); at != std::string_view::npos;
       at = text.find(kWord, at + 1)) {
    const std::size_t after = at + kWord.size();
    if (after < text.size()) {
      const char next = text[after];
      if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\r' &&
          next != '\n') {
        continue;
      }
    }
    std::size_t before = at;
    if (before > 0 && text[before - 1] == ':') {
      --before;
      while (before > 0 && isNameCharacter(text[before - 1]))
        --before;
    }
    if (before > 0 && text[before - 1] == '<') return true;
  }
  return false;
}

}  // namespace

std::map<std::string, std::string> parseModelMetadata(std::string_view document) {
  std::map<std::string, std::string> valuesByName;
  ModelMetadataHandler handler(valuesByName);
  try {
    parseXmlEvents(document, handler);  // an early end keeps what was complete
  } catch (const ReachedResources&) {
  }
  return valuesByName;
}

std::optional<std::string> readModelHead(zip::ZipArchive& package, std::string_view partName,
                                         std::uint64_t maxBytes) {
  if (!partName.empty() && partName.front() == '/') partName.remove_prefix(1);
  const auto index = package.locate(partName);
  if (!index) return std::nullopt;
  zip::ZipMemberReader reader = package.openMember(*index);
  std::string head;
  while (head.size() < maxBytes) {
    const std::size_t before = head.size();
    const auto chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(kHeadChunkBytes, maxBytes - head.size()));
    head.resize(before + chunk);
    const std::size_t n =
        reader.read(std::as_writable_bytes(std::span(head.data() + before, chunk)));
    head.resize(before + n);
    if (n == 0) break;
    // Look again from a little before the new bytes, so a tag split between chunks counts.
    const std::size_t from = before > 64 ? before - 64 : 0;
    if (holdsResourcesStart(std::string_view(head).substr(from))) break;
  }
  return head;
}

std::vector<std::string> metadataPictureNames(const std::map<std::string, std::string>& metadata,
                                              std::string_view modelPartName) {
  std::vector<std::string> names;
  for (const std::string_view name : kThumbnailMetadataNames) {
    const auto value = metadata.find(std::string(name));
    if (value == metadata.end()) continue;
    if (auto part = PackageThumbnailExtractor::resolvePartName(value->second, modelPartName)) {
      names.push_back(std::move(*part));
    }
  }
  return names;
}

}  // namespace vf::threemf
