#pragma once
// The application's own resources (credits, icon) are compiled into the vf_app library; a
// program using it calls this once before showing anything.

namespace vf::app {

void initializeApplicationResources();

// Names the process and sets its icon, version and desktop entry ("vistaform.desktop").
void configureApplicationIdentity();

}  // namespace vf::app
