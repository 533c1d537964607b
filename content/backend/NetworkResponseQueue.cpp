#include "content/backend/NetworkResponseQueue.h"

#include <atomic>

namespace vitrane::core {

namespace {

// Reports come from whatever thread a request fails on while a host may be installing its
// handler: the handler is swapped and read whole.
std::atomic<std::shared_ptr<NetworkErrorHandler>>& handlerSlot()
{
    static std::atomic<std::shared_ptr<NetworkErrorHandler>> slot;
    return slot;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

void appendEncoded(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

} // namespace

NetworkErrorHandler::~NetworkErrorHandler() = default;

platform::DispatchQueue networkResponseHandlerQueue()
{
    static const platform::DispatchQueue queue = platform::DispatchQueue::make(
        platform::DispatchQueue::Kind::serial, platform::QoS::defaultClass, "Network Response Handler Queue", false);
    return queue;
}

std::shared_ptr<NetworkErrorHandler> networkErrorHandler()
{
    return handlerSlot().load(std::memory_order_acquire);
}

void setNetworkErrorHandler(std::shared_ptr<NetworkErrorHandler> handler)
{
    handlerSlot().store(std::move(handler), std::memory_order_release);
}

std::vector<URLQueryItem> queryItems(const std::map<std::string, std::string>& parameters)
{
    std::vector<URLQueryItem> items;
    items.reserve(parameters.size());
    for (const auto& [name, value] : parameters)
        items.push_back({name, value});
    return items;
}

std::string percentEncodedQuery(const std::vector<URLQueryItem>& items)
{
    std::string query;
    for (const auto& item : items) {
        if (!query.empty())
            query += '&';
        appendEncoded(query, item.name);
        if (item.value) {
            query += '=';
            appendEncoded(query, *item.value);
        }
    }
    return query;
}

} // namespace vitrane::core
