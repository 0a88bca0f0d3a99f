// GObjectPtr.h: owning pointers for GLib objects, errors and GLib-allocated memory.
#pragma once

#include <glib-object.h>

#include <memory>

// Ties GLib's release calls to std::unique_ptr, which skips its deleter when the pointer is null.
template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
// Takes over one reference without adding its own, so a borrowed pointer needs g_object_ref first.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
using GChars = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
