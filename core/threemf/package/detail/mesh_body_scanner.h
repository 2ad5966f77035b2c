#pragma once
// Splits a model part's text so that its large vertex and triangle lists can be parsed apart
// from the rest: a tag-level scan finds the content of every <vertices> and <triangles>
// element of a <mesh> that is larger than a threshold, cuts it into runs of whole child
// elements, and leaves a skeleton text without it. pugixml then parses the skeleton as one
// document and each run as a fragment, so no document tree ever holds a whole mesh and the runs
// parse in parallel.
//
// The scan only locates markup; pugixml still checks every byte. Anything the scan does not
// follow (a document type declaration, UTF-16 text, a NUL, mismatched or unclosed tags) gives no
// split, and the part is parsed whole.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vf::threemf::detail {

struct MeshBody {
  // Where the element's name starts, in the skeleton (as pugixml reports it for the element).
  std::size_t skeletonNameOffset = 0;
  // The element's content in the original text: [begin, end).
  std::size_t begin = 0;
  std::size_t end = 0;
  // Run boundaries within [begin, end): run k is [runStarts[k], runStarts[k + 1] or end).
  std::vector<std::size_t> runStarts;
};

struct SplitModelText {
  std::string skeleton;
  std::vector<MeshBody> bodies;  // in document order

  // The original offset of a skeleton offset.
  std::size_t originalOffset(std::size_t skeletonOffset) const;
};

// Runs small enough that the fragment trees of all workers together stay small.
struct SplitOptions {
  std::size_t minimumBodyBytes = std::size_t{256} << 10;
  std::size_t runBytes = std::size_t{256} << 10;
};

// None when no body reaches the threshold or the text is not one the scan follows.
std::optional<SplitModelText> splitMeshBodies(std::string_view text,
                                              const SplitOptions& options = {});

// The same scan over text that arrives in pieces (an inflating ZIP member), keeping only what
// it still needs: the skeleton so far and the runs not yet handed out. Each run of a lifted
// body is handed to `onRun` as soon as it is complete, with the text of the run; the split it
// builds has the same bodies, runs and skeleton as splitMeshBodies of the whole text.
class MeshBodySplitter {
 public:
  struct Run {
    std::size_t body;           // index among the lifted bodies
    std::size_t begin;          // offset in the whole text
    std::string_view listName;  // the lifted element's name as written ("vertices", "m:triangles")
    std::string_view text;      // valid during the call
  };
  using RunHandler = std::function<void(const Run&)>;

  explicit MeshBodySplitter(const SplitOptions& options, RunHandler onRun);
  ~MeshBodySplitter();
  MeshBodySplitter(const MeshBodySplitter&) = delete;
  MeshBodySplitter& operator=(const MeshBodySplitter&) = delete;

  // Scans the next piece; false once the scan has given up (the text is not one it follows).
  bool append(std::string_view piece);
  // The same for a piece written in place: `fill` writes at most `most` bytes into the span it
  // is given and answers how many it wrote.
  bool appendWith(std::size_t most, const std::function<std::size_t(std::span<char>)>& fill);
  // The end of the text. The split, or none when the scan gave up or lifted nothing; then
  // `wholeText()` holds the whole text when nothing was lifted and the scan did not give up.
  std::optional<SplitModelText> finish();
  // After finish() without a split: the text as written, when the scan kept all of it.
  std::optional<std::string> takeWholeText();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vf::threemf::detail
