// Owning pointer for GObject instances (g_object_unref on release).
#pragma once

#include <glib-object.h>

#include <memory>

namespace lq::shell::webkit {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) g_object_unref(object);
    }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace lq::shell::webkit
