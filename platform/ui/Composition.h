#pragma once

// How the program's windows are composed on the display. A window holding a
// web view is composed through OpenGL as soon as Qt can make a context, and
// then every native child window in it (the buttons, the frames, whose
// window ids the controls hand out) is drawn as a black box: Qt cannot
// compose a child window of the raster kind through OpenGL, whatever the
// driver (seen with Mesa's software driver on Xvfb, which makes contexts
// without complaint). So the program composes its windows and web views in
// software.
namespace platform::ui {

// Called first in main, before the application object: unless the
// composition is chosen already (QT_XCB_GL_INTEGRATION or QT_QUICK_BACKEND
// set), sets QT_XCB_GL_INTEGRATION=none and QT_QUICK_BACKEND=software for
// this process. Returns whether it set them.
bool ChooseSoftwareComposition();

} // namespace platform::ui
