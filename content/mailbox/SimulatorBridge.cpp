#include "content/mailbox/SimulatorBridge.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>

#include "content/files/JSONCoding.h"
#include "content/mailbox/MailboxFolders.h"
#include "foundation/logging/Log.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace fs = std::filesystem;
using foundation::logging::Log;

namespace {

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

SimulatorBridge::~SimulatorBridge() = default;

SimulatorBridge::PendingResponses& SimulatorBridge::pendingTable()
{
    static PendingResponses table;
    return table;
}

std::string SimulatorBridge::pendingList()
{
    return bracketed(pendingResponses(), [](const foundation::UUID& id) { return id.uuidString(); });
}

void SimulatorBridge::reportError(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, std::move(message));
}

boost::json::object SimulatorBridge::diagnosticDescription() const
{
    return {{"bridgeDirectory", percentEncodedPath(bridgeDirectory_)}, {"inBox", percentEncodedPath(inBox_)},
        {"outBox", percentEncodedPath(outBox_)}, {"packages", percentEncodedPath(packages_)},
        {"messageData", percentEncodedPath(messageData_)}};
}

void SimulatorBridge::send(BridgeMessage message, ResponseHandler response)
{
    queue_.async([bridge = shared_from_this(), message = std::move(message), response = std::move(response)] {
        Log::info([&] {
            return "Bridge " + bridge->identifier_.uuidString() + " sending message: " + message.description()
                + " pendingResponses: " + pendingList();
        });
        if (response) {
            auto& table = pendingTable();
            std::lock_guard lock(table.mutex);
            table.handlers.insert_or_assign(message.messageIdentifier, response);
        }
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
