#pragma once
// What the scene code reads of any element, whatever its kind.

#include <string>
#include <variant>

#include "core/xcs/any_display_element.h"

namespace vf::detail {

inline bool isElementVisible(const xcs::AnyDisplayElement& element) {
  return std::visit([](const auto& record) { return record.visible; }, element.record());
}

// The layer tag of a 2D element; null for 3D text and models, which have none.
inline const std::string* elementLayerTag(const xcs::AnyDisplayElement& element) {
  return std::visit(
      [](const auto& record) -> const std::string* {
        if constexpr (std::is_base_of_v<xcs::ElementHead, std::decay_t<decltype(record)>>) {
          return &record.layerTag;
        } else {
          return nullptr;
        }
      },
      element.record());
}

inline bool isElement3D(const xcs::AnyDisplayElement& element) {
  return element.type() == xcs::DisplayTypeName::text3d ||
         element.type() == xcs::DisplayTypeName::model3d;
}

}  // namespace vf::detail
