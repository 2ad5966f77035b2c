#pragma once
// Namespace-aware names over pugixml, which reads names as written. A scope tracks the
// namespace declarations of the elements on the current path, so that elements and
// attributes are matched by namespace URI and local name, whatever prefix a writer chose.

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace vf::threemf::detail {

inline constexpr std::string_view kCoreNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
inline constexpr std::string_view kMaterialNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
inline constexpr std::string_view kProductionNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";

struct QualifiedName {
  std::string_view prefix;  // empty when unprefixed
  std::string_view local;
};

inline QualifiedName splitName(std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

class NamespaceScope {
 public:
  // Adds the declarations made on `element`; answers the mark that leave() returns to.
  std::size_t enter(const pugi::xml_node& element) {
    const std::size_t mark = bindings_.size();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name();
      if (name == "xmlns") {
        bind(std::string_view{}, a.value());
      } else if (name.size() > 6 && name.substr(0, 6) == "xmlns:") {
        bind(name.substr(6), a.value());
      }
    }
    return mark;
  }
  void leave(std::size_t mark) {
    while (bindings_.size() > mark) {
      const Binding& binding = bindings_.back();
      if (binding.shadowed == kNone) {
        innermost_.erase(binding.prefix);
      } else {
        innermost_[binding.prefix] = binding.shadowed;
      }
      bindings_.pop_back();
    }
  }

  // The URI bound to the prefix; the empty prefix gives the default namespace. Empty when the
  // prefix is not declared.
  std::string_view uri(std::string_view prefix) const {
    if (const auto found = innermost_.find(prefix); found != innermost_.end()) {
      return bindings_[found->second].uri;
    }
    if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
    return {};
  }

  // True when the element's name is `local` in namespace `uri`.
  bool isElement(const pugi::xml_node& element, std::string_view namespaceURI,
                 std::string_view local) const {
    const QualifiedName name = splitName(element.name());
    return name.local == local && uri(name.prefix) == namespaceURI;
  }

  // The element name's namespace URI and local name.
  std::pair<std::string_view, std::string_view> resolveElement(
      const pugi::xml_node& element) const {
    const QualifiedName name = splitName(element.name());
    return {uri(name.prefix), name.local};
  }

  // The attribute's namespace URI (empty for an unprefixed attribute) and local name.
  std::pair<std::string_view, std::string_view> resolveAttribute(
      const pugi::xml_attribute& attribute) const {
    const QualifiedName name = splitName(attribute.name());
    if (name.prefix.empty()) return {{}, name.local};
    return {uri(name.prefix), name.local};
  }

  // True when any attribute of the element declares a namespace.
  static bool declaresNamespaces(const pugi::xml_node& element) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name();
      if (name.size() >= 5 && name.substr(0, 5) == "xmlns") return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // A declaration in force, and the one of the same prefix it hides until its element ends.
  struct Binding {
    std::string_view prefix;
    std::string_view uri;
    std::size_t shadowed;
  };

  void bind(std::string_view prefix, std::string_view uri) {
    const auto [found, added] = innermost_.try_emplace(prefix, bindings_.size());
    const std::size_t shadowed = added ? kNone : found->second;
    found->second = bindings_.size();
    bindings_.push_back({prefix, uri, shadowed});
  }

  // Every declaration on the current path in document order, and for each prefix the index of
  // its innermost one: an element declaring many prefixes costs no scan per name looked up.
  std::vector<Binding> bindings_;
  std::unordered_map<std::string_view, std::size_t> innermost_;
};

// Enters an element's declarations for the lifetime of the guard.
class ScopedNamespaces {
 public:
  ScopedNamespaces(NamespaceScope& scope, const pugi::xml_node& element)
      : scope_(scope), mark_(scope.enter(element)) {}
  ~ScopedNamespaces() { scope_.leave(mark_); }
  ScopedNamespaces(const ScopedNamespaces&) = delete;
  ScopedNamespaces& operator=(const ScopedNamespaces&) = delete;

 private:
  NamespaceScope& scope_;
  std::size_t mark_;
};

}  // namespace vf::threemf::detail
