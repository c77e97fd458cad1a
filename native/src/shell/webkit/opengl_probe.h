// The OpenGL renderer that the page's web process would draw with, asked of the system's EGL:
// the name (GL_RENDERER) of an OpenGL ES context made on Mesa's surfaceless platform, which the
// web process uses where the display gives it no graphics device, and which takes the machine's
// graphics processor where a driver for it is there and a software renderer otherwise.
#pragma once

#include <string>

#include "common/expected.h"

namespace lq::shell::webkit {

// The renderer's name, or why no context could be made (no EGL, no such platform, no driver).
// Leaves nothing behind: the context and the display are released before it returns. Safe to
// call on any thread.
Expected<std::string, std::string> opengl_renderer();

}  // namespace lq::shell::webkit
