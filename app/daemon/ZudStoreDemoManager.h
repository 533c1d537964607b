#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/core/Result.h"

namespace platform {
class DispatchSourceTimer;
}

namespace vitrane::app {

class DaemonTransport;

// The service that manages the computer.
enum class ZudManagementType { none, quib, sarvo };
// "none", "quib", "sarvo".
std::string_view rawValue(ZudManagementType type);

// Why preserving the application's data failed; the values are the codes.
enum class ZudStoreDemoManagerError {
    // No daemon connection, or the daemon left the bus.
    connectionInvalid = 0,
    // The computer is not managed by the store-demo daemon.
    notManagedWithSarvo = 1,
    // The daemon refused, or its reply was not a dictionary.
    unknownError = 2,
};
int code(ZudStoreDemoManagerError error);
std::string description(ZudStoreDemoManagerError error);

// The client of the two device-management services: which one manages the computer (found once,
// when made), whether it is locked and managed, the update window with the store-demo daemon and
// its heartbeat, and the hand-off of the persistent-data folder. Lines go to the system log
// under the category "ZudStoreDemoManager". Queries and preservation wait for the service's
// reply; reply handlers of update requests run on the transport's thread; heartbeat timers run
// on the main queue (platform::Clock).
class ZudStoreDemoManager : public std::enable_shared_from_this<ZudStoreDemoManager> {
public:
    using Done = std::monostate;
    static constexpr std::string_view logCategory = "ZudStoreDemoManager";
    static constexpr std::string_view persistentDataFolderName = "PLNPersistentData";
    static constexpr std::chrono::seconds heartbeatInterval{60};

    struct Services {
        // Either may be missing (the service cannot be reached at all).
        std::shared_ptr<DaemonTransport> sarvo;
        std::shared_ptr<DaemonTransport> quib;
        // Where the persistent-data folder lies.
        std::filesystem::path documentsFolder;
    };

    // Makes the manager and finds out which service manages the computer.
    static std::shared_ptr<ZudStoreDemoManager> make(Services services);
    // The process's manager: both services on the system bus, the user's documents folder. Made,
    // and detection run, on first use.
    static std::shared_ptr<ZudStoreDemoManager> shared();
    // Replaces the process's manager (tests, or a program on another bus); returns the one it
    // replaced. Null makes the next shared() make the default one again.
    static std::shared_ptr<ZudStoreDemoManager> setShared(std::shared_ptr<ZudStoreDemoManager> manager);

    // Cancels the daemon connection.
    ~ZudStoreDemoManager();
    ZudStoreDemoManager(const ZudStoreDemoManager&) = delete;
    ZudStoreDemoManager& operator=(const ZudStoreDemoManager&) = delete;

    ZudManagementType type() const { return type_; }
    // Both may wait for the service.
    bool isLocked();
    bool isManaged();
    // The documents folder's "PLNPersistentData", as a plain path whatever the management type.
    std::string persistentStorageAppDataFolderPath() const;
    // Waits for the daemon.
    foundation::Result<Done, ZudStoreDemoManagerError> preserveAppDataToPersistentStorage();

    // Asks the daemon to open an update window. Without the daemon the handler hears false at
    // once, on the caller's thread; a request while a window is requested, or after the daemon
    // left, is dropped and never answered; otherwise the handler hears whether the daemon
    // granted it, on the transport's thread.
    void sendUpdateRequest(std::function<void(bool granted)> handler);
    void sendUpdateCompleteRequest();
    // Heartbeat while the window is requested: one at once, then every 60 seconds; the first tick
    // after the window closes stops it. On the main queue.
    void startSendingHeartbeat();
    // Watches: every 60 seconds, a heartbeat when unlocked and requested; stops when unlocked and
    // closed. Nothing while the heartbeat runs. On the main queue.
    void validateHeartbeat();
    // Timer actions.
    void sendSarvoHeartbeatIfUnlocked();
    void sendSarvoHeartbeat();

    // "<QVZudStoreDemoManager: type=...>".
    std::string description() const;

    // The state of the update window and the heartbeat.
    bool sarvoUpdateCompleted() const;
    int sarvoUpdateRequestCounter() const;
    int sarvoHeartbeatCounter() const;
    bool hasHeartbeatTimer() const;

private:
    struct Private { };

public:
    ZudStoreDemoManager(Private, Services services);

private:
    void detectManagementType();
    bool queryDeviceInfo(const std::string& key, std::string_view invalidConnectionMessage);
    bool isSarvoLocked();
    bool isSarvoManaged();
    bool isQuibLocked();
    foundation::Result<Done, ZudStoreDemoManagerError> sarvoPreserveAppDataToPersistentStorage();
    void sendSarvoUpdateRequest(std::function<void(bool granted)> handler);
    void scheduleHeartbeatTimer(bool watching);
    void stopHeartbeatTimer();
    void handleSarvoEvent();
    void handleQuibInvalidated();

    std::shared_ptr<DaemonTransport> sarvoConnection() const;
    std::shared_ptr<DaemonTransport> quibConnection() const;
    void clearSarvoConnection();
    void clearQuibConnection();

    const std::filesystem::path documentsFolder_;
    ZudManagementType type_ = ZudManagementType::none;

    mutable std::mutex mutex_; // over the fields below
    std::shared_ptr<DaemonTransport> quibXPCConnection_;
    std::shared_ptr<DaemonTransport> sarvoXPCConnection_;
    // Cleared connections, kept until the manager goes: one may be clearing itself from its own thread.
    std::vector<std::shared_ptr<DaemonTransport>> clearedConnections_;
    bool sarvoUpdateCompleted_ = true;
    int sarvoUpdateRequestCounter_ = 0;

    // Main queue only.
    int sarvoHeartbeatCounter_ = 0;
    std::unique_ptr<platform::DispatchSourceTimer> sarvoHeartbeatTimer_;
};

} // namespace vitrane::app
