#pragma once
// The scene of a 3D XCS canvas: the translucent material block with its edges, the millimetre
// grid from the canvas origin to the block, the visible 3D texts and models, the camera's
// focal point, three studio lights and a perspective camera. The scene's origin is the centre
// of the block's base; 2D elements are not drawn.

#include <memory>

#include "core/viewer/model_colors.h"
#include "core/xcs/document_record.h"
#include "core/xcs/xcs_scene_budget.h"
#include "platform/scene/scene.h"

namespace vf {

// Never fails and prints nothing (but the budget's lines). Without a consumable the scene
// holds only a camera placed for a 100 mm block. Root children in order: "materialCube",
// "baseGrid", the element containers ("text3d_" / "model3d_" and the first 8 characters of the
// id) in document order, "cameraFocalPoint", the three lights, the camera.
std::shared_ptr<scene::Scene> makeCanvas3DScene(const xcs::CanvasDTO& canvas,
                                                const xcs::CanvasDTO::ExtendInfo& extendInfo,
                                                const ModelColors& colors, XCSSceneBudget& budget);

}  // namespace vf
