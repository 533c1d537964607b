#pragma once

#include <variant>

#include "webbridge/messages/Serializable.h"

namespace vitrane::webbridge {

// The one order a web view carries out at its next update; a later order replaces a pending one,
// though the view keeps every message it was given, in order, for the page (SKWebView).
struct WebViewAction {
    // A message for the page, as the coordinator hands it to the page's script.
    struct SendMessage {
        SerializedData message;
        bool operator==(const SendMessage&) const = default;
    };
    struct Load {
        bool operator==(const Load&) const = default;
    };
    struct Reload {
        bool operator==(const Reload&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };
    using Value = std::variant<SendMessage, Load, Reload, None>;

    Value value = Load{};

    static WebViewAction sendMessage(SerializedData message) { return {SendMessage{std::move(message)}}; }
    static WebViewAction load() { return {Load{}}; }
    static WebViewAction reload() { return {Reload{}}; }
    static WebViewAction none() { return {None{}}; }

    bool isNone() const { return std::holds_alternative<None>(value); }
    bool operator==(const WebViewAction&) const = default;
};

} // namespace vitrane::webbridge
