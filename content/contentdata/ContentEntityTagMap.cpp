#include "content/contentdata/ContentEntityTagMap.h"

#include "content/support/HashCombine.h"
#include "foundation/extensions/Characters.h"

namespace vitrane::core {

std::size_t ContentEntityTagMap::MapKeyHash::operator()(const MapKey& key) const
{
    std::size_t seed = 0;
    hashCombine(seed, key.geo);
    hashCombine(seed, key.quelm.projectId);
    hashCombine(seed, key.quelm.products.size());
    for (const auto& product : key.quelm.products)
        hashCombine(seed, product);
    return seed;
}

std::optional<ContentEntityTagMap::MapKey> ContentEntityTagMap::key(const QVXContentRequest& request)
{
    if (request.geo.empty() || foundation::characters(request.geo.front()).size() != 2)
        return std::nullopt;
    return MapKey{request.geo.front(), request.quelm};
}

std::optional<std::string> ContentEntityTagMap::eTag(const QVXContentRequest& request) const
{
    const auto mapKey = key(request);
    if (!mapKey)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    if (const auto found = eTagMap_.find(*mapKey); found != eTagMap_.end())
        return found->second;
    return std::nullopt;
}

void ContentEntityTagMap::setETag(std::string eTag, const QVXContentRequest& request)
{
    auto mapKey = key(request);
    if (!mapKey)
        return;
    std::lock_guard lock(mutex_);
    eTagMap_.insert_or_assign(std::move(*mapKey), std::move(eTag));
}

void ContentEntityTagMap::removeETag(const QVXContentRequest& request)
{
    const auto mapKey = key(request);
    if (!mapKey)
        return;
    std::lock_guard lock(mutex_);
    eTagMap_.erase(*mapKey);
}

} // namespace vitrane::core
