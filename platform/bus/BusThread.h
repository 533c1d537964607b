#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GDBusConnection GDBusConnection;

namespace platform {

// A thread of its own running a GLib main context, with a private connection to
// a message bus. D-Bus clients and socket links keep all their state on it: their
// signal handlers, call replies and socket watches run there, one at a time, so
// they need no locks and never wait on the program's main loop.
class BusThread {
public:
    // `busAddress` empty: the system bus. The connection may be missing (no bus).
    explicit BusThread(std::string busAddress);
    // Stops the loop after the work already posted and joins the thread.
    ~BusThread();
    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

    // Runs the work on the thread (after the work posted before it).
    void post(std::function<void()> work);
    // Runs the work on the thread and waits for it; the thread itself runs it in place.
    void run(const std::function<void()>& work);
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

    GMainContext* context() const { return context_; }
    // The connection to the bus, or null when the bus could not be reached. Thread only.
    GDBusConnection* bus() const { return bus_; }

private:
    void loop(std::string busAddress);

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::mutex mutex_;
    std::thread thread_;
};

} // namespace platform
