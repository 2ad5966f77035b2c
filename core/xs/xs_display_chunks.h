#pragma once
// The display chunk files of a canvas ("canvases/" + id + "/displays-" + index + ".json") and
// the model resources of 3D models, plus the chunk reader every pass over a package's canvases
// uses, which keeps a pass within its caps on chunk reads and display elements.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/xs/xs_display_elements.h"
#include "core/xs/xs_package.h"

namespace vf {

struct XSDisplaysFile {
  std::string canvasId;     // not consulted: readers take the canvas from the member name
  std::int64_t chunkIndex;  // not consulted
  std::vector<XSAnyDisplay> displays;
};

struct XSModelResource {
  struct SerializedData {
    // Base64, possibly after a data-URL header that ends at the first ",".
    std::string data;
    std::optional<std::string> filename;
    std::optional<std::string> mimeType;  // not consulted
  };
  // None: the resource holds no model.
  std::optional<SerializedData> modelSerializedData;
};

// Decodes one chunk member. Elements past `maxElements` have their headers checked (an element
// without a readable type still fails the chunk) but are not decoded or kept; their number is
// added to *elementsLeftOut. Throws json::DecodingError.
XSDisplaysFile decodeXSDisplaysFile(std::span<const std::byte> json,
                                    std::uint64_t maxElements = UINT64_MAX,
                                    std::uint64_t* elementsLeftOut = nullptr);

// Throws json::DecodingError.
XSModelResource decodeXSModelResource(std::span<const std::byte> json);

// The outcome of reading one chunk member.
struct XSChunkRead {
  enum class Outcome { decoded, absent, undecodable };
  std::int64_t chunkIndex = 0;
  Outcome outcome = Outcome::absent;
  std::vector<XSAnyDisplay> displays;  // decoded: the elements kept within the pass's budget
  std::exception_ptr error;            // undecodable: the decoding error
};

// Reads display chunks for one pass over the canvases of a package (the scene, or the file
// information), within the package's limits: at most maxChunkReadsPerCanvas chunk reads per
// canvas and maxElementsPerPass elements over the pass. What a cap leaves out is counted and
// logged once per pass (category "XSDisplayElements", error level).
class XSDisplayChunkReader {
 public:
  explicit XSDisplayChunkReader(XSPackage& package);

  // The chunk indexes of the canvas's layout that this pass reads, in order: all of them, or
  // the first maxChunkReadsPerCanvas.
  std::span<const std::int64_t> admittedChunks(std::string_view canvasId,
                                               std::span<const std::int64_t> chunkIndexes);

  // Reads and decodes one chunk member. Throws zip::ZipError when the member is present but
  // cannot be read.
  XSChunkRead read(std::string_view canvasId, std::int64_t chunkIndex);

  std::uint64_t elementsKept() const { return elementsKept_; }
  std::uint64_t elementsLeftOut() const { return elementsLeftOut_; }
  std::uint64_t chunkReadsLeftOut() const { return chunkReadsLeftOut_; }

 private:
  XSPackage& package_;
  std::uint64_t elementsKept_ = 0;
  std::uint64_t elementsLeftOut_ = 0;
  std::uint64_t chunkReadsLeftOut_ = 0;
  bool loggedChunkCap_ = false;
  bool loggedElementCap_ = false;
};

}  // namespace vf
