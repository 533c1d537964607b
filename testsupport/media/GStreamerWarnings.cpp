#include "testsupport/media/GStreamerWarnings.h"

#include <glib.h>

#include <mutex>
#include <string_view>

namespace testsupport::media {

struct GStreamerWarnings::State {
    std::mutex mutex;
    std::vector<std::string> messages;
    GLogFunc previous = nullptr;

    static void handle(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        const bool gstreamer = domain && std::string_view(domain).starts_with("GStreamer");
        const bool serious = (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR)) != 0;
        if (gstreamer && serious) {
            std::lock_guard lock(self->mutex);
            self->messages.push_back(std::string(domain) + ": " + (message ? message : ""));
        }
        if (self->previous) {
            self->previous(domain, level, message, nullptr);
        }
    }
};

GStreamerWarnings::GStreamerWarnings()
    : state_(std::make_unique<State>())
{
    state_->previous = g_log_set_default_handler(State::handle, state_.get());
}

GStreamerWarnings::~GStreamerWarnings()
{
    // The previous handler's own data is not known; GLib's own handler takes none.
    g_log_set_default_handler(state_->previous, nullptr);
}

std::vector<std::string> GStreamerWarnings::messages() const
{
    std::lock_guard lock(state_->mutex);
    return state_->messages;
}

} // namespace testsupport::media
