#include <atomic>

#include "content/assets/AssetPaths.h"
#include "content/assets/ImageService.h"
#include "content/contentdata/ContentData.h"
#include "content/contentdata/ContentDataEntry.h"
#include "content/dataservices/QuelmProject.h"
#include "content/package/Package.h"
#include "content/support/ActivityWindowProgress.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::core {

namespace {

// Counts the fetches of one batch; the completion runs on the main queue when the last is back.
struct Batch {
    std::atomic<int> pending{1};
    ImageServicing::Completion completion;

    void leave()
    {
        if (--pending == 0)
            platform::DispatchQueue::main().async([completion = std::move(completion)] {
                if (completion)
                    completion();
            });
    }
};

std::optional<ContentDataEntry> entryFor(Package& package, const std::string& identifier)
{
    const auto content = package.contentData(package.currentLocale());
    if (!content)
        return std::nullopt;
    const auto found = content->entriesByID.find(identifier);
    if (found == content->entriesByID.end())
        return std::nullopt;
    return found->second;
}

void reportProgress(const std::string& fetched, double increment)
{
    platform::DispatchQueue::main().async([name = std::filesystem::path(fetched).filename().string(), increment] {
        ActivityWindowProgress::shared().update(ActivityStatus::fetchingAssets, "Assets", name, false, increment);
        platform::NotificationCenter::defaultCenter().post(std::string(Package::activityItemsNotification));
    });
}

} // namespace

void ImageService::fetchAssets(std::vector<ContentDataEntry> entries, const std::shared_ptr<Package>& package,
    bool ignoringLocalCache, Completion completion)
{
    auto batch = std::make_shared<Batch>();
    batch->completion = std::move(completion);
    const double increment = entries.empty() ? 0 : 50.0 / static_cast<double>(entries.size());
    const std::int64_t project = package ? package->settings()->quelmProject()->id() : 0;
    const auto start = [&](ItemType type, bool direct, const std::string& text, const std::string& identifier) {
        ++batch->pending;
        const auto done = [batch, text, increment] {
            reportProgress(text, increment);
            batch->leave();
        };
        if (direct) {
            fetchImage(AssetFetch::directImage(text, package, ignoringLocalCache), [done](Image, Failure) { done(); });
        } else if (type == ItemType::Video) {
            fetchVideo(AssetFetch::quelmVideo(project, text, identifier, package),
                [done](std::optional<std::filesystem::path>, Failure) { done(); });
        } else {
            fetchImage(AssetFetch::quelmImage(project, text, identifier, package), [done](Image, Failure) { done(); });
        }
    };
    for (const auto& handed : entries) {
        if (!package)
            break;
        ContentDataEntry entry = handed;
        if (entry.type == "public.link" && entry.value) {
            auto target = entryFor(*package, *entry.value);
            if (!target)
                continue;
            entry = std::move(*target);
        }
        if (entry.customIdentifier)
            if (auto target = entryFor(*package, handed.identifier))
                entry = std::move(*target);
        if (entry.value) {
            const auto& value = *entry.value;
            if (entry.type == "public.image-url") {
                if (webAddressParts(value))
                    start(ItemType::Image, true, value, entry.identifier);
            } else {
                start(entry.type == "public.video" ? ItemType::Video : ItemType::Image, false, value, entry.identifier);
            }
        } else if (entry.imageArray && !entry.imageArray->empty() && entry.imageArray->front().value) {
            const auto& first = entry.imageArray->front();
            const auto& value = *first.value;
            if (first.type == "public.image-url") {
                if (webAddressParts(value) && dotParts(first.identifier).size() >= 2)
                    start(ItemType::Image, true, value, entry.identifier);
            } else {
                start(first.type == "public.video" ? ItemType::Video : ItemType::Image, false, value, entry.identifier);
            }
        }
    }
    batch->leave();
}

} // namespace vitrane::core
