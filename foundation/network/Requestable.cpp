#include "foundation/network/Requestable.h"

#include <algorithm>

namespace foundation::network {

std::optional<URL> Requestable::url() const
{
    return URL::fromString(baseURL() + path());
}

RequestableType Requestable::addingHeaders(const std::vector<HTTPHeader>& headers) const
{
    auto merged = headerFields().value_or(HTTPHeader::defaultHeaders());
    for (const auto& header : headers) {
        std::erase_if(merged, [&](const HTTPHeader& existing) { return existing.name() == header.name(); });
        merged.push_back(header);
    }
    return RequestableType(baseURL(), path(), method(), task(), cachePolicy(), std::move(merged), requestMode());
}

RequestableType::RequestableType(std::string baseURL, std::string path, HTTPMethod method, RequestTask task,
    URLRequest::CachePolicy cachePolicy, std::optional<std::vector<HTTPHeader>> headerFields, RequestMode requestMode,
    Stub stub)
    : baseURL_(std::move(baseURL))
    , path_(std::move(path))
    , method_(method)
    , task_(std::move(task))
    , cachePolicy_(cachePolicy)
    , headerFields_(std::move(headerFields))
    , requestMode_(requestMode)
    , stub_(std::move(stub))
{
}

} // namespace foundation::network
