#include "platform/accessibility/Announcer.h"

#include <glib.h>

namespace platform {

namespace {

struct SharedAnnouncer {
    std::mutex mutex;
    std::shared_ptr<Announcer> announcer;
};

SharedAnnouncer& sharedAnnouncer()
{
    static auto* shared = new SharedAnnouncer; // lives as long as the process: used at exit too
    return *shared;
}

} // namespace

std::shared_ptr<Announcer> Announcer::shared()
{
    auto& shared = sharedAnnouncer();
    std::lock_guard lock(shared.mutex);
    if (!shared.announcer)
        shared.announcer = std::make_shared<LoggingAnnouncer>();
    return shared.announcer;
}

void Announcer::setShared(std::shared_ptr<Announcer> announcer)
{
    auto& shared = sharedAnnouncer();
    std::lock_guard lock(shared.mutex);
    shared.announcer = std::move(announcer);
}

std::string LoggingAnnouncer::logLine(const std::string& text, AnnouncementPriority priority)
{
    return "Accessibility announcement (priority " + std::to_string(static_cast<int>(priority)) + "): " + text;
}

void LoggingAnnouncer::announce(const std::string& text, AnnouncementPriority priority)
{
    g_log("Vitrane", G_LOG_LEVEL_DEBUG, "%s", logLine(text, priority).c_str());
}

void RecordingAnnouncer::announce(const std::string& text, AnnouncementPriority priority)
{
    std::lock_guard lock(mutex_);
    announcements_.push_back({text, priority});
}

std::vector<RecordingAnnouncer::Announcement> RecordingAnnouncer::announcements() const
{
    std::lock_guard lock(mutex_);
    return announcements_;
}

} // namespace platform
