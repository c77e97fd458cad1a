/*
 * Gathers every icon the window can use: the manifest's raw RGBA picture and each embedded PNG
 * size. Each one becomes a pixbuf, and any picture that does not decode or has the wrong size is
 * left out. The rest go to GTK in one list.
 */
#include "shell/webkit/window_icons.h"

#include "shell/webkit/gobject_ptr.h"

namespace lq::shell::webkit {
namespace {

GdkPixbuf* pixbuf_of(const WindowIcon& icon) {
    // The raw picture is taken only when its byte count is width × height × 4; a 32 × 32 icon
    // needs exactly 4096 bytes, and anything else gives null.
    if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return nullptr;
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

// The picture of a PNG file of the given size, or null when it cannot be read as one.
GdkPixbuf* pixbuf_of(const EncodedWindowIcon& icon) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return nullptr;
    const bool read = gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), nullptr) != FALSE;
    if (gdk_pixbuf_loader_close(loader.get(), nullptr) == FALSE || !read) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // A PNG whose decoded size differs from the size it is listed under is dropped.
    if (pixbuf == nullptr || gdk_pixbuf_get_width(pixbuf) != icon.size || gdk_pixbuf_get_height(pixbuf) != icon.size) {
        return nullptr;
    }
    // The loader holds the picture only while it lives.
    return GDK_PIXBUF(g_object_ref(pixbuf));
}

}  // namespace

void set_window_icons(GtkWindow* window, const WindowIcon& manifest_icon) {
    GList* icons = nullptr;
    if (GdkPixbuf* icon = pixbuf_of(manifest_icon)) icons = g_list_append(icons, icon);
    for (const EncodedWindowIcon& size : embedded_window_icon_sizes()) {
        if (GdkPixbuf* icon = pixbuf_of(size)) icons = g_list_append(icons, icon);
    }
    // With no usable picture, the window keeps whatever icon it had. The list and our references
    // are freed either way, since GTK keeps its own.
    if (icons != nullptr) gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
}

}  // namespace lq::shell::webkit
