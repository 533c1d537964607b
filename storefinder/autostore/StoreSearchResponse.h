#pragma once

#include <concepts>
#include <optional>
#include <vector>

#include "storefinder/autostore/Store.h"

namespace vendrel::autostore {

// What a search response offers a host.
template <typename R>
concept AutoStoreReponse = requires(const R& response)
{
    {
        response.otherStoresWithinRadius
        } -> std::convertible_to<std::optional<std::vector<Store>>>;
    {
        response.closestStore
        } -> std::convertible_to<std::optional<Store>>;
};

// The output of a search: the closest store and, when there are any, the
// further stores inside the radius by distance.
struct StoreSearchResponse {
    std::optional<std::vector<Store>> otherStoresWithinRadius;
    std::optional<Store> closestStore;

    bool operator==(const StoreSearchResponse&) const = default;
};
static_assert(AutoStoreReponse<StoreSearchResponse>);

} // namespace vendrel::autostore
