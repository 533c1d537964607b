#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

class Page;

// Keeps one live Page per identifier while anybody else holds it, so a page loaded twice is one
// object. Entries are weak; dead ones are dropped in bulk when an insertion leaves a multiple of 10
// entries. Operations, folder reads included, run one at a time on the manager's serial queue and
// answer through futures.
class PageManager : public std::enable_shared_from_this<PageManager> {
public:
    using Done = std::monostate;
    using Loaded = foundation::Result<std::shared_ptr<Page>, foundation::AnyError>;

    static std::shared_ptr<PageManager> make();

    // The live page cached under the identifier; null when there is none.
    foundation::Future<std::shared_ptr<Page>> cachedPage(foundation::UUID identifier) const;
    // Reads the folder, then answers the live page of the read identifier (the one just read is
    // dropped) or caches the new one. A failed read leaves the cache as it was.
    foundation::Future<Loaded> page(std::filesystem::path packageURL, std::filesystem::path pageURL,
        std::optional<foundation::UUID> identifier = std::nullopt);
    // Reads the folder without the cache.
    foundation::Future<Loaded> loadPage(std::filesystem::path pageURL) const;
    // A new blank page, cached in place of any entry under the identifier.
    foundation::Future<std::shared_ptr<Page>> newPage(foundation::UUID identifier);
    foundation::Future<Done> cache(std::shared_ptr<Page> page);
    // The entries, dead ones included.
    foundation::Future<std::size_t> entryCount() const;

private:
    struct Private { };

public:
    explicit PageManager(Private);

private:
    template <typename F> auto enter(F work) const;
    void store(const std::shared_ptr<Page>& page);

    const platform::DispatchQueue queue_;
    std::map<foundation::UUID, std::weak_ptr<Page>> pages_;
    // Made with the manager and never handed out.
    const std::shared_ptr<Page> mockEmptyPage_;
};

} // namespace vitrane::core
