#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "content/mailbox/BridgeMessage.h"
#include "foundation/diagnostics/DiagnosticDescription.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/reactive/Cancellable.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

class FolderContentsPublisher;

// The file mailbox between the content builder and the player. Each side writes every message it
// sends as "<UPPER-UUID>.json" into the other's inbox and watches its own; a received message is a
// reply to a waiting send of the process or is announced as "SimulatorBridge.messageReceived" on
// the default notification centre (object: a BridgeMessageNotification). The inbox's checks, the
// list of new messages, reply handlers and announcements run on the main thread; reading and
// deleting the files on a queue of the bridge, in batches of about 64 MiB so that large messages
// are never all held at once; sends on the bridge's queue.
//
// The inbox is outside input: the bridge's folders are the owner's only (0700), a folder owned by
// another user or reached through a link is refused, and only regular files up to
// maximumMessageSize() are read (links are not followed).
class SimulatorBridge : public std::enable_shared_from_this<SimulatorBridge>,
                        public foundation::diagnostics::DiagnosticDescription {
public:
    // Which side the bridge runs in, and so which folder it reads.
    enum class HostApp { vitraneBuilder, scovel };
    using ResponseHandler = std::function<void(const BridgeMessage&)>;
    // Removes one read file from the open inbox; tests replace it to make deleting fail.
    using RemoveFile = std::function<std::error_code(int folder, const std::string& name)>;

    static constexpr std::string_view messageReceived = "SimulatorBridge.messageReceived";
    static constexpr std::string_view messagesForQVB = "messagesForQVB";
    static constexpr std::string_view messagesForScovel = "messagesForScovel";
    // Far above any message the builder sends (content trees and payloads of a few MiB).
    static constexpr std::size_t defaultMaximumMessageSize = 64 * 1024 * 1024;

    // Makes the four folders (inbox, outbox, "packages", "messageData"; the first failure is
    // reported and construction goes on), watches the inbox and checks it `messageDelay` seconds
    // (on the main queue, platform clock) after the last change of its listing, beginning with the
    // listing found now. Sends run on the given queue, else on a new serial queue "Simulator Bridge
    // Operations".
    static std::shared_ptr<SimulatorBridge> make(std::filesystem::path bridgeDirectory, HostApp host,
        double messageDelay, std::optional<platform::DispatchQueue> queue = std::nullopt);
    ~SimulatorBridge();
    SimulatorBridge(const SimulatorBridge&) = delete;
    SimulatorBridge& operator=(const SimulatorBridge&) = delete;

    const std::filesystem::path& bridgeDirectory() const { return bridgeDirectory_; }
    const std::filesystem::path& inBox() const { return inBox_; }
    const std::filesystem::path& outBox() const { return outBox_; }
    const std::filesystem::path& packages() const { return packages_; }
    const std::filesystem::path& messageData() const { return messageData_; }
    const foundation::UUID& identifier() const { return identifier_; }
    const platform::DispatchQueue& queue() const { return queue_; }
    // The inbox watcher; null when the inbox was refused.
    const std::shared_ptr<FolderContentsPublisher>& folderPublisher() const { return folderPublisher_; }
    // Every inbox entry a check has taken (main thread).
    const std::set<std::filesystem::path>& receivedMessages() const { return receivedMessages_; }

    // Larger files are skipped like invalid ones (main thread).
    std::size_t maximumMessageSize() const { return maximumMessageSize_; }
    void setMaximumMessageSize(std::size_t bytes) { maximumMessageSize_ = bytes; }
    // About this many bytes of messages are read before the main thread delivers them; a batch
    // always takes at least one message (main thread).
    static constexpr std::size_t defaultBatchSize = 64 * 1024 * 1024;
    std::size_t batchSize() const { return batchSize_; }
    void setBatchSize(std::size_t bytes) { batchSize_ = bytes; }
    void setRemoveFile(RemoveFile remove) { removeFile_ = std::move(remove); }

    // "bridgeDirectory", "inBox", "outBox", "packages", "messageData": each folder's path,
    // percent-encoded. Collected as the protocol's default does.
    boost::json::object diagnosticDescription() const override;

    // Reads the entries of the listing not taken before (each is taken once, whatever becomes of
    // it), deletes what it read and delivers it: a batch at a time, each logged as one list, then
    // delivered on the main thread. Main thread.
    void checkInBox(const std::vector<std::filesystem::path>& contents);
    // Writes the message into the outbox later, on the queue: atomically, once more, then in
    // place; each failure reported. A handler is registered before the first write and runs when
    // a bridge of the process reads the reply.
    void send(BridgeMessage message, ResponseHandler response = {});

    // The identifiers of the process's sends that wait for a reply, ascending.
    static std::vector<foundation::UUID> pendingResponses();

private:
    struct Private { };

public:
    SimulatorBridge(
        Private, std::filesystem::path bridgeDirectory, HostApp host, std::optional<platform::DispatchQueue> queue);

private:
    // One check's fresh entries of the open inbox, read in batches off the main thread.
    struct InBoxRead {
        platform::FileDescriptor folder;
        std::vector<std::filesystem::path> entries;
        std::size_t next = 0; // the first entry not yet read (reading queue, then main thread)
    };
    enum class Reading { read, skipped, deferred };

    void createFolders();
    void startWatching(double messageDelay);
    // Reads the next batch on the reading queue; the main thread then logs and delivers it, and
    // asks for the next.
    void readBatch(std::shared_ptr<InBoxRead> read);
    void deliverBatch(const std::vector<BridgeMessage>& messages);
    static Reading readMessage(int folder, const std::filesystem::path& inBox, const std::filesystem::path& entry,
        std::size_t maximumSize, std::size_t batchSize, const RemoveFile& remove, std::size_t& held,
        std::vector<BridgeMessage>& messages);
    void deliver(const BridgeMessage& message);
    void write(const BridgeMessage& message);

    const std::filesystem::path bridgeDirectory_;
    const std::filesystem::path inBox_;
    const std::filesystem::path outBox_;
    const std::filesystem::path packages_;
    const std::filesystem::path messageData_;
    const foundation::UUID identifier_ = foundation::UUID::random();
    std::shared_ptr<FolderContentsPublisher> folderPublisher_;
    platform::AnyCancellable folderPublisherCancellable_;
    const platform::DispatchQueue queue_;
    const platform::DispatchQueue readQueue_;
    std::set<std::filesystem::path> receivedMessages_;
    std::size_t maximumMessageSize_ = defaultMaximumMessageSize;
    std::size_t batchSize_ = defaultBatchSize;
    RemoveFile removeFile_;
    bool inBoxRefused_ = false;
};

} // namespace vitrane::core
