#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "content/assets/AssetPaths.h"
#include "content/assets/ImageService.h"
#include "content/contentdata/ContentData.h"
#include "content/model/ContentDataEntry.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/support/ActivityWindowProgress.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::core {

namespace {

// Counts the fetches of one batch; when the last is back, the packages it wrote into are rescanned
// once and the completion runs, on the main queue. Progress is gathered: one main-queue update
// carries whatever arrived since the last one, not one hop per file.
struct Batch : std::enable_shared_from_this<Batch> {
    std::atomic<int> pending{1};
    ImageServicing::Completion completion;
    // Rescans and posts for what the batch placed.
    std::function<void()> settle;

    std::mutex progressMutex;
    double progress = 0;
    std::string lastName;
    bool progressScheduled = false;

    void progressed(const std::string& fetched, double increment)
    {
        {
            const std::scoped_lock lock(progressMutex);
            progress += increment;
            lastName = std::filesystem::path(fetched).filename().string();
            if (std::exchange(progressScheduled, true))
                return;
        }
        platform::DispatchQueue::main().async([self = shared_from_this()] { self->reportProgress(); });
    }

    void reportProgress()
    {
        double increment = 0;
        std::string name;
        {
            const std::scoped_lock lock(progressMutex);
            increment = std::exchange(progress, 0);
            name = lastName;
            progressScheduled = false;
        }
        ActivityWindowProgress::shared().update(ActivityStatus::fetchingAssets, "Assets", name, false, increment);
        platform::NotificationCenter::defaultCenter().post(std::string(Package::activityItemsNotification));
    }

    // Main-queue blocks run in order, so the last progress update runs before this.
    void leave()
    {
        if (--pending == 0)
            platform::DispatchQueue::main().async([self = shared_from_this()] {
                self->settle();
                if (self->completion)
                    self->completion();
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

} // namespace

void ImageService::fetchAssets(std::vector<ContentDataEntry> entries, const std::shared_ptr<Package>& package,
    bool ignoringLocalCache, Completion completion)
{
    fetchAssets(std::move(entries), package, ignoringLocalCache, BatchRescan::whenPlaced, std::move(completion));
}

void ImageService::fetchAssets(std::vector<ContentDataEntry> entries, const std::shared_ptr<Package>& package,
    bool ignoringLocalCache, BatchRescan rescan, Completion completion)
{
    auto batch = std::make_shared<Batch>();
    batch->completion = std::move(completion);
    const auto landings = std::make_shared<Landings>();
    if (rescan == BatchRescan::always)
        landings->rescanAlways = package;
    batch->settle = [self = shared_from_this(), landings] { self->settle(*landings); };
    const double increment = entries.empty() ? 0 : 50.0 / static_cast<double>(entries.size());
    const std::int64_t project = package ? package->settings()->quelmProject()->id() : 0;
    const auto start = [&](ItemType type, bool direct, const std::string& text, const std::string& identifier) {
        ++batch->pending;
        const auto done = [batch, text, increment] {
            batch->progressed(text, increment);
            batch->leave();
        };
        // The fetches of fetchImage and fetchVideo, less what the batch does not use (the picture
        // of a project asset read back) and with the rescans left to the batch's end.
        if (direct) {
            fetchWebAsset(
                type, package, text, ignoringLocalCache,
                [done](Image, std::optional<std::filesystem::path>, Failure) { done(); }, landings);
        } else {
            platform::DispatchQueue::global().async(
                [self = shared_from_this(), type, project, text, identifier, package, done, landings] {
                    self->fetchProjectAsset(
                        type, project, text, identifier, package,
                        [done](std::optional<std::filesystem::path>, Failure) { done(); }, landings);
                });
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
