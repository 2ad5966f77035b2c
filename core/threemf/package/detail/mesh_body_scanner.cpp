#include "core/threemf/package/detail/mesh_body_scanner.h"

#include <algorithm>
#include <cstring>

namespace vf::threemf::detail {
namespace {

bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
}

// ASCII names as XML allows them; the scan gives up on anything else rather than guess where
// pugixml would see markup.
bool isName(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    const bool inner = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!start && !(i > 0 && inner)) return false;
  }
  return true;
}

std::string_view localName(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The position of `c` in [from, to), or npos.
std::size_t find(std::string_view text, char c, std::size_t from, std::size_t to) {
  if (from >= to) return std::string_view::npos;
  const void* hit = std::memchr(text.data() + from, c, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
             : std::string_view::npos;
}

// The '>' that closes the tag whose attributes start at `from`, skipping quoted values (which
// may hold '>'); npos when the tag does not close. One pass over the bytes: a tag's attributes
// are short, and a call per quote costs more than reading them.
std::size_t tagEnd(std::string_view text, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '>') {
      return i;
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return std::string_view::npos;
}

}  // namespace

struct MeshBodySplitter::State {
  // A construct (tag, comment, …) still open this far past its start gives up the scan, so
  // text that arrives in pieces is never rescanned without bound; the whole parse decides.
  static constexpr std::size_t kLongestPending = std::size_t{16} << 20;
  // The window drops the text before what it still needs once that much has piled up.
  static constexpr std::size_t kCompactFrom = std::size_t{1} << 20;

  enum class Step { needMore, giveUp, end };

  struct Open {
    std::string name;
    bool isBody = false;
  };
  struct Body {
    std::size_t nameOffset = 0;  // original
    std::size_t begin = 0;
    std::size_t depth = 0;  // the stack size inside the body
    std::vector<std::size_t> runStarts;
    std::string name;
    bool lifted = false;
    std::size_t handedOut = 0;  // runs given to the handler
  };

  SplitOptions options;
  RunHandler onRun;
  std::string window;
  std::size_t base = 0;  // the original offset of window[0]
  std::size_t pos = 0;   // where the scan goes on (original)
  std::vector<Open> stack;
  std::optional<Body> body;
  std::vector<MeshBody> bodies;
  std::string skeleton;
  std::size_t skeletonEnd = 0;  // the original text up to here is in the skeleton or lifted
  std::size_t removed = 0;      // bytes of the lifted bodies so far
  bool started = false;
  bool gaveUp = false;
  bool droppedText = false;

  std::string_view at(std::size_t begin, std::size_t end) const {
    return std::string_view(window).substr(begin - base, end - begin);
  }

  void flushSkeleton(std::size_t upTo) {
    if (upTo <= skeletonEnd) return;
    skeleton.append(at(skeletonEnd, upTo));
    skeletonEnd = upTo;
  }

  // Hands out the runs of the lifted body that are complete: all but the last, or all of
  // them when the body ends at `end`.
  void handOutRuns(std::optional<std::size_t> end) {
    Body& b = *body;
    const std::size_t complete = end ? b.runStarts.size() : b.runStarts.size() - 1;
    for (; b.handedOut < complete; ++b.handedOut) {
      const std::size_t k = b.handedOut;
      const std::size_t runEnd = k + 1 < b.runStarts.size() ? b.runStarts[k + 1] : *end;
      onRun(Run{bodies.size(), b.runStarts[k], b.name, at(b.runStarts[k], runEnd)});
    }
  }

  void liftIfLarge(std::size_t upTo) {
    if (!body->lifted && upTo - body->begin >= options.minimumBodyBytes) {
      body->lifted = true;
      droppedText = true;
      flushSkeleton(body->begin);
    }
    if (body->lifted) handOutRuns(std::nullopt);
  }

  void closeBody(std::size_t lt) {
    Body& b = *body;
    if (b.runStarts.size() > 1 && b.runStarts.back() == lt) b.runStarts.pop_back();
    if (lt - b.begin >= options.minimumBodyBytes) {
      liftIfLarge(lt);
      handOutRuns(lt);
      bodies.push_back({b.nameOffset - removed, b.begin, lt, std::move(b.runStarts)});
      removed += lt - b.begin;
      skeletonEnd = lt;
    }
    body.reset();
  }

  void endOfChild() {
    if (body && stack.size() == body->depth && pos - body->runStarts.back() >= options.runBytes) {
      body->runStarts.push_back(pos);
      liftIfLarge(pos);
    }
  }

  // Drops the text before what is still needed: the skeleton's next text, the runs not handed
  // out, and the place the scan goes on from.
  void compact() {
    std::size_t keep = pos;
    if (!body) {
      flushSkeleton(pos);
    } else if (body->lifted) {
      keep = std::min(keep, body->runStarts[body->handedOut]);
    } else {
      flushSkeleton(body->begin);
      keep = std::min(keep, body->begin);
    }
    if (keep - base < kCompactFrom || keep - base < window.size() / 2) return;
    window.erase(0, keep - base);
    base = keep;
  }

  Step pending(std::size_t lt, bool final) {
    if (final) return Step::giveUp;
    if (window.size() - (lt - base) > kLongestPending) return Step::giveUp;
    pos = lt;
    return Step::needMore;
  }

  Step scan(bool final);
};

MeshBodySplitter::State::Step MeshBodySplitter::State::scan(bool final) {
  const std::string_view text = window;
  const std::size_t size = text.size();
  while (true) {
    const std::size_t lt = find(text, '<', pos - base, size);
    if (lt == std::string_view::npos) {
      pos = base + size;
      return final ? Step::end : Step::needMore;
    }
    const std::size_t ltAt = base + lt;
    if (lt + 1 >= size) return pending(ltAt, final);
    const char kind = text[lt + 1];
    if (kind == '!') {
      if (size - lt < 9 && !final) return pending(ltAt, final);
      std::string_view closing;
      if (text.compare(lt, 4, "<!--") == 0) {
        closing = "-->";
      } else if (text.compare(lt, 9, "<![CDATA[") == 0) {
        closing = "]]>";
      } else {
        return Step::giveUp;  // a document type declaration: the whole parse decides
      }
      const std::size_t end = text.find(closing, lt + 4);
      if (end == std::string_view::npos) return pending(ltAt, final);
      pos = base + end + closing.size();
      continue;
    }
    if (kind == '?') {
      const std::size_t end = text.find("?>", lt + 2);
      if (end == std::string_view::npos) return pending(ltAt, final);
      pos = base + end + 2;
      continue;
    }
    if (kind == '/') {
      const std::size_t gt = find(text, '>', lt, size);
      if (gt == std::string_view::npos) return pending(ltAt, final);
      if (stack.empty()) return Step::giveUp;
      std::string_view name = text.substr(lt + 2, gt - lt - 2);
      while (!name.empty() && isNameEnd(name.back()))
        name.remove_suffix(1);
      if (!isName(name) || name != stack.back().name) return Step::giveUp;
      const bool closesBody = stack.back().isBody;
      stack.pop_back();
      pos = base + gt + 1;
      if (closesBody) {
        closeBody(ltAt);
      } else {
        endOfChild();
      }
      continue;
    }

    std::size_t nameEnd = lt + 1;
    while (nameEnd < size && !isNameEnd(text[nameEnd]))
      ++nameEnd;
    if (nameEnd == size && !final) return pending(ltAt, final);
    if (!isName(text.substr(lt + 1, nameEnd - lt - 1))) return Step::giveUp;
    const std::size_t gt = tagEnd(text, nameEnd);
    if (gt == std::string_view::npos) return pending(ltAt, final);
    const std::string_view name = text.substr(lt + 1, nameEnd - lt - 1);
    const bool selfClosing = text[gt - 1] == '/';
    pos = base + gt + 1;
    if (selfClosing) {
      endOfChild();
      continue;
    }
    const std::string_view local = localName(name);
    const bool startsBody = !body && (local == "vertices" || local == "triangles") &&
                            !stack.empty() && localName(stack.back().name) == "mesh";
    stack.push_back({std::string(name), startsBody});
    if (startsBody) {
      body = Body{ltAt + 1, pos, stack.size(), {pos}, std::string(name)};
    }
  }
}

MeshBodySplitter::MeshBodySplitter(const SplitOptions& options, RunHandler onRun)
    : state_(std::make_unique<State>()) {
  state_->options = options;
  state_->onRun = std::move(onRun);
}

MeshBodySplitter::~MeshBodySplitter() = default;

bool MeshBodySplitter::append(std::string_view piece) {
  return appendWith(piece.size(), [piece](std::span<char> into) {
    // An empty piece may have no storage at all: memcpy takes no null pointer, even for 0 bytes.
    if (!piece.empty()) std::memcpy(into.data(), piece.data(), piece.size());
    return piece.size();
  });
}

bool MeshBodySplitter::appendWith(std::size_t most,
                                  const std::function<std::size_t(std::span<char>)>& fill) {
  State& s = *state_;
  if (s.gaveUp) return false;
  const std::size_t old = s.window.size();
  s.window.resize(old + most);
  const std::size_t wrote = fill(std::span(s.window).subspan(old, most));
  s.window.resize(old + wrote);
  const std::string_view piece = std::string_view(s.window).substr(old);
  // No XML text holds a NUL; pugixml ends a document at one, and a run must not end earlier
  // than the document would. The first byte leaves UTF-16 and UTF-32 to the whole parse.
  if (std::memchr(piece.data(), '\0', piece.size()) != nullptr ||
      (!s.started && !piece.empty() && static_cast<unsigned char>(piece[0]) >= 0xFE)) {
    s.gaveUp = true;
    return false;
  }
  if (!piece.empty()) s.started = true;
  if (s.scan(false) == State::Step::giveUp) {
    s.gaveUp = true;
    return false;
  }
  s.compact();
  return true;
}

std::optional<SplitModelText> MeshBodySplitter::finish() {
  State& s = *state_;
  if (s.gaveUp || !s.started) return std::nullopt;
  if (s.scan(true) == State::Step::giveUp || !s.stack.empty() || s.bodies.empty()) {
    s.gaveUp = s.gaveUp || s.droppedText;
    if (!s.gaveUp) s.flushSkeleton(s.base + s.window.size());
    return std::nullopt;
  }
  s.flushSkeleton(s.base + s.window.size());
  SplitModelText split;
  split.skeleton = std::move(s.skeleton);
  split.bodies = std::move(s.bodies);
  s.window.clear();
  s.gaveUp = true;  // nothing is left to take
  return split;
}

std::optional<std::string> MeshBodySplitter::takeWholeText() {
  State& s = *state_;
  if (s.gaveUp || s.droppedText) return std::nullopt;
  s.gaveUp = true;
  return std::move(s.skeleton);
}

std::size_t SplitModelText::originalOffset(std::size_t skeletonOffset) const {
  std::size_t removed = 0;
  for (const MeshBody& body : bodies) {
    const std::size_t skeletonBegin = body.begin - removed;
    if (skeletonOffset < skeletonBegin) break;
    removed += body.end - body.begin;
  }
  return skeletonOffset + removed;
}

std::optional<SplitModelText> splitMeshBodies(std::string_view text, const SplitOptions& options) {
  MeshBodySplitter splitter(options, [](const MeshBodySplitter::Run&) {});
  if (!splitter.append(text)) return std::nullopt;
  return splitter.finish();
}

}  // namespace vf::threemf::detail
