// Whether an OpenGL renderer, by the name it gives itself (GL_RENDERER), draws with the main
// processor instead of a graphics processor: Mesa's llvmpipe, softpipe and swrast, and Google's
// SwiftShader, also where another layer (zink, ANGLE) hands the work on to one of them.
#pragma once

#include <string_view>

namespace lq::shell {

bool is_software_renderer(std::string_view renderer);

}  // namespace lq::shell
