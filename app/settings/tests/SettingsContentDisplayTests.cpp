// The content tab over the application's own root view controller and document, with the example
// package: the open document is found, taken off the display and closed, and its folder deleted.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/lifecycle/Lifecycle.h"
#include "app/settings/SettingsContentDisplay.h"
#include "app/settings/SettingsZudContentData.h"
#include "app/shell/RootViewController.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "content/package/PackageSettings.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using vitrane::app::RootViewController;
using vitrane::app::SettingsContentDisplay;
using vitrane::app::SettingsZudContentData;

class RootDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = shelltests::copyExamplePackage(temp_.path());
        RootViewController::Collaborators given;
        given.lifecycle = lifecycle_;
        given.testPackageURL = [] { return std::optional<fs::path>(); };
        given.checkInstalledProfiles = [](const std::function<void(bool)>& answer) { answer(true); };
        given.documentCollaborators = shelltests::quietDocumentCollaborators();
        given.localizer = [](std::string_view, std::string_view fallback) { return std::string(fallback); };
        given.showsOverlayWindows = false;
        root_ = RootViewController::make(std::move(given));
        auto opened = root_->openDocument(folder_);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return opened.isCompleted(); }, std::chrono::seconds(60)));
        document_ = *opened.peek();
        ASSERT_TRUE(document_);
    }
    void TearDown() override
    {
        data_.reset();
        if (root_)
            root_->closeCurrentDocument();
        root_.reset();
        document_.reset();
        testsupport::drainMainLoop();
    }

    testsupport::TempFolder temp_{"settings-root-display"};
    fs::path folder_;
    std::shared_ptr<vitrane::app::Lifecycle> lifecycle_ = vitrane::app::Lifecycle::make({});
    std::shared_ptr<RootViewController> root_;
    std::shared_ptr<vitrane::app::Document> document_;
    std::shared_ptr<SettingsZudContentData> data_;
};

TEST_F(RootDisplayTest, RemovingDemoContentTakesTheRootsDocumentAwayAndDeletesItsFolder)
{
    SettingsZudContentData::Collaborators given;
    given.previewsRoot = temp_.path() / "Documents";
    given.display = SettingsContentDisplay::over(root_);
    data_ = SettingsZudContentData::make(lifecycle_, given);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return data_->installedPackage.get().has_value(); }));
    const auto& installed = *data_->installedPackage.get();
    EXPECT_EQ(installed.title, document_->package()->settings()->packageName());
    EXPECT_EQ(installed.id, document_->package()->identifier());
    ASSERT_TRUE(root_->documentViewController());

    data_->removeDemoContent();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !fs::exists(folder_); }));
    EXPECT_FALSE(root_->currentDocument());
    EXPECT_FALSE(root_->documentViewController());
    EXPECT_TRUE(root_->childViewControllers().empty());
    EXPECT_FALSE(document_->isObservingConfiguration()) << "the document was closed";
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !data_->installedPackage.get().has_value(); }));
}

} // namespace
