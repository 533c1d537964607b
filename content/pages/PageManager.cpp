#include "content/pages/PageManager.h"

#include "content/pages/Page.h"
#include "foundation/dispatch/Executor.h"

namespace vitrane::core {

using foundation::Future;

PageManager::PageManager(Private)
    : queue_(platform::DispatchQueue::serial("com.vastel.vitrane.page-manager"))
    , mockEmptyPage_(Page::make(foundation::UUID::random()))
{
}

std::shared_ptr<PageManager> PageManager::make()
{
    return std::make_shared<PageManager>(Private{});
}

template <typename F> auto PageManager::enter(F work) const
{
    using R = std::invoke_result_t<F&>;
    auto self = shared_from_this();
    return Future<R>::run(
        foundation::asyncExecutor(queue_), [self, work = std::move(work)]() mutable { return work(); });
}

void PageManager::store(const std::shared_ptr<Page>& page)
{
    pages_[page->identifier()] = page;
    if (pages_.size() % 10 == 0)
        std::erase_if(pages_, [](const auto& entry) { return entry.second.expired(); });
}

Future<std::shared_ptr<Page>> PageManager::cachedPage(foundation::UUID identifier) const
{
    return enter([this, identifier]() -> std::shared_ptr<Page> {
        const auto found = pages_.find(identifier);
        return found == pages_.end() ? nullptr : found->second.lock();
    });
}

Future<PageManager::Loaded> PageManager::page(
    std::filesystem::path packageURL, std::filesystem::path pageURL, std::optional<foundation::UUID> identifier)
{
    return enter([this, packageURL = std::move(packageURL), pageURL = std::move(pageURL), identifier] {
        auto read = Page::read(packageURL, pageURL, identifier);
        if (read.isFailure())
            return read;
        const auto found = pages_.find(read.value()->identifier());
        if (found != pages_.end()) {
            if (auto live = found->second.lock())
                return Loaded::success(std::move(live));
        }
        store(read.value());
        return read;
    });
}

Future<PageManager::Loaded> PageManager::loadPage(std::filesystem::path pageURL) const
{
    return enter([pageURL = std::move(pageURL)] { return Page::read(pageURL.parent_path(), pageURL, std::nullopt); });
}

Future<std::shared_ptr<Page>> PageManager::newPage(foundation::UUID identifier)
{
    return enter([this, identifier] {
        auto page = Page::make(identifier);
        store(page);
        return page;
    });
}

Future<PageManager::Done> PageManager::cache(std::shared_ptr<Page> page)
{
    return enter([this, page = std::move(page)] {
        store(page);
        return Done{};
    });
}

Future<std::size_t> PageManager::entryCount() const
{
    return enter([this] { return pages_.size(); });
}

} // namespace vitrane::core
