#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "content/backend/QVXContentRequest.h"

namespace vitrane::core {

// The entity tag of the last content fetched per geo code and project selection. Safe from any
// thread; kept in memory only.
class ContentEntityTagMap {
public:
    struct MapKey {
        std::string geo;
        QVXContentRequestQuelm quelm;
        bool operator==(const MapKey&) const = default;
    };
    struct MapKeyHash {
        std::size_t operator()(const MapKey& key) const;
    };

    // A request's key: its first geo code when that is exactly two characters (grapheme
    // clusters, so "12" and a letter with a combining mark count), with its project selection.
    static std::optional<MapKey> key(const QVXContentRequest& request);

    // Requests without a key are ignored: nothing read, stored or removed.
    std::optional<std::string> eTag(const QVXContentRequest& request) const;
    void setETag(std::string eTag, const QVXContentRequest& request);
    void removeETag(const QVXContentRequest& request);

private:
    mutable std::mutex mutex_;
    std::unordered_map<MapKey, std::string, MapKeyHash> eTagMap_;
};

} // namespace vitrane::core
