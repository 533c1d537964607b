#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/support/AttachmentManager.h"
#include "platform/dispatch/DispatchTime.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

template <typename T> T awaitAttachments(const foundation::Future<T>& future)
{
    auto value = future.wait(platform::DispatchTime::inSeconds(10));
    if (!value)
        throw std::runtime_error("an attachment operation did not finish");
    return std::move(*value);
}

void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

constexpr const char* firstID = "0A6C5D6E-1111-4222-8333-944455556666";
constexpr const char* secondID = "7F000000-AAAA-4BBB-8CCC-DDDDEEEEFFFF";

class AttachmentManagerTest : public testing::Test {
protected:
    fs::path attachments() const { return folder_.path() / "Package" / "Attachments"; }

    std::shared_ptr<AttachmentManager> load(const fs::path& folder)
    {
        auto loaded = awaitAttachments(AttachmentManager::load(folder));
        if (loaded.isFailure())
            throw std::runtime_error("loading failed: " + loaded.error().message());
        return loaded.value();
    }

    testsupport::TempFolder folder_;
};

TEST_F(AttachmentManagerTest, FoldersWithoutAttachmentsLoadEmpty)
{
    writeText(folder_.path() / "plain", "x");
    writeText(attachments() / "notes.txt", "x");
    writeText(attachments() / "not-an-id" / "a.txt", "x");
    fs::create_directories(attachments() / firstID);
    // A link to a folder outside the package is not followed.
    writeText(folder_.path() / "Outside" / "secret.txt", "secret");
    fs::create_directory_symlink(folder_.path() / "Outside", attachments() / secondID);
    for (const auto& path : {folder_.path() / "missing", folder_.path() / "plain", attachments()})
        EXPECT_EQ(awaitAttachments(load(path)->attachmentCount()), 0u) << path;
}

TEST_F(AttachmentManagerTest, LowerCaseFoldersLoadSortedAndCopyOutInUpperCase)
{
    std::string lowerSecond = secondID;
    for (auto& c : lowerSecond)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    writeText(attachments() / lowerSecond / "a.css", "second");
    writeText(attachments() / firstID / "B.txt", "first");
    // A link inside an attachment's folder is not the attachment.
    fs::create_directories(attachments() / "ABCDEF00-0000-4000-8000-000000000000");
    fs::create_symlink("/etc/hostname", attachments() / "ABCDEF00-0000-4000-8000-000000000000" / "host");

    const auto manager = load(attachments());
    const auto list = awaitAttachments(manager->attachments());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id.uuidString(), firstID);
    EXPECT_EQ(list[1].id.uuidString(), secondID);
    const auto sorted = awaitAttachments(manager->sortedAttachments());
    EXPECT_EQ(sorted[0].displayName, "B.txt");
    EXPECT_EQ(sorted[1].displayName, "a.css");

    const auto target = folder_.path() / "Copy" / "Attachments";
    ASSERT_TRUE(awaitAttachments(manager->copyAttachments(target)).isSuccess());
    EXPECT_EQ(readText(target / secondID / "a.css"), "second");
    EXPECT_EQ(readText(target / firstID / "B.txt"), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
}

TEST_F(AttachmentManagerTest, ChangedFilesAreListedUntilTheirDatesAreRecorded)
{
    writeText(attachments() / firstID / "style.css", "a");
    const auto manager = load(attachments());
    EXPECT_TRUE(awaitAttachments(manager->modifiedAttachments()).empty());

    const auto file = attachments() / firstID / "style.css";
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    const auto modified = awaitAttachments(manager->modifiedAttachments());
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].displayName, "style.css");
    (void)awaitAttachments(manager->updateModificationDates());
    EXPECT_TRUE(awaitAttachments(manager->modifiedAttachments()).empty());

    writeText(folder_.path() / "new.txt", "n");
    (void)awaitAttachments(manager->addAttachment(folder_.path() / "new.txt"));
    EXPECT_TRUE(awaitAttachments(manager->modifiedAttachments()).empty());
    EXPECT_EQ(awaitAttachments(manager->attachmentCount()), 2u);
}

TEST_F(AttachmentManagerTest, CopyingIntoItsOwnFolderCopiesNothing)
{
    const auto file = attachments() / firstID / "style.css";
    writeText(file, "a");
    const auto before = fs::last_write_time(file);
    const auto inode = [&] {
        struct stat status { };
        ::stat(file.c_str(), &status);
        return status.st_ino;
    };
    const auto inodeBefore = inode();
    const auto manager = load(attachments());
    ASSERT_TRUE(awaitAttachments(manager->copyAttachments(attachments())).isSuccess());
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_EQ(inode(), inodeBefore);
}

TEST_F(AttachmentManagerTest, CopiesReplaceWholeOrLeaveTheDestination)
{
    writeText(folder_.path() / "new" / "logo.png", "new bytes");
    const auto manager = AttachmentManager::make();
    (void)awaitAttachments(manager->addAttachment(folder_.path() / "new" / "logo.png"));
    const auto id = awaitAttachments(manager->attachments())[0].id.uuidString();
    const auto destination = folder_.path() / "Target" / id / "logo.png";
    writeText(destination, "old bytes");

    ASSERT_TRUE(awaitAttachments(manager->copyAttachments(folder_.path() / "Target")).isSuccess());
    EXPECT_EQ(readText(destination), "new bytes");

    // A source that vanished fails the copy, and the copy already there stays.
    fs::remove(folder_.path() / "new" / "logo.png");
    const auto failed = awaitAttachments(manager->copyAttachments(folder_.path() / "Target"));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(readText(destination), "new bytes");

    // A link is not copied.
    fs::create_symlink("/etc/hostname", folder_.path() / "new" / "logo.png");
    EXPECT_TRUE(awaitAttachments(manager->copyAttachments(folder_.path() / "Target")).isFailure());
    EXPECT_EQ(readText(destination), "new bytes");
}

TEST_F(AttachmentManagerTest, PathsThatCannotBeResolvedMatchNothing)
{
    writeText(folder_.path() / "files" / "a.txt", "a");
    const auto manager = AttachmentManager::make();
    EXPECT_FALSE(awaitAttachments(manager->containsAttachment(folder_.path() / "files" / "a.txt")));
    (void)awaitAttachments(manager->addAttachment(folder_.path() / "files" / "a.txt"));
    (void)awaitAttachments(manager->addAttachment(folder_.path() / "files" / "gone.txt"));
    EXPECT_TRUE(awaitAttachments(manager->containsAttachment(folder_.path() / "files" / ".." / "files" / "a.txt")));
    EXPECT_FALSE(awaitAttachments(manager->containsAttachment(folder_.path() / "files" / "other.txt")));

    const auto list = awaitAttachments(manager->attachments());
    const auto readable = list[0].displayName == "a.txt" ? list[0] : list[1];
    const auto unreadable = list[0].displayName == "a.txt" ? list[1] : list[0];
    EXPECT_TRUE(readable == readable);
    EXPECT_FALSE(unreadable == unreadable);
    (void)awaitAttachments(manager->removeAttachment(unreadable.id));
    EXPECT_EQ(awaitAttachments(manager->attachmentCount()), 1u);
    EXPECT_FALSE(awaitAttachments(manager->modificationDates()).contains(unreadable.id));
}

TEST_F(AttachmentManagerTest, AnAdditionIsPublishedForAppendAndSort)
{
    const auto manager = AttachmentManager::make();
    std::vector<std::size_t> sizes;
    std::mutex mutex;
    auto subscription = manager->attachmentsPublisher().sink([&](const std::vector<Attachment>& list) {
        std::lock_guard lock(mutex);
        sizes.push_back(list.size());
    });
    writeText(folder_.path() / "x.txt", "x");
    (void)awaitAttachments(manager->addAttachment(folder_.path() / "x.txt"));
    std::lock_guard lock(mutex);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1, 1}));
}

} // namespace
