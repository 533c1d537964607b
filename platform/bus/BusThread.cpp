#include "platform/bus/BusThread.h"

#include <gio/gio.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/support/ThreadName.h"

namespace platform {
namespace {

using Work = std::function<void()>;

// Work on its way to the bus thread. GLib's queueing of the source orders the hand-over, but with
// locks that thread checkers cannot see: the work also passes through this lock (made before any
// thread), so that what the caller wrote before posting is seen to come before the work runs.
constinit std::mutex handOverMutex;

// Always queued, also from the thread itself: work never runs inside the caller.
void invoke(GMainContext* context, Work work)
{
    Work* handed = nullptr;
    {
        std::lock_guard lock(handOverMutex);
        handed = new Work(std::move(work));
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) {
            Work work;
            {
                std::lock_guard lock(handOverMutex);
                work = std::move(*static_cast<Work*>(data));
            }
            work();
            return G_SOURCE_REMOVE;
        },
        handed,
        [](gpointer data) {
            // Also when the source goes unrun: taken over before it goes, and destroyed unlocked,
            // as what it holds may post again.
            auto* box = static_cast<Work*>(data);
            Work rest;
            {
                std::lock_guard lock(handOverMutex);
                rest = std::move(*box);
            }
            delete box;
        });
    g_source_attach(source, context);
    g_source_unref(source);
}

} // namespace

BusThread::BusThread(std::string busAddress)
    : context_(g_main_context_new())
    , loop_(g_main_loop_new(context_, FALSE))
{
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, address = std::move(busAddress), &ready]() mutable {
        nameThisThread("vitrane-bus");
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        if (address.empty()) {
            gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
            if (system)
                address = system;
            g_free(system);
            g_clear_error(&error);
        }
        if (!address.empty()) {
            // A private connection: closing it drops every name, object and match it had.
            bus_ = g_dbus_connection_new_for_address_sync(address.c_str(),
                static_cast<GDBusConnectionFlags>(
                    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            g_clear_error(&error);
        }
        ready.set_value();
        g_main_loop_run(loop_);
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
            bus_ = nullptr;
        }
        // Replies and watches that still hold the context finish here.
        while (g_main_context_iteration(context_, FALSE)) { }
        g_main_context_pop_thread_default(context_);
    });
    started.wait();
}

BusThread::~BusThread()
{
    invoke(context_, [loop = loop_] { g_main_loop_quit(loop); });
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void BusThread::post(std::function<void()> work)
{
    invoke(context_, std::move(work));
}

void BusThread::run(const std::function<void()>& work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    post([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        doneChanged.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
}

} // namespace platform
