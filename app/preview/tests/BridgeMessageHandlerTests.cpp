// The builder's messages as the lifecycle receives them (monitorMessages): export requests, package
// previews, temporary preview items, runtime preview settings, idle-timer touches, bridge packages.
#include <gtest/gtest.h>

#include "app/lifecycle/Lifecycle.h"
#include "app/preview/tests/PreviewTestSupport.h"
#include "app/shell/LocalContentPreviewContentProvider.h"
#include "content/builder/BridgeMessageFile.h"
#include "content/files/JSONCoding.h"
#include "content/mailbox/BridgeMessage.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"

using namespace vitrane::app;
using preview_tests::PreviewFixture;
using vitrane::core::BridgeMessage;
using vitrane::core::BridgeMessageType;

namespace {

class BridgeMessages : public PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        lifecycle_ = launchPreview();
        ASSERT_TRUE(waitForLog("Completed sequence delivery", std::chrono::seconds(60)));
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return root_->currentPackage() != nullptr; }));
        runFor(std::chrono::milliseconds(200));
        LocalContentPreviewContentProvider::clearTemporaryPreviewItems();
        refreshed_ = platform::NotificationCenter::defaultCenter().observe(
            std::string(vitrane::core::Package::contentRefreshedNotification), {}, std::nullopt,
            [this](const platform::Notification&) { ++refreshes_; });
    }

    void send(const BridgeMessage& message)
    {
        lifecycle_->monitorMessages(platform::Notification{"SimulatorBridge.messageReceived",
            platform::AnyObject::value(vitrane::core::BridgeMessageNotification{message, foundation::UUID::random()}), {}});
    }
    BridgeMessage sendText(BridgeMessageType type, std::string_view text)
    {
        auto message = messageWithText(type, text);
        send(message);
        return message;
    }
    template <typename T> BridgeMessage sendValue(BridgeMessageType type, const T& value)
    {
        BridgeMessage message(type, vitrane::core::encodeJSON(value).value());
        send(message);
        return message;
    }
    std::size_t messageErrors() const { return events_->countStartingWith("Message error: "); }

    static vitrane::core::ContentDataEntry entry(const std::string& identifier)
    {
        return vitrane::core::ContentDataEntry("public.text", "Title", identifier, "Preview text", "local.preview", false);
    }

    platform::AnyCancellable refreshed_;
    int refreshes_ = 0;
};

} // namespace

TEST_F(BridgeMessages, ExportRequestsOtherThanScreenOrFullPageAreMessageErrors)
{
    for (const auto* text : {"Screen", "Full Page"})
        sendText(BridgeMessageType::exportContent, text);
    EXPECT_EQ(messageErrors(), 0u);
    EXPECT_TRUE(logged("Message type: exportContent"));
    const auto region = sendText(BridgeMessageType::exportContent, "Region");
    EXPECT_EQ(events_->count(vitrane::ui::SystemEventType::error, "Message error: " + region.description()), 1u);
    send(BridgeMessage(BridgeMessageType::exportContent, "not json"));
    EXPECT_EQ(messageErrors(), 2u);
    // Types without a payload never fail.
    for (const auto type : {BridgeMessageType::displayPage, BridgeMessageType::reply, BridgeMessageType::selectedViewData})
        send(BridgeMessage(type, "\xff garbage"));
    EXPECT_EQ(messageErrors(), 2u);
}

TEST_F(BridgeMessages, ARepeatedPackagePreviewLeavesTheDirectLoadFlag)
{
    vitrane::core::OnDevicePreviewSettings first;
    first.packageID = foundation::UUID::random();
    first.countryCode2L = "CA";
    first.storeNumber = "C101";
    lifecycle_->mode().directPackageLoadEnded();
    sendValue(BridgeMessageType::previewPackage, first);
    EXPECT_TRUE(lifecycle_->mode().isDirectPackageLoad());
    EXPECT_EQ(lifecycle_->lastDirectPreview(), first);

    lifecycle_->mode().directPackageLoadEnded();
    sendValue(BridgeMessageType::previewPackage, first);
    EXPECT_FALSE(lifecycle_->mode().isDirectPackageLoad());

    auto second = first;
    second.storeNumber = "C102";
    sendValue(BridgeMessageType::previewPackage, second);
    EXPECT_TRUE(lifecycle_->mode().isDirectPackageLoad());
    EXPECT_EQ(lifecycle_->lastDirectPreview(), second);
    EXPECT_EQ(messageErrors(), 0u);
}

TEST_F(BridgeMessages, PreviewItemsAreAddedInPreviewAndRemovedOneByOneOrByAPlainClear)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    const auto provider = LocalContentPreviewContentProvider::make(root_->currentPackage());
    auto& idle = storeStatus_->idle;

    // Outside preview: nothing, not even the idle timer.
    lifecycle_->mode().builderPreviewLeft();
    sendValue(BridgeMessageType::addLocalPreviewItem, entry("home.title"));
    runFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(LocalContentPreviewContentProvider::temporaryPreviewItems().empty());
    EXPECT_TRUE(idle.interactions.empty());

    lifecycle_->mode().builderPreviewEntered();
    send(BridgeMessage(BridgeMessageType::addLocalPreviewItem, "{ broken"));
    EXPECT_EQ(messageErrors(), 0u) << "a malformed item is dropped silently";
    sendValue(BridgeMessageType::addLocalPreviewItem, entry("home.title"));
    sendValue(BridgeMessageType::addLocalPreviewItem, entry("home.body"));
    // The provider takes them on the main queue.
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [] { return LocalContentPreviewContentProvider::temporaryPreviewItems().size() == 2u; }));
    refreshes_ = 0;
    EXPECT_EQ(idle.interactions, (std::vector<double>{1000.0, 1000.0})) << "the monotonic clock's seconds";
    EXPECT_EQ(idle.validations, 2);

    sendValue(BridgeMessageType::removeLocalPreviewItem, entry("home.title"));
    EXPECT_FALSE(LocalContentPreviewContentProvider::temporaryPreviewItems().contains("home.title"));
    EXPECT_EQ(refreshes_, 1);

    const auto capital = BridgeMessage(BridgeMessageType::removeLocalPreviewItem, "Clear");
    send(capital);
    EXPECT_EQ(events_->count("Message error: " + capital.description()), 1u);
    EXPECT_EQ(LocalContentPreviewContentProvider::temporaryPreviewItems().size(), 1u);
    EXPECT_EQ(refreshes_, 1);

    send(BridgeMessage(BridgeMessageType::removeLocalPreviewItem, "clear"));
    EXPECT_TRUE(LocalContentPreviewContentProvider::temporaryPreviewItems().empty());
    EXPECT_EQ(refreshes_, 2);
}

TEST_F(BridgeMessages, IdenticalOrUnreadableRuntimeSettingsSendTheTwoErrorEvents)
{
    const vitrane::core::RuntimePreviewSettings settings(*root_->currentPackage());
    sendValue(BridgeMessageType::updateRuntimePreviewSettings, settings);
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(events_->count("Failed to update Runtime Preview Settings."), 0u);
    sendValue(BridgeMessageType::updateRuntimePreviewSettings, settings);
    const auto errors = events_->messages();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[errors.size() - 2], "Failed to update Runtime Preview Settings.");
    EXPECT_EQ(errors.back(), localizedDescription(RuntimePreviewSettingsManagerError::settingsIdentical));
    send(BridgeMessage(BridgeMessageType::updateRuntimePreviewSettings, "[]"));
    EXPECT_EQ(events_->count("Failed to update Runtime Preview Settings."), 2u);
}

TEST_F(BridgeMessages, IdleTimerMessagesTouchItOnlyInPreviewExceptTheReset)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    auto& idle = storeStatus_->idle;
    for (const auto type : {BridgeMessageType::enableScreenSavers, BridgeMessageType::disableScreenSavers})
        send(BridgeMessage(type, ""));
    EXPECT_EQ(idle.interactions.size(), 2u);
    lifecycle_->mode().builderPreviewLeft();
    for (const auto type : {BridgeMessageType::enableScreenSavers, BridgeMessageType::disableScreenSavers})
        send(BridgeMessage(type, ""));
    EXPECT_EQ(idle.interactions.size(), 2u);
    clock.advance(std::chrono::milliseconds(1500));
    send(BridgeMessage(BridgeMessageType::resetIdleTimer, ""));
    ASSERT_EQ(idle.interactions.size(), 3u);
    EXPECT_DOUBLE_EQ(idle.interactions.back(), 1001.5);

    send(BridgeMessage(BridgeMessageType::updateViewData, "{ no tree"));
    EXPECT_EQ(messageErrors(), 1u);
    EXPECT_EQ(idle.interactions.size(), 3u);
}

TEST_F(BridgeMessages, ABridgePackageWithoutABridgeWritesOneLineAndForgetsTheLastPreview)
{
    lifecycle_->directPreviewRequested(vitrane::core::OnDevicePreviewSettings{});
    const auto before = log_.messages().size();
    const auto id = foundation::UUID::random();
    sendValue(BridgeMessageType::loadPackage, id);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !lifecycle_->lastDirectPreview(); }));
    std::size_t lines = 0;
    const auto messages = log_.messages();
    for (auto index = before; index < messages.size(); ++index)
        lines += messages[index].starts_with("loadPackage: ") ? 1 : 0;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(logged("loadPackage: " + id.uuidString()));
    sendText(BridgeMessageType::loadPackage, "not an identifier");
    EXPECT_EQ(messageErrors(), 1u);
    // Other notifications are only logged.
    lifecycle_->monitorMessages(platform::Notification{"Other", {}, {}});
    EXPECT_TRUE(logged("monitorMessages received notification: name = Other"));
}
