#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

class UserNetworkError;

// Receives the user errors of failed back-end requests whose callers asked for reports.
class NetworkErrorHandler {
public:
    virtual ~NetworkErrorHandler();
    // The request manager always passes no URL.
    virtual void handle(const UserNetworkError& error, const std::optional<std::string>& url) = 0;
};

// The one serial queue, "Network Response Handler Queue", on which back-end completions are
// delivered; made on first use (racing first uses get the same queue).
platform::DispatchQueue networkResponseHandlerQueue();

// The process-wide handler of request failures; none unless a host installs one, and a report
// without a handler is dropped. Read and set from any thread.
std::shared_ptr<NetworkErrorHandler> networkErrorHandler();
void setNetworkErrorHandler(std::shared_ptr<NetworkErrorHandler> handler);

// What the server says when it refuses an expired access key.
inline constexpr std::string_view accessKeyExpiredMessage = "Access key expired";

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

// One item per entry, in the map's order; an empty map gives an empty list.
std::vector<URLQueryItem> queryItems(const std::map<std::string, std::string>& parameters);

// The items as a query text: names and values percent-encoded (only unreserved characters kept),
// joined by "&".
std::string percentEncodedQuery(const std::vector<URLQueryItem>& items);

} // namespace vitrane::core
