#include "content/mailbox/SimulatorBridge.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "content/files/FolderContentsPublisher.h"
#include "content/files/JSONCoding.h"
#include "foundation/logging/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Publisher.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"
#include "platform/ui/runtime/MainThread.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace fs = std::filesystem;
using foundation::logging::Log;

namespace {

struct PendingResponses {
    std::mutex mutex;
    std::map<foundation::UUID, SimulatorBridge::ResponseHandler> handlers;
};

// Written on the sending queues and read on the main thread.
PendingResponses& pendingTable()
{
    static PendingResponses table;
    return table;
}

void registerResponse(const foundation::UUID& identifier, SimulatorBridge::ResponseHandler handler)
{
    auto& table = pendingTable();
    std::lock_guard lock(table.mutex);
    table.handlers.insert_or_assign(identifier, std::move(handler));
}

// The handler leaves the table before it runs: a reply runs it once, and it runs unlocked.
SimulatorBridge::ResponseHandler takeResponse(const foundation::UUID& identifier)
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

void reportError(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, std::move(message));
}

std::string errorText(int error)
{
    return std::error_code(error, std::system_category()).message();
}

template <typename Range, typename Describe> std::string bracketed(const Range& items, Describe describe)
{
    std::string text = "[";
    for (const auto& item : items) {
        if (text.size() > 1)
            text += ", ";
        text += describe(item);
    }
    return text + "]";
}

std::string pendingList()
{
    return bracketed(SimulatorBridge::pendingResponses(), [](const foundation::UUID& id) { return id.uuidString(); });
}

bool isOwnFolder(const struct stat& status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

std::string notOwnFolder(const fs::path& folder)
{
    return folder.string() + " is not a folder of this user";
}

// Opens a folder of the bridge without following a link; refuses one of another user.
platform::FileDescriptor openOwnFolder(const fs::path& folder, std::string& error)
{
    auto descriptor = platform::FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!descriptor) {
        error = errno == ENOTDIR || errno == ELOOP ? notOwnFolder(folder) : errorText(errno);
        return {};
    }
    struct stat status { };
    if (fstat(descriptor.get(), &status) != 0) {
        error = errorText(errno);
        return {};
    }
    if (!isOwnFolder(status)) {
        error = notOwnFolder(folder);
        return {};
    }
    return descriptor;
}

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

// The path as a URL's path is written: unreserved characters, sub-delimiters, ":", "@" and "/"
// stay, every other byte is percent-encoded.
std::string percentEncodedPath(const fs::path& path)
{
    static constexpr std::string_view kept = "-._~!$&'()*+,;=:@/";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain || kept.find(static_cast<char>(c)) != std::string_view::npos) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}

} // namespace

std::shared_ptr<SimulatorBridge> SimulatorBridge::make(
    fs::path bridgeDirectory, HostApp host, double messageDelay, std::optional<platform::DispatchQueue> queue)
{
    auto bridge = std::make_shared<SimulatorBridge>(Private{}, std::move(bridgeDirectory), host, std::move(queue));
    bridge->createFolders();
    bridge->startWatching(messageDelay);
    Log::info([&] {
        return "New Simulator Bridge " + bridge->identifier_.uuidString() + " at: " + bridge->bridgeDirectory_.string();
    });
    return bridge;
}

SimulatorBridge::SimulatorBridge(
    Private, fs::path bridgeDirectory, HostApp host, std::optional<platform::DispatchQueue> queue)
    : bridgeDirectory_(std::move(bridgeDirectory))
    , inBox_(bridgeDirectory_ / (host == HostApp::scovel ? messagesForScovel : messagesForQVB))
    , outBox_(bridgeDirectory_ / (host == HostApp::scovel ? messagesForQVB : messagesForScovel))
    , packages_(bridgeDirectory_ / "packages")
    , messageData_(bridgeDirectory_ / "messageData")
    , queue_(queue ? std::move(*queue) : platform::DispatchQueue::serial("Simulator Bridge Operations"))
    , readQueue_(platform::DispatchQueue::serial("Simulator Bridge Inbox"))
    , removeFile_(removeAt)
{
}

SimulatorBridge::~SimulatorBridge() = default;

void SimulatorBridge::createFolders()
{
    auto error = prepareBridgeDirectory(bridgeDirectory_, inBoxRefused_);
    for (const auto* folder : {&inBox_, &outBox_, &packages_, &messageData_}) {
        if (!error.empty())
            break;
        error = makeOwnFolder(*folder);
        // A folder of another user, or a link, is never read.
        if (!error.empty() && folder == &inBox_ && error == notOwnFolder(inBox_))
            inBoxRefused_ = true;
    }
    if (!error.empty())
        reportError("Error creating directory: " + error);
}

void SimulatorBridge::startWatching(double messageDelay)
{
    if (inBoxRefused_)
        return;
    folderPublisher_ = FolderContentsPublisher::make(inBox_, FolderContentsPublisher::write);
    std::weak_ptr<SimulatorBridge> weak = weak_from_this();
    folderPublisherCancellable_ = folderPublisher_->folderContentsPublisher()
                                      .debounce(messageDelay, platform::DispatchQueue::main())
                                      .sink([weak](const std::vector<fs::path>& contents) {
                                          if (auto bridge = weak.lock())
                                              bridge->checkInBox(contents);
                                      });
}

boost::json::object SimulatorBridge::diagnosticDescription() const
{
    return {{"bridgeDirectory", percentEncodedPath(bridgeDirectory_)}, {"inBox", percentEncodedPath(inBox_)},
        {"outBox", percentEncodedPath(outBox_)}, {"packages", percentEncodedPath(packages_)},
        {"messageData", percentEncodedPath(messageData_)}};
}

void SimulatorBridge::checkInBox(const std::vector<fs::path>& contents)
{
    platform::ui::requireMainThread("SimulatorBridge");
    if (contents.empty())
        return;
    const auto id = identifier_.uuidString();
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
        read->folder = openOwnFolder(inBox_, error);
        if (read->folder)
            read->entries.assign(fresh.begin(), fresh.end());
    }
    if (read->entries.empty()) {
        deliverBatch({});
        return;
    }
    readBatch(std::move(read));
}

void SimulatorBridge::readBatch(std::shared_ptr<InBoxRead> read)
{
    const std::weak_ptr<SimulatorBridge> weak = weak_from_this();
    readQueue_.async([weak, read = std::move(read), inBox = inBox_, limit = maximumMessageSize_,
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

void SimulatorBridge::deliverBatch(const std::vector<BridgeMessage>& messages)
{
    Log::info([&] {
        return "Bridge " + identifier_.uuidString() + " has new messages to process: "
            + bracketed(messages, [](const BridgeMessage& message) { return message.description(); });
    });
    for (const auto& message : messages)
        deliver(message);
}

SimulatorBridge::Reading SimulatorBridge::readMessage(int folder, const fs::path& inBox, const fs::path& entry,
    std::size_t maximumSize, std::size_t batchSize, const RemoveFile& remove, std::size_t& held,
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
    auto message = BridgeMessage::fromFileContents(bytes);
    if (!message)
        return Reading::skipped;
    held += filled;
    messages.push_back(std::move(*message));
    if (const auto error = remove(folder, name))
        reportError("Error deleting a read message. error: " + error.message());
    return Reading::read;
}

void SimulatorBridge::deliver(const BridgeMessage& message)
{
    Log::info([&] {
        return "Bridge " + identifier_.uuidString()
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
        std::string(messageReceived), platform::AnyObject::value(BridgeMessageNotification{message, identifier_}));
}

void SimulatorBridge::send(BridgeMessage message, ResponseHandler response)
{
    queue_.async([bridge = shared_from_this(), message = std::move(message), response = std::move(response)] {
        Log::info([&] {
            return "Bridge " + bridge->identifier_.uuidString() + " sending message: " + message.description()
                + " pendingResponses: " + pendingList();
        });
        if (response)
            registerResponse(message.messageIdentifier, response);
        bridge->write(message);
    });
}

void SimulatorBridge::write(const BridgeMessage& message)
{
    const auto name = message.messageIdentifier.uuidString() + ".json";
    // Empty on success, else the error's description.
    const auto attempt = [&](bool atomically) -> std::string {
        const auto contents = encodeJSON(message);
        if (contents.isFailure())
            return contents.error().description();
        std::string error;
        const auto folder = openOwnFolder(outBox_, error);
        if (!folder)
            return error;
        if (atomically) {
            const auto written = platform::writeFileAtomically(folder.get(), name, contents.value());
            return written ? written.message() : std::string();
        }
        const auto file = platform::FileDescriptor::openAt(
            folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (!file)
            return errorText(errno);
        if (const int written = file.writeAll(contents.value()))
            return errorText(written);
        return {};
    };
    const auto prefix = "Bridge " + identifier_.uuidString();
    const auto first = attempt(true);
    if (first.empty())
        return;
    reportError(prefix + " error sending message, trying again: " + message.description() + " error: " + first);
    const auto second = attempt(true);
    if (second.empty())
        return;
    reportError(prefix + " Error sending message, second attempt failed, attempt again with no atomic option: "
        + message.description() + " error: " + second);
    const auto third = attempt(false);
    if (third.empty())
        return;
    reportError(
        prefix + " Error sending message, third attempt failed.: " + message.description() + " error: " + third);
}

std::vector<foundation::UUID> SimulatorBridge::pendingResponses()
{
    auto& table = pendingTable();
    std::lock_guard lock(table.mutex);
    std::vector<foundation::UUID> identifiers;
    for (const auto& [identifier, handler] : table.handlers)
        identifiers.push_back(identifier);
    return identifiers;
}

} // namespace vitrane::core
