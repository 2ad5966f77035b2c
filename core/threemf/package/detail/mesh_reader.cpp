// The mesh element: vertices and triangles. These loops see every number of a large model, so
// they walk each element's attributes once, match the usual element name as a plain string
// (resolving namespaces only when an element's name or declarations differ), and read long
// lists in chunks on the pool's workers.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

#include "core/threemf/package/detail/number_text.h"
#include "core/threemf/package/detail/part_reader_context.h"
#include "platform/concurrency/background_pool.h"
#include "platform/xml/untrusted_xml.h"

namespace vf::threemf::detail {
namespace {

// Sibling nodes read by one worker.
constexpr std::size_t kChunkNodes = 32768;

// A fault in one element, raised where no line can be counted yet.
struct ElementFault {
  pugi::xml_node element;
  std::string detail;
};

// The name the children of `parent` carry when they use the parent's own prefix.
std::string childName(const pugi::xml_node& parent, std::string_view local) {
  // The result is compared as it stands with each child's name, so it is built once per list. A
  // parent written as “m:vertices” gives “m:vertex” for the local name “vertex”; a parent without
  // a prefix gives plain “vertex”.
  const QualifiedName name = splitName(parent.name());
  if (name.prefix.empty()) return std::string(local);
  return std::string(name.prefix) + ":" + std::string(local);
}

bool isCoreChild(NamespaceScope& scope, const pugi::xml_node& child, const std::string& usual,
                 std::string_view local) {
  if (child.type() != pugi::node_element) return false;
  // A child with the usual name and no declarations of its own resolves just as its parent did,
  // and the parent is already known to be a core element. Any other child has its declarations
  // opened first, which changes the scope until this call returns.
  if (usual == child.name() && !NamespaceScope::declaresNamespaces(child)) return true;
  const ScopedNamespaces declarations(scope, child);
  return scope.isElement(child, kCoreNamespace, local);
}

std::string shown(const char* value) {
  std::string text(std::string_view(value).substr(0, 40));
  if (std::strlen(value) > 40) text += "…";
  return "“" + text + "”";
}

float coordinate(const pugi::xml_node& vertex, const pugi::xml_attribute& attribute) {
  const std::optional<double> value = parseNumber(attribute.value());
  if (!value) {
    throw ElementFault{vertex, std::string("vertex attribute “") + attribute.name() +
                                   "” is not a finite number: " + shown(attribute.value())};
  }
  // Checked before the cast, since converting a double beyond the range of float is undefined. A
  // value such as 1e39 is finite as a double but lies above FLT_MAX (about 3.4e38).
  if (*value > FLT_MAX || *value < -FLT_MAX) {
    throw ElementFault{vertex, std::string("vertex coordinate “") + attribute.name() +
                                   "” is too large: " + shown(attribute.value())};
  }
  return static_cast<float>(*value);
}

std::int64_t integer(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
  const std::optional<std::int64_t> value = parseInteger(attribute.value());
  if (!value) {
    throw ElementFault{element, std::string(element.name()) + " attribute “" + attribute.name() +
                                    "” is not an integer: " + shown(attribute.value())};
  }
  return *value;
}

void readVertex(const pugi::xml_node& vertex, VertexChunk& out) {
  glm::vec3 point(0.0f);
  // One bit per axis: x is 1, y is 2 and z is 4, so 7 means that all three were found. With x and
  // z alone the mask is 5, and the test below names y; of several missing, the first is named.
  int seen = 0;
  for (pugi::xml_attribute a = vertex.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (name[0] >= 'x' && name[0] <= 'z' && name[1] == '\0') {
      const int axis = name[0] - 'x';
      point[axis] = coordinate(vertex, a);
      seen |= 1 << axis;
    }
  }
  if (seen != 7) {
    const char* missing = (seen & 1) == 0 ? "x" : (seen & 2) == 0 ? "y" : "z";
    throw ElementFault{vertex, std::string("vertex has no attribute “") + missing + "”"};
  }
  // The point widens the bounds only once it is complete. Each chunk keeps its own, so workers
  // share nothing and readVertices merges them without another pass over the points.
  out.low = glm::min(out.low, point);
  out.high = glm::max(out.high, point);
  out.vertices.push_back(point);
}

std::uint32_t vertexIndex(const pugi::xml_node& triangle, const pugi::xml_attribute& attribute,
                          std::uint64_t vertexCount) {
  const std::int64_t index = integer(triangle, attribute);
  // An index out of range is not a fault: the triangle is kept with kInvalidVertexIndex in that
  // corner. The count passed in is at most kInvalidVertexIndex, so an accepted index fits 32 bits
  // and can't be mistaken for that mark.
  if (index < 0 || static_cast<std::uint64_t>(index) >= vertexCount) return kInvalidVertexIndex;
  return static_cast<std::uint32_t>(index);
}

void readTriangle(const pugi::xml_node& element, std::uint64_t vertexCount, TriangleChunk& out) {
  Triangle triangle;
  TriangleProperties properties;
  int seen = 0;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (name[0] == 'v' && name[1] >= '1' && name[1] <= '3' && name[2] == '\0') {
      const std::uint32_t index = vertexIndex(element, a, vertexCount);
      const int slot = name[1] - '1';
      (slot == 0 ? triangle.v1 : slot == 1 ? triangle.v2 : triangle.v3) = index;
      seen |= 1 << slot;
    } else if (name[0] == 'p' && name[1] == '1' && name[2] == '\0') {
      properties.p1 = integer(element, a);
    } else if (std::strcmp(name, "pid") == 0) {
      properties.pid = integer(element, a);
    }
  }
  if (seen != 7) {
    const char* missing = (seen & 1) == 0 ? "v1" : (seen & 2) == 0 ? "v2" : "v3";
    throw ElementFault{element, std::string("triangle has no attribute “") + missing + "”"};
  }
  const bool hasProperties = properties.pid || properties.p1;
  // A chunk's property list is either empty or as long as its triangle list. The first triangle
  // with a pid or p1 fills in defaults for those before it: if it is the third, the list grows to
  // 2 and then takes its own entry. Pushing the triangle before this would make the list one too
  // long.
  if (hasProperties && out.properties.empty()) out.properties.resize(out.triangles.size());
  if (hasProperties || !out.properties.empty()) out.properties.push_back(properties);
  out.triangles.push_back(triangle);
}

// Reads the elements named `local` among the nodes from `first` on (at most `count` of them)
// into `out`; answers the first fault, with the offset `base` plus pugixml's.
template <typename Chunk, typename ReadOne>
std::optional<ElementFault> readRun(NamespaceScope scope, pugi::xml_node child, std::size_t count,
                                    const std::string& usual, std::string_view local,
                                    ReadOne& readOne, Chunk& out) {
  // The scope comes in by value, since resolving an unusual child changes it and several workers
  // run this at once. A fault is returned rather than thrown, so that the caller can keep one per
  // run and report the earliest in the document, whichever worker finished first.
  try {
    for (std::size_t i = 0; i < count && child; ++i, child = child.next_sibling()) {
      if (isCoreChild(scope, child, usual, local)) readOne(child, out);
    }
  } catch (ElementFault& fault) {
    return std::move(fault);
  }
  return std::nullopt;
}

// Fails with the first fault in document order.
void failOnFirst(PartReaderContext& context, const std::vector<std::optional<Fault>>& faults) {
  for (const auto& fault : faults) {
    if (fault) context.failAt(fault->kind, fault->offset, fault->detail);
  }
}

// Parses a run of a lifted body as a fragment, from a copy so that the part's text stays as
// written for counting lines; a parse failure is a fault at its place.
std::optional<Fault> parseRun(PartReaderContext& context, std::size_t begin, std::size_t end,
                              pugi::xml_document& fragment, std::vector<char>& run) {
  run.assign(context.text().begin() + static_cast<std::ptrdiff_t>(begin),
             context.text().begin() + static_cast<std::ptrdiff_t>(end));
  const std::optional<xml::XmlRefusal> refusal =
      xml::loadUntrustedXml(fragment, run.data(), run.size(),
                            pugi::parse_escapes | pugi::parse_fragment, pugi::encoding_utf8);
  if (!refusal) return std::nullopt;
  // The refusal's offset counts from the start of the run: 12 bytes into a run that begins at 5000
  // is 5012 in the part.
  return Fault{ModelError::Kind::malformedXML,
               begin + static_cast<std::size_t>(std::max<std::ptrdiff_t>(refusal->offset, 0)),
               "the XML is not well-formed (" + refusal->description + ")"};
}

// Reads the children of `parent` named `local` with `readOne`, in chunks on the pool's workers
// when there are many, and answers the chunks in document order.
template <typename Chunk, typename ReadOne>
std::vector<Chunk> readChildren(PartReaderContext& context, const pugi::xml_node& parent,
                                std::string_view local, ReadOne readOne) {
  const std::string usual = childName(parent, local);
  std::vector<pugi::xml_node> starts;
  std::vector<std::size_t> sizes;
  std::size_t count = 0;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    // Siblings of every kind are counted, so a chunk may hold fewer elements than its size. A list
    // of 70000 siblings gives runs starting at 0, 32768 and 65536, the last with 4464 nodes.
    if (count % kChunkNodes == 0) {
      starts.push_back(child);
      sizes.push_back(0);
    }
    ++sizes.back();
    ++count;
  }
  std::vector<Chunk> chunks(starts.size());
  std::vector<std::optional<Fault>> faults(starts.size());
  // Both vectors have their final size before the workers start, and worker k writes only to slot
  // k, so no lock is needed.
  concurrency::parallelFor(starts.size(), [&](std::size_t k) {
    chunks[k].reserve(sizes[k]);
    if (auto fault =
            readRun(context.scope(), starts[k], sizes[k], usual, local, readOne, chunks[k])) {
      faults[k] = Fault{ModelError::Kind::invalidModel, context.originalOffset(fault->element),
                        std::move(fault->detail)};
    }
  });
  failOnFirst(context, faults);
  return chunks;
}

// The same for a body lifted out of the document: each run is parsed as a fragment.
// The chunks of a body read as the part streamed in, or the first fault among its runs.
template <typename Chunk>
std::vector<Chunk> takePreread(PartReaderContext& context, const MeshBody& body,
                               std::deque<PrereadRun>& runs) {
  // Checked over all runs before a fault is reported: a run with this flag was left part-way, so
  // the list can't be used. The exception makes readStreamedModelPart give up on the streamed
  // reading.
  for (const PrereadRun& run : runs) {
    if (run.needsNamespaces) throw NeedsWholeText{};
  }
  std::uint64_t line = context.bodyLine(body);
  for (const PrereadRun& run : runs) {
    const std::optional<Fault>& fault = run.parseFault ? run.parseFault : run.readFault;
    if (fault)
      throw ModelError(fault->kind, context.partName(), line + run.faultNewlines, fault->detail);
    line += run.newlines;
  }
  std::vector<Chunk> chunks;
  chunks.reserve(runs.size());
  for (PrereadRun& run : runs) {
    if constexpr (std::is_same_v<Chunk, VertexChunk>) {
      chunks.push_back(std::move(run.vertices));
    } else {
      chunks.push_back(std::move(run.triangles));
    }
  }
  return chunks;
}

template <typename Chunk, typename ReadOne>
std::vector<Chunk> readBody(PartReaderContext& context, const pugi::xml_node& parent,
                            const MeshBody& body, std::string_view local, ReadOne readOne) {
  if (std::deque<PrereadRun>* runs = context.prereadRuns(body)) {
    return takePreread<Chunk>(context, body, *runs);
  }
  const std::string usual = childName(parent, local);
  const std::size_t runs = body.runStarts.size();
  std::vector<Chunk> chunks(runs);
  std::vector<std::optional<Fault>> faults(runs);
  concurrency::parallelFor(runs, [&](std::size_t k) {
    const std::size_t begin = body.runStarts[k];
    const std::size_t end = k + 1 < runs ? body.runStarts[k + 1] : body.end;
    // The parse works inside the copied buffer and its nodes point into it, so both have to live
    // until the run is read and a fault's offset is taken.
    pugi::xml_document fragment;
    std::vector<char> run;
    if (auto fault = parseRun(context, begin, end, fragment, run)) {
      faults[k] = std::move(fault);
      return;
    }
    // A guess of 32 bytes per element, so 1 MiB of text reserves room for 32768; too low a guess
    // only costs a reallocation.
    chunks[k].reserve((end - begin) / 32);
    if (auto fault = readRun(context.scope(), fragment.first_child(), SIZE_MAX, usual, local,
                             readOne, chunks[k])) {
      faults[k] = Fault{ModelError::Kind::invalidModel,
                        begin + static_cast<std::size_t>(fault->element.offset_debug()),
                        std::move(fault->detail)};
    }
  });
  failOnFirst(context, faults);
  return chunks;
}

template <typename Chunk, typename ReadOne>
std::vector<Chunk> readList(PartReaderContext& context, const pugi::xml_node& parent,
                            std::string_view local, ReadOne readOne) {
  // Finding the body also marks it as read, which keeps checkUnreadBodies from going over it
  // again.
  if (const MeshBody* body = context.meshBody(parent)) {
    return readBody<Chunk>(context, parent, *body, local, readOne);
  }
  return readChildren<Chunk>(context, parent, local, readOne);
}

void readVertices(PartReaderContext& context, const pugi::xml_node& vertices, Mesh& mesh) {
  auto chunks = readList<VertexChunk>(
      context, vertices, "vertex",
      [](const pugi::xml_node& vertex, VertexChunk& out) { readVertex(vertex, out); });
  if (chunks.empty()) return;
  std::size_t total = 0;
  for (const VertexChunk& chunk : chunks)
    total += chunk.vertices.size();
  // Every valid index has to stay below kInvalidVertexIndex, or a real vertex could be taken for
  // the mark of a bad index.
  if (total >= kInvalidVertexIndex) {
    context.fail(vertices, "mesh has more vertices than the viewer supports");
  }
  glm::vec3 low(FLT_MAX);
  glm::vec3 high(-FLT_MAX);
  // The first chunk's storage becomes the mesh's, so a list read in one chunk is not copied. Its
  // low and high can still be read after the move, which takes only the vector.
  mesh.vertices = std::move(chunks.front().vertices);
  mesh.vertices.reserve(total);
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    if (k > 0) {
      mesh.vertices.insert(mesh.vertices.end(), chunks[k].vertices.begin(),
                           chunks[k].vertices.end());
    }
    low = glm::min(low, chunks[k].low);
    high = glm::max(high, chunks[k].high);
  }
  // A list with only blanks or comments can yield a chunk but no vertex, and then low and high
  // describe no point.
  if (!mesh.vertices.empty()) mesh.bounds = {low, high, true};
}

void readTriangles(PartReaderContext& context, const pugi::xml_node& triangles, Mesh& mesh) {
  // Taken from the finished vertex list, so readVertices has to run first. A mesh without vertices
  // gives 0, and every index becomes invalid.
  const std::uint64_t vertexCount = mesh.vertices.size();
  auto chunks =
      readList<TriangleChunk>(context, triangles, "triangle",
                              [vertexCount](const pugi::xml_node& element, TriangleChunk& out) {
                                readTriangle(element, vertexCount, out);
                              });
  if (chunks.empty()) return;
  // Otherwise vertexIndex has already compared each index with the real count. Here, with 10
  // vertices, a stored 12 becomes kInvalidVertexIndex only now; one already marked stays so, as
  // the mark is above the count.
  if (context.isPreread()) {
    // Runs read before the vertex count was known kept every index below the invalid one.
    concurrency::parallelFor(chunks.size(), [&](std::size_t k) {
      for (Triangle& t : chunks[k].triangles) {
        for (std::uint32_t* index : {&t.v1, &t.v2, &t.v3}) {
          if (*index >= vertexCount) *index = kInvalidVertexIndex;
        }
      }
    });
  }
  std::size_t total = 0;
  bool anyProperties = false;
  for (const TriangleChunk& chunk : chunks) {
    total += chunk.triangles.size();
    anyProperties = anyProperties || !chunk.properties.empty();
  }
  mesh.triangles = std::move(chunks.front().triangles);
  mesh.triangles.reserve(total);
  if (anyProperties) mesh.triangleProperties.reserve(total);
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    TriangleChunk& chunk = chunks[k];
    // Chunk 0 has lost its triangles to the mesh, so its size is read from there, which is right
    // only because nothing has been appended yet.
    const std::size_t size = k == 0 ? mesh.triangles.size() : chunk.triangles.size();
    if (k > 0)
      mesh.triangles.insert(mesh.triangles.end(), chunk.triangles.begin(), chunk.triangles.end());
    if (!anyProperties) continue;
    // A chunk without properties still takes up its places: 3 plain triangles followed by a chunk
    // of 2 with properties give 5 entries, the first 3 of them defaults.
    if (chunk.properties.empty()) {
      mesh.triangleProperties.resize(mesh.triangleProperties.size() + size);
    } else {
      mesh.triangleProperties.insert(mesh.triangleProperties.end(), chunk.properties.begin(),
                                     chunk.properties.end());
    }
  }
}

}  // namespace

// Looks at lifted bodies that no reader asked for, such as a second vertices list in a mesh.
// Malformed XML in them still fails the part, as it would if the document were parsed in one
// piece. What their elements mean is not checked, so a readFault is passed over.
void checkUnreadBodies(PartReaderContext& context) {
  if (context.isPreread()) {
    for (const MeshBody* body : context.unreadBodies()) {
      std::uint64_t line = context.bodyLine(*body);
      for (const PrereadRun& run : *context.prereadRuns(*body)) {
        if (run.parseFault) {
          throw ModelError(run.parseFault->kind, context.partName(), line + run.faultNewlines,
                           run.parseFault->detail);
        }
        line += run.newlines;
      }
    }
    return;
  }
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (const MeshBody* body : context.unreadBodies()) {
    for (std::size_t k = 0; k < body->runStarts.size(); ++k) {
      runs.emplace_back(body->runStarts[k],
                        k + 1 < body->runStarts.size() ? body->runStarts[k + 1] : body->end);
    }
  }
  std::vector<std::optional<Fault>> faults(runs.size());
  concurrency::parallelFor(runs.size(), [&](std::size_t k) {
    pugi::xml_document fragment;
    std::vector<char> copy;
    faults[k] = parseRun(context, runs[k].first, runs[k].second, fragment, copy);
  });
  failOnFirst(context, faults);
}

// Runs on a worker while the part is still streaming in, so it knows neither the namespaces in
// force nor the number of vertices. It only records what it finds in `out`; takePreread and
// checkUnreadBodies decide later what becomes of it.
void prereadRun(std::string_view text, std::size_t begin, const std::string& childName,
                bool vertices, PrereadRun& out) {
  out.newlines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  const auto newlinesBefore = [&](std::ptrdiff_t offset) {
    const auto at = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
    return static_cast<std::uint64_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  };
  std::vector<char> run(text.begin(), text.end());
  pugi::xml_document fragment;
  const std::optional<xml::XmlRefusal> refusal =
      xml::loadUntrustedXml(fragment, run.data(), run.size(),
                            pugi::parse_escapes | pugi::parse_fragment, pugi::encoding_utf8);
  if (refusal) {
    const std::ptrdiff_t offset = std::max<std::ptrdiff_t>(refusal->offset, 0);
    out.parseFault = Fault{ModelError::Kind::malformedXML, begin + static_cast<std::size_t>(offset),
                           "the XML is not well-formed (" + refusal->description + ")"};
    out.faultNewlines = newlinesBefore(offset);
    return;
  }
  if (vertices) {
    out.vertices.reserve(text.size() / 32);
  } else {
    out.triangles.reserve(text.size() / 32);
  }
  try {
    for (pugi::xml_node child = fragment.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      // Only the usual name without declarations can be accepted here. Another element might be
      // foreign, or the same one under another prefix, and telling them apart takes the
      // declarations of its ancestors.
      if (childName != child.name() || NamespaceScope::declaresNamespaces(child)) {
        out.needsNamespaces = true;
        return;
      }
      if (vertices) {
        readVertex(child, out.vertices);
      } else {
        // With the real count unknown, the largest allowed count is used; readTriangles compares
        // again once the vertices are there.
        readTriangle(child, kInvalidVertexIndex, out.triangles);
      }
    }
  } catch (ElementFault& fault) {
    out.readFault = Fault{ModelError::Kind::invalidModel,
                          begin + static_cast<std::size_t>(fault.element.offset_debug()),
                          std::move(fault.detail)};
    out.faultNewlines = newlinesBefore(fault.element.offset_debug());
  }
}

void readMesh(PartReaderContext& context, const pugi::xml_node& element, Mesh& mesh) {
  NamespaceScope& scope = context.scope();
  pugi::xml_node vertices;
  pugi::xml_node triangles;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const ScopedNamespaces declarations(scope, child);
    // The first element of each kind counts and later ones are ignored.
    if (!vertices && scope.isElement(child, kCoreNamespace, "vertices")) vertices = child;
    if (!triangles && scope.isElement(child, kCoreNamespace, "triangles")) triangles = child;
  }
  // Vertices first, whatever the document order, so that triangles can check their indices.
  if (vertices) {
    // The declarations opened in the loop ended with their iteration, so those of the list are
    // opened again before its children are resolved.
    const ScopedNamespaces declarations(scope, vertices);
    readVertices(context, vertices, mesh);
  }
  if (triangles) {
    const ScopedNamespaces declarations(scope, triangles);
    readTriangles(context, triangles, mesh);
  }
}

}  // namespace vf::threemf::detail
