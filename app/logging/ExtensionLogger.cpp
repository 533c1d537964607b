#include "app/logging/ExtensionLogger.h"

#include <cmath>
#include <ctime>
#include <exception>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <tamselkit/TMKDevice.h>

#include "app/logging/AppSystemEvent.h"
#include "app/ports/LifecycleContext.h"
#include "app/server/DeviceFacts.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "app/session/UserEventsSession.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/support/UTF8.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

using foundation::logging::CallSite;
using foundation::logging::Level;
using foundation::logging::LogName;

namespace {

// The deepest line a JSON reader with the usual limit still accepts.
constexpr std::size_t maxLineDepth = 32;

const char* const excludedAttributeKeys[] = {"latitude", "longitude", "wifiSSID", "zudAddress", "ipAddress"};

bool isExcluded(std::string_view key)
{
    for (const auto* excluded : excludedAttributeKeys) {
        if (key == excluded)
            return true;
    }
    return false;
}

Level levelOfSeverity(std::int64_t severity)
{
    switch (severity) {
    case 1:
        return Level::trace;
    case 2:
        return Level::debug;
    case 3:
        return Level::info;
    case 4:
        return Level::warning;
    case 5:
        return Level::error;
    default:
        return Level::verbose;
    }
}

const char* wrapperKeyOfType(std::int64_t type)
{
    switch (type) {
    case 0:
        return "UserEvent";
    case 1:
        return "SystemEvent";
    case 2:
        return "HealthEvent";
    case 3:
        return "TirrowEvent";
    default:
        return nullptr;
    }
}

std::string repaired(std::string_view text)
{
    return platform::isValidUTF8(text) ? std::string(text) : repairedUTF8(text);
}

// Repairs every text in place; false (with the reason) for what JSON cannot hold. Stops at the
// depth limit, so a hostile tree cannot exhaust the stack here.
bool makeWritable(boost::json::value& value, std::size_t depth, std::string& failure)
{
    if (depth > maxLineDepth) {
        failure = "nesting deeper than " + std::to_string(maxLineDepth) + " levels";
        return false;
    }
    switch (value.kind()) {
    case boost::json::kind::double_:
        if (!std::isfinite(value.get_double())) {
            failure = "a number that is not finite";
            return false;
        }
        return true;
    case boost::json::kind::string: {
        auto& text = value.get_string();
        if (!platform::isValidUTF8(text))
            text = repairedUTF8(text);
        return true;
    }
    case boost::json::kind::array:
        for (auto& element : value.get_array()) {
            if (!makeWritable(element, depth + 1, failure))
                return false;
        }
        return true;
    case boost::json::kind::object: {
        auto& object = value.get_object();
        bool keysValid = true;
        for (const auto& member : object)
            keysValid = keysValid && platform::isValidUTF8(member.key());
        if (!keysValid) {
            // Repaired separately, two keys could become one: the later keeps its value.
            boost::json::object repairedObject(object.storage());
            for (auto& member : object)
                repairedObject.insert_or_assign(repaired(member.key()), std::move(member.value()));
            object = std::move(repairedObject);
        }
        for (auto& member : object) {
            if (!makeWritable(member.value(), depth + 1, failure))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

boost::json::object attributeObject(const tamselkit::Attributes& attributes)
{
    boost::json::object object;
    for (const auto& [key, value] : attributes)
        std::visit([&, &key = key](const auto& held) { object.insert_or_assign(key, held); }, value);
    return object;
}

} // namespace

ExtensionLoggerSnapshot loggerSnapshot(const SystemInformation& information)
{
    ExtensionLoggerSnapshot snapshot;
    const auto lifecycle = information.lifecycle();
    if (lifecycle && lifecycle->session() && lifecycle->session()->userEventsSession)
        snapshot.sessionID = lifecycle->session()->userEventsSession->id;
    snapshot.storeNumber = information.storeNumber();
    return snapshot;
}

ExtensionLoggerSnapshot applicationLoggerSnapshot()
{
    return loggerSnapshot(*SystemInformation::shared());
}

std::shared_ptr<ExtensionLogger> ExtensionLogger::make(Settings settings)
{
    auto logger = std::make_shared<ExtensionLogger>(Private(), std::move(settings));
    logger->refreshSnapshot();
    return logger;
}

ExtensionLogger::ExtensionLogger(Private, Settings settings)
    : settings_(std::move(settings))
{
    logManager_ = settings_.logManager ? settings_.logManager : foundation::logging::LogManager::shared();
    settings_.logManager.reset();
    if (!settings_.snapshot)
        settings_.snapshot = applicationLoggerSnapshot;
    if (!settings_.device) {
        settings_.device = [] {
            return DeviceFacts{
                recordedSerialNumber(), tamselkit::TMKDevice::productName(), tamselkit::TMKDevice::productType()};
        };
    }
}

unsigned ExtensionLogger::capabilities() const
{
    return logsMessages | logsEvents | logsErrors;
}

void ExtensionLogger::logWithSeverity(std::int64_t severity, const std::string& message, const std::string& function,
    const std::string& filePath, std::int64_t fileLine)
{
    const auto logManager = logManager_.lock();
    if (!logManager)
        return;
    if (const auto root = logManager->logger(LogName::root()))
        root->log(levelOfSeverity(severity), false, std::string(message), CallSite(filePath, function, fileLine));
}

void ExtensionLogger::logEventWithType(
    std::int64_t type, const std::string& name, const std::optional<tamselkit::Attributes>& attributes)
{
    if (!attributes) {
        event(type, name, nullptr);
        return;
    }
    const auto object = attributeObject(*attributes);
    event(type, name, &object);
}

void ExtensionLogger::logErrorWithCode(std::int64_t code, const std::optional<tamselkit::Attributes>& errorData)
{
    boost::json::object attributes;
    attributes["errorCode"] = code;
    if (errorData)
        attributes["error"] = attributeObject(*errorData);
    event(1, "systemError", &attributes);
}

void ExtensionLogger::event(std::int64_t type, const std::string& name, const boost::json::object* attributes)
{
    try {
        const char* wrapperKey = wrapperKeyOfType(type);
        if (!wrapperKey)
            return;
        const auto device = settings_.device();
        if (device.serialNumber.empty())
            return;
        const auto logManager = logManager_.lock();
        const auto events = logManager ? logManager->logger(LogName(".events")) : nullptr;
        if (!events)
            return;
        refreshSnapshot();
        const auto current = snapshot();

        boost::json::object inner;
        inner["eventName"] = name;
        inner["isSimulator"] = false;
        if (attributes) {
            boost::json::object passed;
            for (const auto& member : *attributes) {
                if (!isExcluded(member.key()))
                    passed.insert_or_assign(member.key(), member.value());
            }
            inner["eventAttributes"] = std::move(passed);
        }
        inner["sessionID"] = current.sessionID;
        inner["storeNumber"] = current.storeNumber.value_or("DEFAULT_STORE");
        inner["timestamp"] = timestamp();
        inner["serialNumber"] = device.serialNumber;
        if (!device.productName.empty())
            inner["productName"] = device.productName;
        if (!device.productType.empty())
            inner["productType"] = device.productType;

        std::string failure;
        auto line = eventLine(wrapperKey, std::move(inner), &failure);
        if (!line) {
            foundation::logging::Log::error("TamselKitLogger event error: " + failure);
            return;
        }
        events->log(Level::info, true, std::move(*line), CallSite(__FILE__, "event(type:name:attributes:)", __LINE__));
    } catch (const std::exception& error) {
        // Nothing leaves the sink: TamselKit's callers do not expect to fail.
        foundation::logging::Log::error(std::string("TamselKitLogger event error: ") + error.what());
    }
}

std::optional<std::string> ExtensionLogger::eventLine(
    const std::string& wrapperKey, boost::json::object inner, std::string* failure)
{
    boost::json::value wrapper = boost::json::object{{wrapperKey, std::move(inner)}};
    std::string reason;
    if (!makeWritable(wrapper, 1, reason)) {
        if (failure)
            *failure = reason;
        return std::nullopt;
    }
    return boost::json::serialize(wrapper);
}

void ExtensionLogger::refreshSnapshot()
{
    if (platform::DispatchQueue::isMainThread()) {
        refreshNow();
        return;
    }
    // One refresh waiting at a time, however many threads report.
    if (refreshPending_.exchange(true))
        return;
    platform::DispatchQueue::main().async(platform::weakTask(weak_from_this(), [](ExtensionLogger& self) {
        self.refreshPending_ = false;
        self.refreshNow();
    }));
}

void ExtensionLogger::refreshNow()
{
    auto current = settings_.snapshot();
    const std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(current);
}

ExtensionLoggerSnapshot ExtensionLogger::snapshot() const
{
    const std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

std::string ExtensionLogger::timestamp()
{
    const auto seconds = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(platform::Clock::current().now()));
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts))
        return "1970-01-01T00:00:00Z";
    char text[32];
    const auto length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, length);
}

} // namespace vitrane::app
