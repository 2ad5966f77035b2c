#include "core/threemf/package/detail/mesh_body_scanner.h"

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
// may hold '>'); npos when the tag does not close.
std::size_t tagEnd(std::string_view text, std::size_t from) {
  const std::size_t size = text.size();
  while (true) {
    const std::size_t gt = find(text, '>', from, size);
    if (gt == std::string_view::npos) return gt;
    const std::size_t dq = find(text, '"', from, gt);
    const std::size_t sq = find(text, '\'', from, gt);
    const std::size_t quote = std::min(dq, sq);
    if (quote == std::string_view::npos) return gt;
    const std::size_t close = find(text, text[quote], quote + 1, size);
    if (close == std::string_view::npos) return close;
    from = close + 1;
  }
}

struct OpenElement {
  std::string_view name;
  bool isBody = false;
};

struct BodyInProgress {
  std::size_t nameOffset = 0;  // original
  std::size_t begin = 0;
  std::size_t depth = 0;  // the stack size inside the body
  std::vector<std::size_t> runStarts;
};

}  // namespace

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
  // No XML text holds a NUL; pugixml ends a document at one, and a run must not end earlier
  // than the document would. This also leaves UTF-16 and UTF-32 to the whole parse.
  if (text.empty() || std::memchr(text.data(), '\0', text.size()) != nullptr) return std::nullopt;
  if (static_cast<unsigned char>(text[0]) >= 0xFE) return std::nullopt;
  std::vector<OpenElement> stack;
  std::vector<MeshBody> bodies;
  std::optional<BodyInProgress> body;
  const std::size_t size = text.size();
  std::size_t pos = 0;
  while (true) {
    const std::size_t lt = find(text, '<', pos, size);
    if (lt == std::string_view::npos) break;
    if (lt + 1 >= size) return std::nullopt;
    const char kind = text[lt + 1];
    if (kind == '!') {
      std::string_view closing;
      if (text.compare(lt, 4, "<!--") == 0) {
        closing = "-->";
      } else if (text.compare(lt, 9, "<![CDATA[") == 0) {
        closing = "]]>";
      } else {
        return std::nullopt;  // a document type declaration: the whole parse decides
      }
      const std::size_t end = text.find(closing, lt + 4);
      if (end == std::string_view::npos) return std::nullopt;
      pos = end + closing.size();
      continue;
    }
    if (kind == '?') {
      const std::size_t end = text.find("?>", lt + 2);
      if (end == std::string_view::npos) return std::nullopt;
      pos = end + 2;
      continue;
    }
    if (kind == '/') {
      const std::size_t gt = find(text, '>', lt, size);
      if (gt == std::string_view::npos || stack.empty()) return std::nullopt;
      std::string_view name = text.substr(lt + 2, gt - lt - 2);
      while (!name.empty() && isNameEnd(name.back()))
        name.remove_suffix(1);
      if (!isName(name) || name != stack.back().name) return std::nullopt;
      const bool closesBody = stack.back().isBody;
      stack.pop_back();
      pos = gt + 1;
      if (closesBody) {
        if (body->runStarts.size() > 1 && body->runStarts.back() == lt) body->runStarts.pop_back();
        if (lt - body->begin >= options.minimumBodyBytes) {
          bodies.push_back({body->nameOffset, body->begin, lt, std::move(body->runStarts)});
        }
        body.reset();
      } else if (body && stack.size() == body->depth &&
                 pos - body->runStarts.back() >= options.runBytes) {
        body->runStarts.push_back(pos);
      }
      continue;
    }

    std::size_t nameEnd = lt + 1;
    while (nameEnd < size && !isNameEnd(text[nameEnd]))
      ++nameEnd;
    if (!isName(text.substr(lt + 1, nameEnd - lt - 1))) return std::nullopt;
    const std::size_t gt = tagEnd(text, nameEnd);
    if (gt == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(lt + 1, nameEnd - lt - 1);
    const bool selfClosing = text[gt - 1] == '/';
    pos = gt + 1;
    if (selfClosing) {
      if (body && stack.size() == body->depth && pos - body->runStarts.back() >= options.runBytes) {
        body->runStarts.push_back(pos);
      }
      continue;
    }
    const std::string_view local = localName(name);
    const bool startsBody = !body && (local == "vertices" || local == "triangles") &&
                            !stack.empty() && localName(stack.back().name) == "mesh";
    stack.push_back({name, startsBody});
    if (startsBody) body = BodyInProgress{lt + 1, pos, stack.size(), {pos}};
  }
  if (!stack.empty() || bodies.empty()) return std::nullopt;

  SplitModelText split;
  std::size_t copied = 0;
  std::size_t removed = 0;
  split.skeleton.reserve(size - [&] {
    std::size_t total = 0;
    for (const MeshBody& b : bodies)
      total += b.end - b.begin;
    return total;
  }());
  for (MeshBody& b : bodies) {
    split.skeleton.append(text.substr(copied, b.begin - copied));
    b.skeletonNameOffset = b.skeletonNameOffset - removed;
    removed += b.end - b.begin;
    copied = b.end;
  }
  split.skeleton.append(text.substr(copied));
  split.bodies = std::move(bodies);
  return split;
}

}  // namespace vf::threemf::detail
