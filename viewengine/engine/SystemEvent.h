#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "viewengine/engine/Logger.h"

namespace vitrane::ui {

// Operational status texts that operators must see.
enum class SystemEventType { error, info };

// "SystemError" or "SystemInfo".
std::string_view typeName(SystemEventType type);
// The log type a system event gets when it falls back to the log sink.
LogType logType(SystemEventType type);

struct SystemEvent {
    SystemEventType eventType = SystemEventType::info;
    std::string eventName = "SystemEvent";
    std::string message;

    SystemEvent() = default;
    SystemEvent(SystemEventType type, std::string message);

    // One entry: "Error" or "Info" to the message.
    std::map<std::string, std::string> logDictionary() const;

    bool operator==(const SystemEvent&) const = default;
};

// The host's recorder of system events, held weakly by the manager.
class SystemEventLogger {
public:
    virtual ~SystemEventLogger();
    virtual void log(const SystemEvent& event) = 0;
};

// The channel for system events: to the logger when one is alive, else to the log sink. Its
// logger and the shared instance may be replaced from any thread while others send.
class SystemEventManager {
public:
    SystemEventManager();
    ~SystemEventManager();
    SystemEventManager(const SystemEventManager&) = delete;
    SystemEventManager& operator=(const SystemEventManager&) = delete;

    // Made on first use without a logger; never null (a null replacement is ignored).
    static std::shared_ptr<SystemEventManager> shared();
    static void setShared(std::shared_ptr<SystemEventManager> manager);

    // Null once the logger has gone.
    std::shared_ptr<SystemEventLogger> logger() const;
    // Not kept alive by the manager.
    void setLogger(const std::shared_ptr<SystemEventLogger>& logger);

    // Hands the event to the shared instance's logger; without one, to the log sink as info or
    // error under "send(type:message:)"; without either, drops it.
    void send(SystemEventType type, std::string message);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vitrane::ui
