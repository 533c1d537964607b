#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include "platform/accessibility/Announcer.h"

using platform::AnnouncementPriority;
using platform::Announcer;
using platform::LoggingAnnouncer;
using platform::RecordingAnnouncer;

namespace {

void collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer lines)
{
    static_cast<std::vector<std::string>*>(lines)->push_back(message);
}

} // namespace

TEST(Announcer, TheSharedOneLogsEachRequestAtDebugUntilAnotherIsInstalled)
{
    std::vector<std::string> lines;
    const guint handler = g_log_set_handler("Vitrane", G_LOG_LEVEL_DEBUG, collect, &lines);
    Announcer::shared()->announce("Demo Content Installed Successfully", AnnouncementPriority::high);
    EXPECT_EQ(lines,
        std::vector<std::string>{"Accessibility announcement (priority 90): Demo Content Installed Successfully"});

    auto recording = std::make_shared<RecordingAnnouncer>();
    Announcer::setShared(recording);
    Announcer::shared()->announce("Downloading Demo Content", AnnouncementPriority::high);
    Announcer::shared()->announce("Saved", AnnouncementPriority::low);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(recording->announcements(),
        (std::vector<RecordingAnnouncer::Announcement>{
            {"Downloading Demo Content", AnnouncementPriority::high}, {"Saved", AnnouncementPriority::low}}));

    Announcer::setShared(nullptr);
    EXPECT_NE(dynamic_cast<LoggingAnnouncer*>(Announcer::shared().get()), nullptr);
    g_log_remove_handler("Vitrane", handler);
}
