#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "content/records/RecordCache.h"

namespace vitrane::core {

class Page;

// Keeps one live Page per identifier while anybody else holds it, so a page loaded twice is one
// object (see RecordCache: weak entries, pruned in bulk; one operation at a time on the manager's
// serial queue, answered through futures).
class PageManager : public RecordCache<Page> {
public:
    static std::shared_ptr<PageManager> make();

    // The live page cached under the identifier; null when there is none.
    foundation::Future<std::shared_ptr<Page>> cachedPage(foundation::UUID identifier) const
    {
        return cached(identifier);
    }
    // Reads the folder, then answers the live page of the read identifier (the one just read is
    // dropped) or caches the new one. A failed read leaves the cache as it was.
    foundation::Future<Loaded> page(std::filesystem::path packageURL, std::filesystem::path pageURL,
        std::optional<foundation::UUID> identifier = std::nullopt)
    {
        return load(std::move(packageURL), std::move(pageURL), identifier);
    }
    // Reads the folder without the cache.
    foundation::Future<Loaded> loadPage(std::filesystem::path pageURL) const
    {
        return loadUncached(std::move(pageURL));
    }
    // A new blank page, cached in place of any entry under the identifier.
    foundation::Future<std::shared_ptr<Page>> newPage(foundation::UUID identifier) { return makeRecord(identifier); }
    foundation::Future<Done> cache(std::shared_ptr<Page> page) { return registerRecord(std::move(page)); }

private:
    struct Private { };

public:
    explicit PageManager(Private);
};

// Instantiated once, by PageManager.cpp.
extern template class RecordCache<Page>;

} // namespace vitrane::core
