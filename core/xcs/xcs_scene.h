#pragma once
// The scene of a decoded XCS project: the first 3D canvas alone when the project has one,
// otherwise a row of flat plates, one per canvas, sized to the machine's work area and
// carrying the canvas's title and 2D elements, framed by a top-down camera.

#include <memory>
#include <string>

#include "core/viewer/model_colors.h"
#include "core/xcs/document_record.h"
#include "platform/scene/scene.h"

namespace vf {

// The title shown above a canvas's plate: "Canvas" without a title; a title of the form
// "{n} name" gives the name trimmed of spaces and tabs ("Canvas" when nothing remains); any
// other title unchanged.
std::string displayTitle(const xcs::CanvasDTO& canvas);

// True when the canvas's extend info says "3d" (exactly).
bool isCanvas3D(const xcs::CanvasDTO& canvas);

// Never fails; prints its "[XCS]" lines to standard output. Plates stand 20 mm apart, aligned
// at their top edges, the first with its top-left corner at the origin.
std::shared_ptr<scene::Scene> makeScene(const xcs::DocumentDTO& document,
                                        const ModelColors& colors);

}  // namespace vf
