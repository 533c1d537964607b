#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// How urgently an announcement should interrupt what assistive technologies are saying.
enum class AnnouncementPriority : int {
    low = 10,
    medium = 50,
    high = 90,
};

// Speaks a short text to assistive technologies on behalf of the application's main window (a
// change that no element of the window shows by itself: an installation that started or ended).
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const std::string& text, AnnouncementPriority priority) = 0;

    // The process-wide announcer: the logging one unless another was installed.
    static std::shared_ptr<Announcer> shared();
    // Installs the process-wide announcer; null restores the logging one.
    static void setShared(std::shared_ptr<Announcer> announcer);
};

// The desktop's toolkit has no call for announcements: this one writes each request as a debug line
// of the "Vitrane" log domain so that it can be followed in the system log.
class LoggingAnnouncer final : public Announcer {
public:
    void announce(const std::string& text, AnnouncementPriority priority) override;
    // The debug line of a request.
    static std::string logLine(const std::string& text, AnnouncementPriority priority);
};

// Keeps every request, in order, for tests and for callers that show the requests themselves.
// Any thread.
class RecordingAnnouncer final : public Announcer {
public:
    struct Announcement {
        std::string text;
        AnnouncementPriority priority = AnnouncementPriority::medium;
        bool operator==(const Announcement&) const = default;
    };

    void announce(const std::string& text, AnnouncementPriority priority) override;
    std::vector<Announcement> announcements() const;

private:
    mutable std::mutex mutex_;
    std::vector<Announcement> announcements_;
};

} // namespace platform
