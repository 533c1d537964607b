#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "content/builder/BridgeMessageFile.h"
#include "content/builder/SimulatorBridgeInbox.h"
#include "content/files/FolderContentsPublisher.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/support/AtomicFile.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/engine/SystemEvent.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

// The bridge's info lines while a test runs.
class BridgeLogLines {
public:
    BridgeLogLines()
    {
        using namespace foundation::logging;
        manager_->updateLogger(LogName::root(), Configuration::make(Level::trace, {appender_}), MutexPolicy::none());
        Log::configure(manager_, LogName::root());
    }
    ~BridgeLogLines()
    {
        foundation::logging::Log::configure(
            foundation::logging::LogManager::shared(), foundation::logging::LogName::root());
    }
    std::vector<std::string> startingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const auto& entry : appender_->currentEntries()) {
            if (entry->message().starts_with(prefix))
                lines.push_back(entry->message());
        }
        return lines;
    }

private:
    std::shared_ptr<foundation::logging::LogManager> manager_ = foundation::logging::LogManager::make();
    std::shared_ptr<foundation::logging::EntryListAppender> appender_
        = std::make_shared<foundation::logging::EntryListAppender>();
};

// Whole, as the other side writes its messages: a watcher never lists a file half written.
void writeText(const fs::path& path, const std::string& text)
{
    ASSERT_FALSE(platform::writeFileAtomically(path, text));
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned modeOf(const fs::path& path)
{
    struct stat status { };
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

class SimulatorBridgeTest : public ::testing::Test {
protected:
    static constexpr double delay = 0.5;

    SimulatorBridgeTest()
    {
        observation_
            = platform::NotificationCenter::defaultCenter().observe(std::string(SimulatorBridge::messageReceived), {},
                std::nullopt, [this](const platform::Notification& notification) {
                    const auto* received = notification.object.get<BridgeMessageNotification>();
                    ASSERT_NE(received, nullptr);
                    announced_.push_back(*received);
                });
    }

    fs::path bridgeFolder() const { return temp_.path() / "bridge"; }
    fs::path playerInBox() const { return bridgeFolder() / "messagesForScovel"; }
    fs::path builderInBox() const { return bridgeFolder() / "messagesForQVB"; }

    std::shared_ptr<SimulatorBridgeInbox> makeBridge(SimulatorBridge::HostApp host, const fs::path& folder = {})
    {
        return SimulatorBridgeInbox::make(folder.empty() ? bridgeFolder() : folder, host, delay);
    }

    // Runs the main loop, moving the clock on by the delay each turn, until the condition holds.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return testsupport::runMainLoopUntil([&] {
            if (condition())
                return true;
            clock_.advance(std::chrono::milliseconds(500));
            return false;
        });
    }

    // Lets the folder events and the delay run their course for a while.
    void settle()
    {
        int turns = 0;
        testsupport::runMainLoopUntil([&] {
            clock_.advance(std::chrono::milliseconds(500));
            return ++turns > 60;
        });
    }

    // Subscribes after the bridge: a listing sent to this subscription has reached the bridge's
    // before (the first value, the current listing, is only this subscription's own). The
    // listings are shared with the subscription: a listing being delivered on the watcher's queue
    // while the watch goes still has somewhere to go.
    struct ListingWatch {
        struct Listings {
            std::mutex mutex;
            bool first = true;
            std::vector<std::set<fs::path>> seen;
        };
        explicit ListingWatch(const SimulatorBridgeInbox& bridge)
            : subscription(bridge.folderPublisher()->folderContentsPublisher().sink(
                [state = state](const std::vector<fs::path>& listing) {
                    std::lock_guard lock(state->mutex);
                    if (!state->first)
                        state->seen.emplace_back(listing.begin(), listing.end());
                    state->first = false;
                }))
        {
        }
        bool saw(const std::set<fs::path>& entries)
        {
            std::lock_guard lock(state->mutex);
            return std::find(state->seen.begin(), state->seen.end(), entries) != state->seen.end();
        }
        std::shared_ptr<Listings> state = std::make_shared<Listings>();
        platform::AnyCancellable subscription;
    };

    static std::string messageFile(const BridgeMessage& message)
    {
        return message.messageIdentifier.uuidString() + ".json";
    }

    std::vector<std::string> events() const { return events_.messages(); }

    testsupport::TempFolder temp_{"bridge-tests"};
    platform::ManualClock clock_;
    platform::ScopedClock scopedClock_{clock_};
    BridgeLogLines log_;
    testsupport::SystemEventRecorder events_;
    std::vector<BridgeMessageNotification> announced_;
    platform::AnyCancellable observation_;
};

TEST_F(SimulatorBridgeTest, FoldersFollowTheHostAndAreTheOwnersOnly)
{
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    const auto builder = makeBridge(SimulatorBridge::HostApp::vitraneBuilder);
    EXPECT_EQ(player->inBox(), playerInBox());
    EXPECT_EQ(player->outBox(), builderInBox());
    EXPECT_EQ(builder->inBox(), builderInBox());
    EXPECT_EQ(builder->outBox(), playerInBox());
    EXPECT_NE(player->identifier(), builder->identifier());
    for (const auto& folder : {player->inBox(), player->outBox(), player->packages(), player->messageData()}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    EXPECT_EQ(modeOf(bridgeFolder()), 0700u);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(log_.startingWith("New Simulator Bridge ").size(), 2u);
    EXPECT_EQ(log_.startingWith(
                      "New Simulator Bridge " + player->identifier().uuidString() + " at: " + bridgeFolder().string())
                  .size(),
        1u);

    // An existing folder of the user is kept and closed to others; the bridge directory given keeps
    // its mode.
    fs::create_directories(temp_.path() / "a b%" / "packages");
    fs::permissions(temp_.path() / "a b%" / "packages", fs::perms(0755));
    fs::permissions(temp_.path() / "a b%", fs::perms(0755));
    const auto spaced = SimulatorBridgeInbox::make(temp_.path() / "a b%", SimulatorBridge::HostApp::scovel, delay);
    EXPECT_EQ(modeOf(temp_.path() / "a b%" / "packages"), 0700u);
    EXPECT_EQ(modeOf(temp_.path() / "a b%"), 0755u);
    const auto base = temp_.path().string() + "/a%20b%25";
    const boost::json::object described{{"bridgeDirectory", base}, {"inBox", base + "/messagesForScovel"},
        {"outBox", base + "/messagesForQVB"}, {"packages", base + "/packages"}, {"messageData", base + "/messageData"}};
    EXPECT_EQ(spaced->diagnosticDescription(), described);
    EXPECT_EQ(spaced->collectDiagnosticDescription().peek(), described);
}

TEST_F(SimulatorBridgeTest, MessagesTravelBothWaysAndTheirFilesGoOnceRead)
{
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    const auto builder = makeBridge(SimulatorBridge::HostApp::vitraneBuilder);

    const auto toBuilder = messageWithText(BridgeMessageType::userEventLogged, "event");
    player->send(toBuilder);
    const auto file = builderInBox() / messageFile(toBuilder);
    // The file is written on the queue; the delay has not passed, so it waits to be read.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fs::exists(file); }));
    const auto text = readText(file);
    EXPECT_EQ(text.find("\n"), text.find("{") + 1);
    EXPECT_LT(text.find("\"messageContent\""), text.find("\"messageIdentifier\""));
    EXPECT_LT(text.find("\"messageIdentifier\""), text.find("\"messageType\""));
    EXPECT_EQ(modeOf(file), 0600u);

    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 1; }));
    EXPECT_EQ(announced_[0].message, toBuilder);
    EXPECT_EQ(announced_[0].bridge, builder->identifier());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(builder->receivedMessages().contains(file));

    const auto toPlayer = BridgeMessage(BridgeMessageType::loadPackage, std::string("\x00\x01\xfe", 3));
    builder->send(toPlayer);
    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 2; }));
    EXPECT_EQ(announced_[1].message, toPlayer);
    EXPECT_EQ(announced_[1].bridge, player->identifier());
    EXPECT_FALSE(fs::exists(playerInBox() / messageFile(toPlayer)));
    EXPECT_EQ(log_.startingWith("Bridge " + builder->identifier().uuidString()
                      + " sending message: " + toPlayer.description() + " pendingResponses: ")
                  .size(),
        1u);
    EXPECT_TRUE(events().empty());
}

TEST_F(SimulatorBridgeTest, WaitingFilesAreReadOnceTheDelayHasPassed)
{
    fs::create_directories(playerInBox());
    const BridgeMessage waiting(BridgeMessageType::resetIdleTimer, "");
    writeText(playerInBox() / messageFile(waiting), messageFileContents(waiting));

    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    testsupport::drainMainLoop();
    clock_.advance(std::chrono::milliseconds(499));
    testsupport::drainMainLoop();
    EXPECT_TRUE(announced_.empty());
    EXPECT_TRUE(log_.startingWith("Bridge ").empty());

    clock_.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return announced_.size() == 1; }));
    EXPECT_EQ(announced_[0].message, waiting);
}

TEST_F(SimulatorBridgeTest, ABurstWithinTheDelayIsOneCheck)
{
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    clock_.advance(std::chrono::milliseconds(500));
    testsupport::drainMainLoop();

    ListingWatch listings(*player);
    std::vector<BridgeMessage> sent;
    std::set<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        sent.emplace_back(BridgeMessageType::updateViewData, "{}");
        files.insert(playerInBox() / messageFile(sent.back()));
        writeText(playerInBox() / messageFile(sent.back()), messageFileContents(sent.back()));
    }
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return listings.saw(files); }));
    // The check that reads all three announces them in the same turn of the loop.
    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 3; }));
    // An empty listing (the folder once the files are gone) logs nothing.
    player->checkInBox({});

    // The burst is one check: one list holds its three messages. (Listings the watcher takes while
    // the read files are still being removed are checks of their own, with nothing new in them.)
    const auto prefix = "Bridge " + player->identifier().uuidString();
    const auto received = log_.startingWith(prefix + " received message: ");
    EXPECT_TRUE(std::any_of(received.begin(), received.end(),
        [&](const std::string& line) {
            return std::all_of(files.begin(), files.end(),
                [&](const fs::path& file) { return line.find(file.string()) != std::string::npos; });
        }))
        << testing::PrintToString(received);
    std::vector<std::string> processed;
    for (const auto& line : log_.startingWith(prefix + " has new messages to process: ")) {
        if (std::any_of(sent.begin(), sent.end(),
                [&](const BridgeMessage& message) { return line.find(message.description()) != std::string::npos; }))
            processed.push_back(line);
    }
    ASSERT_EQ(processed.size(), 1u) << testing::PrintToString(processed);
    for (const auto& message : sent) {
        EXPECT_NE(processed[0].find(message.description()), std::string::npos);
        EXPECT_EQ(std::count_if(announced_.begin(), announced_.end(),
                      [&](const BridgeMessageNotification& n) { return n.message == message; }),
            1);
    }
    EXPECT_EQ(log_.startingWith(prefix + " sending notification for message: ").size(), 3u);
    EXPECT_TRUE(fs::is_empty(playerInBox()));
}

TEST_F(SimulatorBridgeTest, LargeMessagesAreReadOffTheMainThreadABatchAtATime)
{
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    clock_.advance(std::chrono::milliseconds(500));
    testsupport::drainMainLoop();
    // Files are read and removed on the bridge's reading queue, never on the main thread.
    std::atomic<int> removedOnMain = 0;
    std::atomic<int> removed = 0;
    player->setRemoveFile([&](int folder, const std::string& name) {
        ++(platform::DispatchQueue::isMainThread() ? removedOnMain : removed);
        return unlinkat(folder, name.c_str(), 0) == 0 ? std::error_code() : std::error_code(errno, std::system_category());
    });
    // Each message is over half a batch: every batch holds one.
    player->setBatchSize(5000);

    ListingWatch listings(*player);
    std::vector<BridgeMessage> sent;
    std::set<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        sent.emplace_back(BridgeMessageType::updateViewData, R"({"padding":")" + std::string(3000, 'x') + "\"}");
        files.insert(playerInBox() / messageFile(sent.back()));
        writeText(playerInBox() / messageFile(sent.back()), messageFileContents(sent.back()));
    }
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return listings.saw(files); }));
    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 3; }));

    // Each batch is one list in the log, with its one message. (The listings that follow each
    // removal are checks of their own, with nothing new in them.)
    const auto prefix = "Bridge " + player->identifier().uuidString();
    int batches = 0;
    for (const auto& line : log_.startingWith(prefix + " has new messages to process: ")) {
        const auto holds = std::count_if(sent.begin(), sent.end(),
            [&](const BridgeMessage& message) { return line.find(message.description()) != std::string::npos; });
        EXPECT_LE(holds, 1) << line;
        batches += holds == 1;
    }
    EXPECT_EQ(batches, 3);
    for (const auto& message : sent) {
        EXPECT_EQ(std::count_if(announced_.begin(), announced_.end(),
                      [&](const BridgeMessageNotification& n) { return n.message == message; }),
            1);
    }
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(removedOnMain, 0);
    EXPECT_TRUE(fs::is_empty(playerInBox()));
}

TEST_F(SimulatorBridgeTest, WhatIsNotAMessageIsSkippedLeftAndNeverReadAgain)
{
    fs::create_directories(playerInBox());
    const auto valid = [](BridgeMessageType type) { return messageFileContents(BridgeMessage(type, "")); };
    const auto outside = temp_.path() / "outside.json";
    writeText(outside, valid(BridgeMessageType::loadPackage));
    auto text = valid(BridgeMessageType::displayPage);
    text.replace(text.find("displayPage"), 11, "DisplayPage");
    const std::vector<std::pair<std::string, std::string>> files{
        {"junk.txt", "not JSON"},
        {"display.json", text},
        {"base64.json",
            R"({"messageType":"reply","messageContent":"e","messageIdentifier":")"
                + foundation::UUID::random().uuidString() + "\"}"},
        {"large.json", messageFileContents(BridgeMessage(BridgeMessageType::reply, std::string(400, 'x')))},
        {".hidden.json", valid(BridgeMessageType::resetIdleTimer)},
        {foundation::UUID::random().uuidString() + ".json.tmp-Ab12Cd", valid(BridgeMessageType::resetIdleTimer)},
    };
    for (const auto& [name, contents] : files)
        writeText(playerInBox() / name, contents);
    fs::create_symlink(outside, playerInBox() / "link.json");
    ASSERT_EQ(mkfifo((playerInBox() / "pipe.json").c_str(), 0600), 0);
    fs::create_directory(playerInBox() / "folder.json");

    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    player->setMaximumMessageSize(300);
    clock_.advance(std::chrono::milliseconds(500));
    const auto prefix = "Bridge " + player->identifier().uuidString();
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !log_.startingWith(prefix + " has new messages to process: ").empty(); }));
    EXPECT_EQ(log_.startingWith(prefix + " received message: ").size(), 1u);
    EXPECT_EQ(log_.startingWith(prefix + " has new messages to process: "),
        std::vector<std::string>{prefix + " has new messages to process: []"});
    EXPECT_EQ(player->receivedMessages().size(), 8u);

    // A taken name is not read again, even once it holds a message.
    writeText(playerInBox() / "junk.txt", valid(BridgeMessageType::resetIdleTimer));
    const BridgeMessage later(BridgeMessageType::enableScreenSavers, "");
    writeText(playerInBox() / messageFile(later), messageFileContents(later));
    ASSERT_TRUE(pumpUntil([&] { return !announced_.empty(); }));
    settle();
    ASSERT_EQ(announced_.size(), 1u);
    EXPECT_EQ(announced_[0].message, later);
    for (const auto& [name, contents] : files)
        EXPECT_TRUE(fs::exists(playerInBox() / name)) << name;
    EXPECT_TRUE(fs::is_symlink(playerInBox() / "link.json"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(events().empty());
}

TEST_F(SimulatorBridgeTest, RepliesRunTheirHandlerOnceAndAreNeverAnnounced)
{
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    const auto builder = makeBridge(SimulatorBridge::HostApp::vitraneBuilder);
    // A bridge elsewhere in the process whose sends nobody reads.
    const auto elsewhere = makeBridge(SimulatorBridge::HostApp::vitraneBuilder, temp_.path() / "elsewhere");

    std::vector<BridgeMessage> playerReplies;
    std::vector<BridgeMessage> elsewhereReplies;
    const auto question = messageWithText(BridgeMessageType::userEventLogged, "q");
    player->send(question, [&](const BridgeMessage& reply) { playerReplies.push_back(reply); });
    const BridgeMessage other(BridgeMessageType::loadPackage, "");
    elsewhere->send(other, [&](const BridgeMessage& reply) { elsewhereReplies.push_back(reply); });
    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 1; }));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        const auto pending = SimulatorBridge::pendingResponses();
        return std::count(pending.begin(), pending.end(), other.messageIdentifier) == 1;
    }));
    const auto pending = SimulatorBridge::pendingResponses();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), question.messageIdentifier), 1);

    const BridgeMessage answer(BridgeMessageType::reply, "yes", question.messageIdentifier);
    const BridgeMessage forElsewhere(BridgeMessageType::reply, "", other.messageIdentifier);
    builder->send(answer);
    builder->send(forElsewhere);
    ASSERT_TRUE(pumpUntil([&] { return playerReplies.size() == 1 && elsewhereReplies.size() == 1; }));
    EXPECT_EQ(playerReplies[0], answer);
    EXPECT_EQ(elsewhereReplies[0], forElsewhere);

    const BridgeMessage again(BridgeMessageType::reply, "again", question.messageIdentifier);
    const BridgeMessage nameless(BridgeMessageType::reply, "none");
    builder->send(again);
    builder->send(nameless);
    const auto prefix = "Bridge " + player->identifier().uuidString() + " sending notification for message: ";
    ASSERT_TRUE(pumpUntil([&] { return log_.startingWith(prefix).size() == 4; }));
    settle();
    EXPECT_EQ(playerReplies.size(), 1u);
    EXPECT_EQ(elsewhereReplies.size(), 1u);
    ASSERT_EQ(announced_.size(), 1u);
    EXPECT_EQ(announced_[0].message, question);
    const auto left = SimulatorBridge::pendingResponses();
    EXPECT_EQ(std::count(left.begin(), left.end(), question.messageIdentifier), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), other.messageIdentifier), 0);
    EXPECT_TRUE(fs::is_empty(playerInBox()));
}

TEST_F(SimulatorBridgeTest, ASendIntoAMissingOutboxTriesThreeTimes)
{
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    fs::remove(player->outBox());
    const auto message = messageWithText(BridgeMessageType::performContentAction, "{}");
    bool answered = false;
    player->send(message, [&](const BridgeMessage&) { answered = true; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return events().size() == 3; }));
    const auto prefix = "Bridge " + player->identifier().uuidString();
    const auto error = " error: " + std::error_code(ENOENT, std::system_category()).message();
    EXPECT_EQ(events(),
        (std::vector<std::string>{prefix + " error sending message, trying again: " + message.description() + error,
            prefix + " Error sending message, second attempt failed, attempt again with no atomic option: "
                + message.description() + error,
            prefix + " Error sending message, third attempt failed.: " + message.description() + error}));
    const auto pending = SimulatorBridge::pendingResponses();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), message.messageIdentifier), 1);
    EXPECT_FALSE(answered);
}

TEST_F(SimulatorBridgeTest, AFailedDeleteIsReportedAndTheMessageDelivered)
{
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    player->setRemoveFile([](int, const std::string&) { return std::error_code(EBUSY, std::system_category()); });
    const BridgeMessage message(BridgeMessageType::simulatorBecameActive, "");
    writeText(playerInBox() / messageFile(message), messageFileContents(message));
    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 1; }));
    EXPECT_EQ(announced_[0].message, message);
    EXPECT_EQ(events(),
        std::vector<std::string>{
            "Error deleting a read message. error: " + std::error_code(EBUSY, std::system_category()).message()});
    EXPECT_TRUE(fs::exists(playerInBox() / messageFile(message)));

    const BridgeMessage next(BridgeMessageType::simulatorBecameInactive, "");
    writeText(playerInBox() / messageFile(next), messageFileContents(next));
    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 2; }));
    settle();
    ASSERT_EQ(announced_.size(), 2u);
    EXPECT_EQ(announced_[1].message, next);
}

TEST_F(SimulatorBridgeTest, AFailedFolderStopsTheRestAndTheInboxIsStillRead)
{
    fs::create_directories(bridgeFolder());
    writeText(bridgeFolder() / "packages", "a file");
    const auto player = makeBridge(SimulatorBridge::HostApp::scovel);
    EXPECT_EQ(events(),
        std::vector<std::string>{
            "Error creating directory: " + (bridgeFolder() / "packages").string() + " is not a folder of this user"});
    EXPECT_FALSE(fs::exists(bridgeFolder() / "messageData"));
    const BridgeMessage message(BridgeMessageType::resetIdleTimer, "");
    writeText(playerInBox() / messageFile(message), messageFileContents(message));
    ASSERT_TRUE(pumpUntil([&] { return announced_.size() == 1; }));
}

TEST_F(SimulatorBridgeTest, FoldersOfOthersAndLinkedInboxesAreRefused)
{
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& bridge)> prepare; // gives the refused folder
    };
    const std::vector<Case> cases{
        {"a linked inbox",
            [&](const fs::path& bridge) {
                fs::create_directories(bridge);
                fs::create_directories(temp_.path() / "real-inbox");
                fs::create_directory_symlink(temp_.path() / "real-inbox", bridge / "messagesForScovel");
                return bridge / "messagesForScovel";
            }},
        {"a bridge folder of another user",
            [&](const fs::path& bridge) {
                fs::create_directories(bridge / "messagesForScovel");
                EXPECT_EQ(chown(bridge.c_str(), 65534, 65534), 0);
                return bridge;
            }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (geteuid() != 0 && std::string_view(test.name) == "a bridge folder of another user")
            continue; // only the superuser can give a folder away
        const auto bridgeRoot = temp_.path() / test.name;
        const auto refused = test.prepare(bridgeRoot);
        const BridgeMessage message(BridgeMessageType::loadPackage, "");
        const auto file = bridgeRoot / "messagesForScovel" / messageFile(message);
        writeText(file, messageFileContents(message));
        const auto before = events().size();

        const auto player = makeBridge(SimulatorBridge::HostApp::scovel, bridgeRoot);
        EXPECT_EQ(player->folderPublisher(), nullptr);
        const auto reported = events();
        ASSERT_EQ(reported.size(), before + 1);
        EXPECT_EQ(reported.back(), "Error creating directory: " + refused.string() + " is not a folder of this user");
        player->checkInBox({file});
        settle();
        EXPECT_TRUE(announced_.empty());
        EXPECT_TRUE(fs::exists(file));
    }
}

} // namespace
