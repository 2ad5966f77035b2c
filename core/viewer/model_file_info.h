#pragma once
// The file information of a loaded file: one case per format, each carrying that format's
// record. OBJ files carry the STL record. The panel for each case is made by the UI layer
// (ui/file_info_view.h).

#include <variant>

#include "core/viewer/file_info/asc_file_info.h"
#include "core/viewer/file_info/dxf_file_info.h"
#include "core/viewer/file_info/ply_file_info.h"
#include "core/viewer/file_info/stl_file_info.h"
#include "core/viewer/file_info/threemf_file_info.h"
#include "core/viewer/file_info/xcs_file_info.h"
#include "core/viewer/file_info/xs_file_info.h"

namespace vf {

class ModelFileInfo {
 public:
  enum class Case { threeMF, stl, obj, dxf, asc, ply, xcs, xs };

  static ModelFileInfo threeMF(ThreeMFFileInfo info) { return {Case::threeMF, std::move(info)}; }
  static ModelFileInfo stl(STLFileInfo info) { return {Case::stl, info}; }
  static ModelFileInfo obj(STLFileInfo info) { return {Case::obj, info}; }
  static ModelFileInfo dxf(DXFFileInfo info) { return {Case::dxf, std::move(info)}; }
  static ModelFileInfo asc(ASCFileInfo info) { return {Case::asc, std::move(info)}; }
  static ModelFileInfo ply(PLYFileInfo info) { return {Case::ply, std::move(info)}; }
  static ModelFileInfo xcs(XCSFileInfo info) { return {Case::xcs, std::move(info)}; }
  static ModelFileInfo xs(XSFileInfo info) { return {Case::xs, std::move(info)}; }

  Case infoCase() const { return case_; }

  // The record of the case, or null for another case. asSTL() answers for stl and obj.
  const ThreeMFFileInfo* asThreeMF() const { return std::get_if<ThreeMFFileInfo>(&payload_); }
  const STLFileInfo* asSTL() const { return std::get_if<STLFileInfo>(&payload_); }
  const DXFFileInfo* asDXF() const { return std::get_if<DXFFileInfo>(&payload_); }
  const ASCFileInfo* asASC() const { return std::get_if<ASCFileInfo>(&payload_); }
  const PLYFileInfo* asPLY() const { return std::get_if<PLYFileInfo>(&payload_); }
  const XCSFileInfo* asXCS() const { return std::get_if<XCSFileInfo>(&payload_); }
  const XSFileInfo* asXS() const { return std::get_if<XSFileInfo>(&payload_); }

  friend bool operator==(const ModelFileInfo&, const ModelFileInfo&) = default;

 private:
  using Payload = std::variant<ThreeMFFileInfo, STLFileInfo, DXFFileInfo, ASCFileInfo, PLYFileInfo,
                               XCSFileInfo, XSFileInfo>;
  ModelFileInfo(Case c, Payload payload) : case_(c), payload_(std::move(payload)) {}

  Case case_;
  Payload payload_;
};

}  // namespace vf
