/*
 * Decodes display chunks and model resources, and holds one pass over a package to its caps. A
 * caller passes a canvas's chunk indexes through admittedChunks, then calls read for each index
 * returned; read itself does not check the chunk cap. The element budget is shared by all canvases
 * of the pass, so one reader must serve the whole pass.
 */
#include "core/xs/xs_display_chunks.h"

#include <algorithm>
#include <utility>

#include "core/xs/xs_log.h"
#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"

namespace vf {
namespace {

using json::ObjectReader;
using json::Value;

// Walks the whole array even once the cap is reached. With maxElements 2 and five elements, two
// are decoded and kept, three only have their headers checked, and leftOut grows by 3.
std::vector<XSAnyDisplay> decodeDisplays(const Value& value, std::uint64_t maxElements,
                                         std::uint64_t& leftOut) {
  std::vector<XSAnyDisplay> displays;
  displays.reserve(std::min<std::uint64_t>(value.size(), maxElements));
  value.forEachItem([&](const Value& element) {
    if (displays.size() < maxElements) {
      displays.push_back(decodeXSAnyDisplay(element));
    } else {
      // Throws for an unreadable header just as full decoding would, so whether a chunk fails does
      // not depend on how much budget was left.
      checkXSDisplayHeader(element);
      ++leftOut;
    }
  });
  return displays;
}

XSModelResource::SerializedData decodeSerializedData(const Value& value) {
  const ObjectReader object(value);
  XSModelResource::SerializedData data;
  data.data = object.string("data");
  data.filename = object.optionalString("filename");
  data.mimeType = object.optionalString("mimeType");
  return data;
}

}  // namespace

XSDisplaysFile decodeXSDisplaysFile(std::span<const std::byte> bytes, std::uint64_t maxElements,
                                    std::uint64_t* elementsLeftOut) {
  const json::Document document(bytes);
  const ObjectReader object(document.root());
  XSDisplaysFile file;
  file.canvasId = object.string("canvasId");
  file.chunkIndex = object.integer("chunkIndex");
  std::uint64_t leftOut = 0;
  file.displays = object.required(
      "displays", [&](const Value& value) { return decodeDisplays(value, maxElements, leftOut); });
  // Reached only when the whole file decoded, so a failing chunk leaves the caller's count
  // untouched.
  if (elementsLeftOut) *elementsLeftOut += leftOut;
  return file;
}

XSModelResource decodeXSModelResource(std::span<const std::byte> bytes) {
  const json::Document document(bytes);
  const ObjectReader object(document.root());
  XSModelResource resource;
  resource.modelSerializedData = object.optional("modelSerializedData", decodeSerializedData);
  return resource;
}

XSDisplayChunkReader::XSDisplayChunkReader(XSPackage& package) : package_(package) {}

// With a cap of 100 and 130 indexes, the first 100 are returned and 30 are counted as left out.
// The result is a view of the caller's indexes, which must outlive it.
std::span<const std::int64_t> XSDisplayChunkReader::admittedChunks(
    std::string_view canvasId, std::span<const std::int64_t> chunkIndexes) {
  const std::uint64_t cap = package_.limits().maxChunkReadsPerCanvas;
  if (chunkIndexes.size() <= cap) return chunkIndexes;
  const std::uint64_t over = chunkIndexes.size() - cap;
  chunkReadsLeftOut_ += over;
  if (!loggedChunkCap_) {
    loggedChunkCap_ = true;
    xsDisplayElementsLog().error(
        "Canvas " + std::string(canvasId) + " lists " + std::to_string(chunkIndexes.size()) +
        " chunks; reading the first " + std::to_string(cap) + " (logged once per pass)");
  }
  return chunkIndexes.first(static_cast<std::size_t>(cap));
}

XSChunkRead XSDisplayChunkReader::read(std::string_view canvasId, std::int64_t chunkIndex) {
  XSChunkRead result;
  result.chunkIndex = chunkIndex;
  const auto bytes =
      package_.readMember(xs_members::displayChunk(canvasId, chunkIndex), XSMemberKind::chunk);
  if (!bytes) return result;
  const std::uint64_t cap = package_.limits().maxElementsPerPass;
  // The comparison keeps the unsigned subtraction from wrapping. With room 0 the chunk is still
  // read and its headers checked.
  const std::uint64_t room = cap > elementsKept_ ? cap - elementsKept_ : 0;
  std::uint64_t leftOut = 0;
  try {
    result.displays = decodeXSDisplaysFile(*bytes, room, &leftOut).displays;
  } catch (const json::DecodingError&) {
    result.outcome = XSChunkRead::Outcome::undecodable;
    result.error = std::current_exception();
    // A failed chunk returns before the counters change, so it uses none of the element budget.
    return result;
  }
  result.outcome = XSChunkRead::Outcome::decoded;
  // Skipped elements kept as unknown entries count too.
  elementsKept_ += result.displays.size();
  if (leftOut > 0) {
    elementsLeftOut_ += leftOut;
    if (!loggedElementCap_) {
      loggedElementCap_ = true;
      xsDisplayElementsLog().error("More than " + std::to_string(cap) +
                                   " display elements; the rest are left out (logged once "
                                   "per pass)");
    }
  }
  return result;
}

}  // namespace vf
