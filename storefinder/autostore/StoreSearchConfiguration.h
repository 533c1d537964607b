#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefinder/autostore/RetailStore.h"

namespace vendrel::autostore {

// The input of a search: candidate stores, in the host's order, and the
// radius in feet.
class StoreSearchConfiguration {
public:
    using Candidates = std::vector<std::shared_ptr<const RetailStore>>;

    StoreSearchConfiguration(Candidates stores, std::int64_t radius)
        : stores(std::move(stores))
        , radius_(radius)
    {
    }

    Candidates stores;
    std::int64_t radius() const { return radius_; }

private:
    std::int64_t radius_;
};

} // namespace vendrel::autostore
