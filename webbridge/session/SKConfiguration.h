#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/utilities/UUID.h"

namespace vitrane::webbridge {

// Where the web session is in its life: started sessions are initialized until a page reports
// that its bridge is ready (active); stopping makes it inactive again.
enum class SKSessionStatus : int { inactive = 0, initialized = 1, active = 2 };

// The case name, as log lines print a status.
std::string_view toString(SKSessionStatus status);

// What a started session serves and how pages reach it.
struct SKConfiguration {
    // Absolute URL text of the package folder; a web view's base URL is this, "/" and its root directory.
    std::string baseResourcePath;
    // Searched first for "index.html" below a base URL.
    std::optional<std::string> preferredIndexFileDirectory;
    // The script message handler pages post to, and the page object the application triggers.
    std::string scriptName;
    // The custom URL scheme that serves the package's files.
    std::string scheme;

    bool operator==(const SKConfiguration&) const = default;
};

// The receivers of an application message: the handed-out web views of one identifier, or all.
class SessionMessageOption {
public:
    static SessionMessageOption webView(foundation::UUID identifier) { return SessionMessageOption(identifier); }
    static SessionMessageOption allWebViews() { return SessionMessageOption(std::nullopt); }

    // Absent for all web views.
    const std::optional<foundation::UUID>& identifier() const { return identifier_; }
    bool operator==(const SessionMessageOption&) const = default;

private:
    explicit SessionMessageOption(std::optional<foundation::UUID> identifier)
        : identifier_(identifier)
    {
    }
    std::optional<foundation::UUID> identifier_;
};

struct Constants {
    Constants() = delete;
    static constexpr std::string_view signKitName = "SignKit";
    // Root directory of the session's default web view.
    static constexpr std::string_view documentsDirectory = "/Documents";
};

} // namespace vitrane::webbridge
