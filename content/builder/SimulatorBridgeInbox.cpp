#include "content/builder/SimulatorBridgeInbox.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "content/builder/BridgeMessageFile.h"
#include "content/files/FolderContentsPublisher.h"
#include "content/mailbox/MailboxFolders.h"
#include "foundation/logging/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Publisher.h"
#include "platform/support/AtomicFile.h"
#include "platform/ui/runtime/MainThread.h"

namespace vitrane::core {

namespace fs = std::filesystem;
using foundation::logging::Log;

namespace {

// Makes the folder (its parent exists), or takes the existing one when it is this user's, and
// closes it to others.
std::string makeOwnFolder(const fs::path& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errorText(errno);
    std::string error;
    const auto descriptor = openOwnFolder(folder, error);
    if (!descriptor)
        return error;
    if (fchmod(descriptor.get(), 0700) != 0)
        return errorText(errno);
    return {};
}

// The bridge directory may be reached through a link the caller chose, but must be this user's.
// A missing one is made with its parents; it alone is closed to others.
std::string prepareBridgeDirectory(const fs::path& folder, bool& refused)
{
    struct stat status { };
    if (stat(folder.c_str(), &status) == 0) {
        refused = !isOwnFolder(status);
        return refused ? notOwnFolder(folder) : std::string();
    }
    if (errno != ENOENT)
        return errorText(errno);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return error.message();
    if (chmod(folder.c_str(), 0700) != 0)
        return errorText(errno);
    return {};
}

std::error_code removeAt(int folder, const std::string& name)
{
    if (unlinkat(folder, name.c_str(), 0) != 0)
        return {errno, std::system_category()};
    return {};
}

} // namespace

std::shared_ptr<SimulatorBridgeInbox> SimulatorBridgeInbox::make(
    fs::path bridgeDirectory, HostApp host, double messageDelay, std::optional<platform::DispatchQueue> queue)
{
    auto bridge = std::make_shared<SimulatorBridgeInbox>(Private{}, std::move(bridgeDirectory), host,
        queue ? std::move(*queue) : platform::DispatchQueue::serial("Simulator Bridge Operations"));
    bridge->createFolders();
    bridge->startWatching(messageDelay);
    Log::info([&] {
        return "New Simulator Bridge " + bridge->identifier().uuidString()
            + " at: " + bridge->bridgeDirectory().string();
    });
    return bridge;
}

SimulatorBridgeInbox::SimulatorBridgeInbox(
    Private, fs::path bridgeDirectory, HostApp host, platform::DispatchQueue queue)
    : SimulatorBridge(std::move(bridgeDirectory), host, std::move(queue))
    , readQueue_(platform::DispatchQueue::serial("Simulator Bridge Inbox"))
    , removeFile_(removeAt)
{
}

SimulatorBridgeInbox::~SimulatorBridgeInbox() = default;

std::weak_ptr<SimulatorBridgeInbox> SimulatorBridgeInbox::weakInbox()
{
    return std::static_pointer_cast<SimulatorBridgeInbox>(weak_from_this().lock());
}

void SimulatorBridgeInbox::createFolders()
{
    auto error = prepareBridgeDirectory(bridgeDirectory(), inBoxRefused_);
    for (const auto* folder : {&inBox(), &outBox(), &packages(), &messageData()}) {
        if (!error.empty())
            break;
        error = makeOwnFolder(*folder);
        // A folder of another user, or a link, is never read.
        if (!error.empty() && folder == &inBox() && error == notOwnFolder(inBox()))
            inBoxRefused_ = true;
    }
    if (!error.empty())
        reportError("Error creating directory: " + error);
}

void SimulatorBridgeInbox::startWatching(double messageDelay)
{
    if (inBoxRefused_)
        return;
    folderPublisher_ = FolderContentsPublisher::make(inBox(), FolderContentsPublisher::write);
    auto weak = weakInbox();
    folderPublisherCancellable_ = folderPublisher_->folderContentsPublisher()
                                      .debounce(messageDelay, platform::DispatchQueue::main())
                                      .sink([weak](const std::vector<fs::path>& contents) {
                                          if (auto bridge = weak.lock())
                                              bridge->checkInBox(contents);
                                      });
}

void SimulatorBridgeInbox::checkInBox(const std::vector<fs::path>& contents)
{
    platform::ui::requireMainThread("SimulatorBridge");
    if (contents.empty())
        return;
    const auto id = identifier().uuidString();
    Log::info([&] {
        return "Bridge " + id
            + " received message: " + bracketed(contents, [](const fs::path& p) { return p.string(); });
    });

    std::set<fs::path> fresh;
    for (const auto& entry : contents) {
        if (!receivedMessages_.contains(entry))
            fresh.insert(entry);
    }
    receivedMessages_.insert(fresh.begin(), fresh.end());

    auto read = std::make_shared<InBoxRead>();
    if (!inBoxRefused_ && !fresh.empty()) {
        std::string error;
        read->folder = openOwnFolder(inBox(), error);
        if (read->folder)
            read->entries.assign(fresh.begin(), fresh.end());
    }
    if (read->entries.empty()) {
        deliverBatch({});
        return;
    }
    readBatch(std::move(read));
}

void SimulatorBridgeInbox::readBatch(std::shared_ptr<InBoxRead> read)
{
    readQueue_.async([weak = weakInbox(), read = std::move(read), inBox = inBox(), limit = maximumMessageSize_,
                         batch = batchSize_, remove = removeFile_] {
        std::vector<BridgeMessage> messages;
        std::size_t held = 0;
        while (read->next < read->entries.size()) {
            const auto& entry = read->entries[read->next];
            if (readMessage(read->folder.get(), inBox, entry, limit, batch, remove, held, messages)
                == Reading::deferred)
                break;
            ++read->next;
        }
        platform::DispatchQueue::main().async([weak, read, messages = std::move(messages)] {
            const auto bridge = weak.lock();
            if (!bridge)
                return;
            bridge->deliverBatch(messages);
            if (read->next < read->entries.size())
                bridge->readBatch(read);
        });
    });
}

void SimulatorBridgeInbox::deliverBatch(const std::vector<BridgeMessage>& messages)
{
    Log::info([&] {
        return "Bridge " + identifier().uuidString() + " has new messages to process: "
            + bracketed(messages, [](const BridgeMessage& message) { return message.description(); });
    });
    for (const auto& message : messages)
        deliver(message);
}

SimulatorBridgeInbox::Reading SimulatorBridgeInbox::readMessage(int folder, const fs::path& inBox,
    const fs::path& entry, std::size_t maximumSize, std::size_t batchSize, const RemoveFile& remove, std::size_t& held,
    std::vector<BridgeMessage>& messages)
{
    // Only names of the inbox itself; the file is opened relative to the open folder, without
    // following a link and without waiting on a pipe.
    // A writer's temporary file (the other side's atomic write in progress) is not a message: taking
    // it would read a file still being written and make the writer's rename fail.
    const auto name = entry.filename().string();
    if (entry.parent_path() != inBox || name.empty() || name == "." || name == ".."
        || !platform::temporaryFileTarget(name).empty())
        return Reading::skipped;
    const platform::FileDescriptor file = platform::FileDescriptor::openAt(
        folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!file)
        return Reading::skipped;
    struct stat status { };
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<std::uintmax_t>(status.st_size) > maximumSize)
        return Reading::skipped;
    // A message that would take the batch beyond its size waits for the next batch.
    if (held > 0 && held + static_cast<std::size_t>(status.st_size) > batchSize)
        return Reading::deferred;
    // Read at most one byte past the limit: the file may grow after fstat.
    const std::size_t limit = maximumSize + 1;
    std::string bytes;
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(status.st_size) + 1, limit));
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() == limit)
                break;
            bytes.resize(std::min(bytes.size() * 2, limit));
        }
        const auto count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return Reading::skipped;
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    if (filled > maximumSize)
        return Reading::skipped;
    bytes.resize(filled);
    auto message = messageFromFileContents(bytes);
    if (!message)
        return Reading::skipped;
    held += filled;
    messages.push_back(std::move(*message));
    if (const auto error = remove(folder, name))
        reportError("Error deleting a read message. error: " + error.message());
    return Reading::read;
}

SimulatorBridge::ResponseHandler SimulatorBridgeInbox::takeResponse(const foundation::UUID& identifier)
{
    auto& table = pendingTable();
    std::lock_guard lock(table.mutex);
    auto found = table.handlers.find(identifier);
    if (found == table.handlers.end())
        return {};
    auto handler = std::move(found->second);
    table.handlers.erase(found);
    return handler;
}

void SimulatorBridgeInbox::deliver(const BridgeMessage& message)
{
    Log::info([&] {
        return "Bridge " + identifier().uuidString()
            + " sending notification for message: " + message.messageIdentifier.uuidString() + " message type: "
            + std::string(foundation::rawValue(message.messageType)) + " pendingResponses: " + pendingList();
    });
    if (message.messageType == BridgeMessageType::reply) {
        if (!message.replyingToMessageIdentifier)
            return;
        if (auto handler = takeResponse(*message.replyingToMessageIdentifier))
            handler(message);
        return;
    }
    platform::NotificationCenter::defaultCenter().post(
        std::string(messageReceived), platform::AnyObject::value(BridgeMessageNotification{message, identifier()}));
}

} // namespace vitrane::core
