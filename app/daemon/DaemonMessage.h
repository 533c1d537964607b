#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

typedef struct _GVariant GVariant;

namespace vitrane::app {

// One value of a message to or from a device-management service. Values of other kinds in a
// reply are left out when it is read.
using DaemonValue = std::variant<bool, std::int64_t, double, std::string>;

// A message to or from a device-management service: a dictionary sent over the bus as a{sv}.
class DaemonMessage {
public:
    using Entries = std::map<std::string, DaemonValue>;

    DaemonMessage() = default;
    DaemonMessage(Entries entries)
        : entries_(std::move(entries))
    {
    }

    const Entries& entries() const { return entries_; }
    void set(const std::string& key, DaemonValue value) { entries_[key] = std::move(value); }

    // The value under the key when it is of that kind: false and nothing otherwise, as a
    // dictionary read of the wrong kind gives.
    bool boolean(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;

    // A floating a{sv} value.
    GVariant* toVariant() const;
    // Any a{sv} value (not taken over); nothing for a value of another type.
    static std::optional<DaemonMessage> fromVariant(GVariant* dictionary);

    bool operator==(const DaemonMessage&) const = default;

private:
    Entries entries_;
};

// What came back for a request.
struct DaemonReply {
    enum class Kind {
        // The service answered with a dictionary.
        dictionary,
        // The service is not on the bus, or has left it.
        connectionInvalid,
        // The call failed otherwise (the service refused it, timed out, ...).
        error,
        // The service answered with something that is not one dictionary.
        other,
    };

    Kind kind = Kind::error;
    DaemonMessage message;
    // The failure's text for connectionInvalid and error.
    std::string errorText;

    static DaemonReply dictionary(DaemonMessage message) { return {Kind::dictionary, std::move(message), {}}; }
    static DaemonReply connectionInvalid(std::string text = {})
    {
        return {Kind::connectionInvalid, {}, std::move(text)};
    }
    static DaemonReply error(std::string text) { return {Kind::error, {}, std::move(text)}; }
    static DaemonReply other() { return {Kind::other, {}, {}}; }

    bool isDictionary() const { return kind == Kind::dictionary; }
    // The reply's type as the logs name it: "dictionary", "connection invalid", "error", "other".
    std::string typeName() const;
};

} // namespace vitrane::app
