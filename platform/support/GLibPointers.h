#pragma once

// Owning pointers for what GLib and GObject hand out. Include only in .cpp
// files that use GLib already.

#include <glib-object.h>

#include <memory>

namespace platform {

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
// Memory from g_malloc(): texts (gchar*) and byte buffers (guchar*).
template <typename T> using GMallocPtr = std::unique_ptr<T, GFreeDeleter>;
using GCharPtr = GMallocPtr<gchar>;

struct GObjectDeleter {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct GHashTableDeleter {
    void operator()(GHashTable* table) const
    {
        if (table)
            g_hash_table_unref(table);
    }
};
using GHashTablePtr = std::unique_ptr<GHashTable, GHashTableDeleter>;

struct GErrorDeleter {
    void operator()(GError* error) const
    {
        if (error)
            g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// The GError out-parameter of a call: `GErrorSlot error; f(..., error.out());`.
class GErrorSlot {
public:
    GErrorSlot() = default;
    GErrorSlot(const GErrorSlot&) = delete;
    GErrorSlot& operator=(const GErrorSlot&) = delete;
    ~GErrorSlot() { GErrorDeleter()(error_); }

    GError** out() { return &error_; }
    const GError* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }

private:
    GError* error_ = nullptr;
};

// A GList of object references, released with its elements.
struct GObjectListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GObjectListPtr = std::unique_ptr<GList, GObjectListDeleter>;

} // namespace platform
