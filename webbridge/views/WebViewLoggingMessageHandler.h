#pragma once

#include <string>
#include <string_view>

namespace vitrane::webbridge {

// Hears the page's log lines (the error-handler script posts "LEVEL: message") and forwards them
// to the bridge's log at that level: "LOG" and "INFO" at info, "WARN" at warning, "DEBUG",
// "TRACE", "ERROR"; the word matched exactly. Any other word, and any other handler name, drops
// the line.
struct WebViewLoggingMessageHandler {
    static constexpr std::string_view name = "SKErrorHandler";
    // `body` is what the page posted, as JSON text (a posted string logs its characters).
    static void didReceive(std::string_view handlerName, std::string_view body);
};

} // namespace vitrane::webbridge
