#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "content/mailbox/BridgeMessage.h"
#include "foundation/diagnostics/DiagnosticDescription.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

// The file mailbox between the content builder and the player, as the player sends through it.
// Each side writes every message it sends as "<UPPER-UUID>.json" into the other's inbox; a reply
// runs the handler its send registered. Sends run on the bridge's queue. The side that opens the
// mailbox, makes its folders and reads and watches its inbox is the builder's
// (content/builder/SimulatorBridgeInbox.h); the player holds a bridge only to send.
//
// The folders are the owner's only (0700): the outbox is written only when it is this user's
// folder and not a link.
class SimulatorBridge : public std::enable_shared_from_this<SimulatorBridge>,
                        public foundation::diagnostics::DiagnosticDescription {
public:
    // Which side the bridge runs in, and so which folder it reads.
    enum class HostApp { vitraneBuilder, scovel };
    using ResponseHandler = std::function<void(const BridgeMessage&)>;

    static constexpr std::string_view messageReceived = "SimulatorBridge.messageReceived";
    static constexpr std::string_view messagesForQVB = "messagesForQVB";
    static constexpr std::string_view messagesForScovel = "messagesForScovel";

    ~SimulatorBridge() override;
    SimulatorBridge(const SimulatorBridge&) = delete;
    SimulatorBridge& operator=(const SimulatorBridge&) = delete;

    const std::filesystem::path& bridgeDirectory() const { return bridgeDirectory_; }
    const std::filesystem::path& inBox() const { return inBox_; }
    const std::filesystem::path& outBox() const { return outBox_; }
    const std::filesystem::path& packages() const { return packages_; }
    const std::filesystem::path& messageData() const { return messageData_; }
    const foundation::UUID& identifier() const { return identifier_; }
    const platform::DispatchQueue& queue() const { return queue_; }

    // "bridgeDirectory", "inBox", "outBox", "packages", "messageData": each folder's path,
    // percent-encoded. Collected as the protocol's default does.
    boost::json::object diagnosticDescription() const override;

    // Writes the message into the outbox later, on the queue: atomically, once more, then in
    // place; each failure reported. A handler is registered before the first write and runs when
    // a bridge of the process reads the reply.
    void send(BridgeMessage message, ResponseHandler response = {});

    // The identifiers of the process's sends that wait for a reply, ascending.
    static std::vector<foundation::UUID> pendingResponses();

protected:
    // The folders under the bridge directory, named for the host; nothing is made on disk.
    SimulatorBridge(std::filesystem::path bridgeDirectory, HostApp host, platform::DispatchQueue queue)
        : bridgeDirectory_(std::move(bridgeDirectory))
        , inBox_(bridgeDirectory_ / (host == HostApp::scovel ? messagesForScovel : messagesForQVB))
        , outBox_(bridgeDirectory_ / (host == HostApp::scovel ? messagesForQVB : messagesForScovel))
        , packages_(bridgeDirectory_ / "packages")
        , messageData_(bridgeDirectory_ / "messageData")
        , queue_(std::move(queue))
    {
    }

    // The handlers of the process's sends that wait for a reply, by the message's identifier; the
    // reading side takes a handler out when the reply comes. Written on the sending queues and
    // read on the main thread.
    struct PendingResponses {
        std::mutex mutex;
        std::map<foundation::UUID, ResponseHandler> handlers;
    };
    static PendingResponses& pendingTable();
    // The waiting sends' identifiers as the logs write them: "[<UUID>, ...]".
    static std::string pendingList();
    // Announces a failure as a system error event.
    static void reportError(std::string message);

    // "[<item>, <item>]" with each item described.
    template <typename Range, typename Describe> static std::string bracketed(const Range& items, Describe describe)
    {
        std::string text = "[";
        for (const auto& item : items) {
            if (text.size() > 1)
                text += ", ";
            text += describe(item);
        }
        return text + "]";
    }

private:
    void write(const BridgeMessage& message);

    const std::filesystem::path bridgeDirectory_;
    const std::filesystem::path inBox_;
    const std::filesystem::path outBox_;
    const std::filesystem::path packages_;
    const std::filesystem::path messageData_;
    const foundation::UUID identifier_ = foundation::UUID::random();
    const platform::DispatchQueue queue_;
};

} // namespace vitrane::core
