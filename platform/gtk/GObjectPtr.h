#pragma once

// Owning holders for GObject instances and GLib signal connections. Internal
// to the hosts: include it from sources only, never from public headers.

#include <glib-object.h>

#include <utility>

namespace platform::gtk {

// Holds one reference to a GObject and drops it when destroyed.
template <typename T> class GObjectPtr {
public:
    GObjectPtr() = default;
    GObjectPtr(std::nullptr_t) { }
    GObjectPtr(const GObjectPtr& other)
        : object_(other.object_)
    {
        if (object_) {
            g_object_ref(object_);
        }
    }
    GObjectPtr(GObjectPtr&& other) noexcept
        : object_(std::exchange(other.object_, nullptr))
    {
    }
    GObjectPtr& operator=(GObjectPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectPtr()
    {
        if (object_) {
            g_object_unref(object_);
        }
    }

    // Takes over a reference the caller owns (a constructor's or a *_new() result).
    // A floating reference (widgets) is sunk, so the holder owns it either way.
    static GObjectPtr adopt(T* object)
    {
        GObjectPtr p;
        if (object && g_object_is_floating(object)) {
            g_object_ref_sink(object);
        }
        p.object_ = object;
        return p;
    }
    // Adds a reference of its own to an object owned elsewhere.
    static GObjectPtr retain(T* object)
    {
        GObjectPtr p;
        p.object_ = object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
        return p;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T* release() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

// A signal handler connected for as long as this object lives. The instance
// must outlive the connection or be held by it.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
        : instance_(instance)
        , id_(g_signal_connect(instance, signal, callback, data))
    {
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&& other) noexcept
        : instance_(std::exchange(other.instance_, nullptr))
        , id_(std::exchange(other.id_, 0))
    {
    }
    SignalConnection& operator=(SignalConnection&& other) noexcept
    {
        if (this != &other) {
            disconnect();
            instance_ = std::exchange(other.instance_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~SignalConnection() { disconnect(); }

    void disconnect()
    {
        if (instance_ && id_) {
            g_signal_handler_disconnect(instance_, id_);
        }
        instance_ = nullptr;
        id_ = 0;
    }

private:
    gpointer instance_ = nullptr;
    gulong id_ = 0;
};

} // namespace platform::gtk
