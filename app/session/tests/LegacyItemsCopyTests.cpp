#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "app/folders/tests/TestRecorders.h"
#include "app/session/LegacyItemsCopy.h"
#include "foundation/logging/SystemLog.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using foundation::logging::SystemLog;

// The system log's lines while it lives, with their handle.
class RecordingSystemLog final : public SystemLog {
public:
    struct Line {
        std::string subsystem;
        std::string category;
        Type type;
        std::string text;
    };

    RecordingSystemLog() = default;
    bool isEnabled(const Handle&, Type) override { return true; }
    void write(const Handle& handle, Type type, std::string_view text) override
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(Line{handle.subsystem, handle.category, type, std::string(text)});
    }
    std::vector<Line> lines() const
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

class LegacyItemsCopyTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SystemLog::setCurrent(systemLog_); }
    void TearDown() override { SystemLog::setCurrent(previous_); }

    fs::path documents() const { return folder_.path() / "Documents"; }
    fs::path packages() const { return documents() / "PLNPersistentData" / "packages"; }
    fs::path videos() const { return documents() / "PLNPersistentData" / "videos"; }

    void write(const fs::path& path, const std::string& text) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    std::vector<std::string> systemTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : systemLog_->lines())
            texts.push_back(line.text);
        return texts;
    }

    testsupport::TempFolder folder_{"legacy-copy"};
    std::shared_ptr<RecordingSystemLog> systemLog_ = std::make_shared<RecordingSystemLog>();
    std::shared_ptr<SystemLog> previous_;
};

TEST_F(LegacyItemsCopyTest, CopiesPackagesAndVideosLeavingTheOlderFolders)
{
    write(documents() / "packages" / "a.qvpkg" / "manifest.json", "{}");
    write(documents() / "packages" / ".shared-secret.txt", "\"s\"");
    write(documents() / "packages" / ".DS_Store", "metadata");
    write(documents() / "videos" / "current" / "loop.mp4", "video");
    appfolderstests::LogRecorder log;

    EXPECT_TRUE(vitrane::app::copyLegacyItems(documents(), packages(), videos()));
    EXPECT_TRUE(fs::exists(packages() / "a.qvpkg" / "manifest.json"));
    EXPECT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
    EXPECT_FALSE(fs::exists(packages() / ".DS_Store"));
    EXPECT_TRUE(fs::exists(videos() / "current" / "loop.mp4"));
    EXPECT_TRUE(fs::exists(documents() / "packages" / "a.qvpkg" / "manifest.json"));
    EXPECT_TRUE(fs::exists(documents() / "videos" / "current" / "loop.mp4"));

    const auto texts = systemTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts.back(), "copyLegacyItemsToNewLocation: complete");
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "copyLegacyItemsToNewLocation: copying 'a.qvpkg' to packages dir"), 1);
    EXPECT_EQ(texts[2], "copyLegacyItemsToNewLocation: copying 'current' to videos dir");
    for (const auto& line : systemLog_->lines()) {
        EXPECT_EQ(line.subsystem, "com.vastel.ozt.VitraneApp");
        EXPECT_EQ(line.category, "Updates");
        EXPECT_EQ(line.type, SystemLog::Type::defaultType);
    }
    EXPECT_EQ(log.messages(), texts);
}

TEST_F(LegacyItemsCopyTest, StopsAtAnEntryThatExistsAtTheDestination)
{
    write(documents() / "packages" / "a.qvpkg" / "manifest.json", "{\"old\":true}");
    write(documents() / "videos" / "loop.mp4", "video");
    write(packages() / "a.qvpkg" / "manifest.json", "{\"current\":true}");
    appfolderstests::LogRecorder log;

    EXPECT_FALSE(vitrane::app::copyLegacyItems(documents(), packages(), videos()));
    EXPECT_FALSE(fs::exists(videos() / "loop.mp4"));
    std::ifstream kept(packages() / "a.qvpkg" / "manifest.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"current\":true}");

    const auto lines = systemLog_->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().type, SystemLog::Type::error);
    EXPECT_TRUE(lines.back().text.starts_with("copyLegacyItemsToNewLocation failed: ")) << lines.back().text;
    const auto entries = log.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().first, foundation::logging::Level::error);
    EXPECT_EQ(entries.back().second, lines.back().text);
}

TEST_F(LegacyItemsCopyTest, AMissingOlderFolderFails)
{
    write(documents() / "videos" / "loop.mp4", "video");
    EXPECT_FALSE(vitrane::app::copyLegacyItems(documents(), packages(), videos()));
    EXPECT_TRUE(fs::exists(packages())) << "made before the listing";
    EXPECT_FALSE(fs::exists(videos() / "loop.mp4"));
}

} // namespace
