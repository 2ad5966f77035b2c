// The mesh element: vertices and triangles. These loops see every number of a large model, so
// they walk each element's attributes once and match the usual element name as a plain
// string, resolving namespaces only when an element's name or declarations differ.

#include <cfloat>
#include <cstring>
#include <string>

#include "core/threemf/package/detail/number_text.h"
#include "core/threemf/package/detail/part_reader_context.h"

namespace vf::threemf::detail {
namespace {

// The name the children of `parent` carry when they use the parent's own prefix.
std::string childName(const pugi::xml_node& parent, std::string_view local) {
  const QualifiedName name = splitName(parent.name());
  if (name.prefix.empty()) return std::string(local);
  return std::string(name.prefix) + ":" + std::string(local);
}

std::size_t elementCount(const pugi::xml_node& parent) {
  std::size_t count = 0;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    ++count;
  return count;
}

bool isCoreChild(PartReaderContext& context, const pugi::xml_node& child, const std::string& usual,
                 std::string_view local) {
  if (child.type() != pugi::node_element) return false;
  if (usual == child.name() && !NamespaceScope::declaresNamespaces(child)) return true;
  const ScopedNamespaces declarations(context.scope(), child);
  return context.scope().isElement(child, kCoreNamespace, local);
}

bool isName(const char* name, char first, char second) {
  return name[0] == first && name[1] == second && (second == '\0' || name[2] == '\0');
}

float coordinate(PartReaderContext& context, const pugi::xml_node& vertex,
                 const pugi::xml_attribute& attribute) {
  const double value = context.number(vertex, attribute);
  if (value > FLT_MAX || value < -FLT_MAX) {
    context.fail(vertex, std::string("vertex coordinate “") + attribute.name() +
                             "” is too large: " + attribute.value());
  }
  return static_cast<float>(value);
}

void readVertices(PartReaderContext& context, const pugi::xml_node& vertices, Mesh& mesh) {
  const std::string usual = childName(vertices, "vertex");
  mesh.vertices.reserve(elementCount(vertices));
  glm::vec3 low(FLT_MAX);
  glm::vec3 high(-FLT_MAX);
  for (pugi::xml_node vertex = vertices.first_child(); vertex; vertex = vertex.next_sibling()) {
    if (!isCoreChild(context, vertex, usual, "vertex")) continue;
    glm::vec3 point(0.0f);
    int seen = 0;
    for (pugi::xml_attribute a = vertex.first_attribute(); a; a = a.next_attribute()) {
      const char* name = a.name();
      if (name[0] == '\0' || name[1] != '\0') continue;
      if (name[0] >= 'x' && name[0] <= 'z') {
        const int axis = name[0] - 'x';
        point[axis] = coordinate(context, vertex, a);
        seen |= 1 << axis;
      }
    }
    if (seen != 7) {
      const char* missing = (seen & 1) == 0 ? "x" : (seen & 2) == 0 ? "y" : "z";
      context.fail(vertex, std::string("vertex has no attribute “") + missing + "”");
    }
    low = glm::min(low, point);
    high = glm::max(high, point);
    mesh.vertices.push_back(point);
  }
  if (mesh.vertices.size() >= kInvalidVertexIndex) {
    context.fail(vertices, "mesh has more vertices than the viewer supports");
  }
  if (!mesh.vertices.empty()) mesh.bounds = {low, high, true};
}

std::uint32_t vertexIndex(PartReaderContext& context, const pugi::xml_node& triangle,
                          const pugi::xml_attribute& attribute, std::uint64_t vertexCount) {
  const std::int64_t index = context.integer(triangle, attribute);
  if (index < 0 || static_cast<std::uint64_t>(index) >= vertexCount) return kInvalidVertexIndex;
  return static_cast<std::uint32_t>(index);
}

void readTriangles(PartReaderContext& context, const pugi::xml_node& triangles, Mesh& mesh) {
  const std::string usual = childName(triangles, "triangle");
  const std::size_t expected = elementCount(triangles);
  mesh.triangles.reserve(expected);
  const std::uint64_t vertexCount = mesh.vertices.size();
  for (pugi::xml_node element = triangles.first_child(); element;
       element = element.next_sibling()) {
    if (!isCoreChild(context, element, usual, "triangle")) continue;
    Triangle triangle;
    TriangleProperties properties;
    int seen = 0;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      const char* name = a.name();
      if (name[0] == 'v' && name[1] >= '1' && name[1] <= '3' && name[2] == '\0') {
        const std::uint32_t index = vertexIndex(context, element, a, vertexCount);
        const int slot = name[1] - '1';
        (slot == 0 ? triangle.v1 : slot == 1 ? triangle.v2 : triangle.v3) = index;
        seen |= 1 << slot;
      } else if (isName(name, 'p', '1')) {
        properties.p1 = context.integer(element, a);
      } else if (std::strcmp(name, "pid") == 0) {
        properties.pid = context.integer(element, a);
      }
    }
    if (seen != 7) {
      const char* missing = (seen & 1) == 0 ? "v1" : (seen & 2) == 0 ? "v2" : "v3";
      context.fail(element, std::string("triangle has no attribute “") + missing + "”");
    }
    if ((properties.pid || properties.p1) && mesh.triangleProperties.empty()) {
      mesh.triangleProperties.reserve(expected);
      mesh.triangleProperties.resize(mesh.triangles.size());
    }
    if (!mesh.triangleProperties.empty() || properties.pid || properties.p1) {
      mesh.triangleProperties.push_back(properties);
    }
    mesh.triangles.push_back(triangle);
  }
}

}  // namespace

void readMesh(PartReaderContext& context, const pugi::xml_node& element, Mesh& mesh) {
  NamespaceScope& scope = context.scope();
  pugi::xml_node vertices;
  pugi::xml_node triangles;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const ScopedNamespaces declarations(scope, child);
    if (!vertices && scope.isElement(child, kCoreNamespace, "vertices")) vertices = child;
    if (!triangles && scope.isElement(child, kCoreNamespace, "triangles")) triangles = child;
  }
  // Vertices first, whatever the document order, so that triangles can check their indices.
  if (vertices) {
    const ScopedNamespaces declarations(scope, vertices);
    readVertices(context, vertices, mesh);
  }
  if (triangles) {
    const ScopedNamespaces declarations(scope, triangles);
    readTriangles(context, triangles, mesh);
  }
}

}  // namespace vf::threemf::detail
