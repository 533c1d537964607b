#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "content/mailbox/SimulatorBridge.h"
#include "platform/reactive/Cancellable.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

class FolderContentsPublisher;

// The builder mailbox opened: its folders made and its inbox watched and read. A received message
// is a reply to a waiting send of the process or is announced as "SimulatorBridge.messageReceived"
// on the default notification centre (object: a BridgeMessageNotification). The inbox's checks,
// the list of new messages, reply handlers and announcements run on the main thread; reading and
// deleting the files on a queue of the bridge, in batches of about 64 MiB so that large messages
// are never all held at once. Only the content builder opens a mailbox; the player sends through
// one it is given.
//
// The inbox is outside input: a folder owned by another user or reached through a link is
// refused, and only regular files up to maximumMessageSize() are read (links are not followed).
class SimulatorBridgeInbox : public SimulatorBridge {
public:
    // Removes one read file from the open inbox; tests replace it to make deleting fail.
    using RemoveFile = std::function<std::error_code(int folder, const std::string& name)>;

    // Far above any message the builder sends (content trees and payloads of a few MiB).
    static constexpr std::size_t defaultMaximumMessageSize = 64 * 1024 * 1024;
    // About this many bytes of messages are read before the main thread delivers them.
    static constexpr std::size_t defaultBatchSize = 64 * 1024 * 1024;

    // Makes the four folders (inbox, outbox, "packages", "messageData"; the first failure is
    // reported and construction goes on), watches the inbox and checks it `messageDelay` seconds
    // (on the main queue, platform clock) after the last change of its listing, beginning with the
    // listing found now. Sends run on the given queue, else on a new serial queue "Simulator Bridge
    // Operations".
    static std::shared_ptr<SimulatorBridgeInbox> make(std::filesystem::path bridgeDirectory, HostApp host,
        double messageDelay, std::optional<platform::DispatchQueue> queue = std::nullopt);
    ~SimulatorBridgeInbox() override;

    // The inbox watcher; null when the inbox was refused.
    const std::shared_ptr<FolderContentsPublisher>& folderPublisher() const { return folderPublisher_; }
    // Every inbox entry a check has taken (main thread).
    const std::set<std::filesystem::path>& receivedMessages() const { return receivedMessages_; }

    // Larger files are skipped like invalid ones (main thread).
    std::size_t maximumMessageSize() const { return maximumMessageSize_; }
    void setMaximumMessageSize(std::size_t bytes) { maximumMessageSize_ = bytes; }
    // A batch always takes at least one message (main thread).
    std::size_t batchSize() const { return batchSize_; }
    void setBatchSize(std::size_t bytes) { batchSize_ = bytes; }
    void setRemoveFile(RemoveFile remove) { removeFile_ = std::move(remove); }

    // Reads the entries of the listing not taken before (each is taken once, whatever becomes of
    // it), deletes what it read and delivers it: a batch at a time, each logged as one list, then
    // delivered on the main thread. Main thread.
    void checkInBox(const std::vector<std::filesystem::path>& contents);

private:
    struct Private { };

public:
    SimulatorBridgeInbox(Private, std::filesystem::path bridgeDirectory, HostApp host, platform::DispatchQueue queue);

private:
    // One check's fresh entries of the open inbox, read in batches off the main thread.
    struct InBoxRead {
        platform::FileDescriptor folder;
        std::vector<std::filesystem::path> entries;
        std::size_t next = 0; // the first entry not yet read (reading queue, then main thread)
    };
    enum class Reading { read, skipped, deferred };

    std::weak_ptr<SimulatorBridgeInbox> weakInbox();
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
    // The handler a send registered for a reply to the message; it leaves the table, so that a
    // reply runs it once. Empty when none waits.
    static ResponseHandler takeResponse(const foundation::UUID& identifier);

    std::shared_ptr<FolderContentsPublisher> folderPublisher_;
    platform::AnyCancellable folderPublisherCancellable_;
    const platform::DispatchQueue readQueue_;
    std::set<std::filesystem::path> receivedMessages_;
    std::size_t maximumMessageSize_ = defaultMaximumMessageSize;
    std::size_t batchSize_ = defaultBatchSize;
    RemoveFile removeFile_;
    bool inBoxRefused_ = false;
};

} // namespace vitrane::core
