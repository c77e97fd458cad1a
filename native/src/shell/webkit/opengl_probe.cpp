/*
 * Makes a short-lived OpenGL ES 2 context on EGL's Mesa surfaceless platform, only to read its
 * GL_RENDERER string. The client extensions are checked first, then a display is got and
 * initialized, and that display's extensions are checked for contexts that need neither a config
 * nor a surface. Each failing step returns its reason, with the EGL error code where EGL reports
 * one. InitializedDisplay and OwnedContext are destroyed in reverse order of construction, so on
 * every return the context is released before the display is terminated.
 */
#include "shell/webkit/opengl_probe.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <string_view>

namespace lq::shell::webkit {
namespace {

// Compares whole space-separated words, so a name that is only a prefix of a listed one does not
// match; for "A B" and "B", "A" fails, the prefix "A " is dropped, and "B" then matches as the
// last word.
bool has_extension(const char* list, std::string_view name) {
    if (list == nullptr) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const std::size_t end = rest.find(' ');
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// "STEP failed (EGL error 0x3001)", with the error of this thread's last EGL call.
std::string egl_failure(const char* step) {
    char code[16];
    // eglGetError also resets the thread's error to EGL_SUCCESS, so it is read once, right after
    // the failing call.
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(step) + " failed (EGL error " + code + ")";
}

// An initialized display, terminated (with this thread's EGL state) when it goes.
class InitializedDisplay {
public:
    explicit InitializedDisplay(EGLDisplay display) : display_(display) {}
    ~InitializedDisplay() {
        eglTerminate(display_);
        eglReleaseThread();
    }
    InitializedDisplay(const InitializedDisplay&) = delete;
    InitializedDisplay& operator=(const InitializedDisplay&) = delete;

private:
    EGLDisplay display_;
};

// A context, destroyed (and no longer current on this thread) when it goes.
class OwnedContext {
public:
    OwnedContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~OwnedContext() {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    OwnedContext(const OwnedContext&) = delete;
    OwnedContext& operator=(const OwnedContext&) = delete;

private:
    EGLDisplay display_;
    EGLContext context_;
};

}  // namespace

Expected<std::string, std::string> opengl_renderer() {
    // Querying EGL_NO_DISPLAY returns the client extensions, which is where platform extensions
    // are listed; without this one, eglGetPlatformDisplay could not take the surfaceless platform.
    if (!has_extension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        return unexpected(std::string("EGL has no surfaceless platform"));
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return unexpected(egl_failure("eglGetPlatformDisplay"));
    if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE) return unexpected(egl_failure("eglInitialize"));
    // Made only after eglInitialize succeeds, so a display that failed to initialize is not
    // terminated; from here on, every return terminates it.
    InitializedDisplay initialized(display);

    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!has_extension(extensions, "EGL_KHR_no_config_context") ||
        !has_extension(extensions, "EGL_KHR_surfaceless_context")) {
        return unexpected(std::string("EGL cannot make a context without a surface"));
    }
    // eglCreateContext makes a context for the API that is currently bound, so OpenGL ES is bound
    // first.
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) return unexpected(egl_failure("eglBindAPI"));
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // No config is passed, which EGL_KHR_no_config_context, checked above, permits.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return unexpected(egl_failure("eglCreateContext"));
    OwnedContext owned(display, context);
    // Both surfaces are EGL_NO_SURFACE, which EGL_KHR_surfaceless_context permits; glGetString
    // needs a current context to answer.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        return unexpected(egl_failure("eglMakeCurrent"));
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr) return unexpected(std::string("the context names no renderer"));
    return std::string(renderer);
}

}  // namespace lq::shell::webkit
