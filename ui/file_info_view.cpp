#include "ui/file_info_view.h"

#include "ui/info/asc_info_view.h"
#include "ui/info/dxf_info_view.h"
#include "ui/info/ply_info_view.h"
#include "ui/info/threemf_info_view.h"
#include "ui/info/xcs_info_view.h"
#include "ui/info/xs_info_view.h"
#include "ui/stl_info_view.h"

namespace vf {

// One branch per case, in case order. A format whose panel is not built yet shows an empty
// widget; adding a panel is its include and its branch.
std::unique_ptr<QWidget> makeInfoView(const ModelFileInfo& info) {
  using Case = ModelFileInfo::Case;
  switch (info.infoCase()) {
    case Case::threeMF:
      return std::make_unique<ThreeMFInfoView>(*info.asThreeMF());
    case Case::stl:
      return std::make_unique<STLInfoView>(*info.asSTL());
    case Case::obj:
      return std::make_unique<STLInfoView>(*info.asSTL());
    case Case::dxf:
      return std::make_unique<DXFInfoView>(*info.asDXF());
    case Case::asc:
      return std::make_unique<ASCInfoView>(*info.asASC());
    case Case::ply:
      return std::make_unique<PLYInfoView>(*info.asPLY());
    case Case::xcs:
      return std::make_unique<XCSInfoView>(*info.asXCS());
    case Case::xs:
      return std::make_unique<XSInfoView>(*info.asXS());
  }
  return std::make_unique<QWidget>();
}

}  // namespace vf
