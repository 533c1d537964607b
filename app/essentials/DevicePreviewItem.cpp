#include "app/essentials/DevicePreviewItem.h"

#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vitrane::app::essentials {

struct DevicePreviewItem::Node {
    std::filesystem::path fileURL;
    std::shared_ptr<const std::vector<DevicePreviewItem>> existingItems;
    std::optional<Settings> settings;
};

namespace {

std::string fileName(const std::filesystem::path& path)
{
    const auto name = path.filename();
    return name.empty() ? path.parent_path().filename().string() : name.string();
}

std::optional<std::string> storeNumberOf(const DevicePreviewItem& item)
{
    return item.settings() ? std::optional(item.settings()->storeNumber) : std::nullopt;
}

// Titles already computed during one question, by the shared part of the item: every copy of an
// entry, wherever it is nested, is titled once.
class DevicePreviewTitles {
public:
    const std::string& titleOf(const DevicePreviewItem& item);

private:
    std::unordered_map<const void*, std::string> known_;
};

std::string numbered(const std::string& base, std::size_t counter)
{
    return counter == 0 ? base : base + " (" + std::to_string(counter) + ")";
}

} // namespace

const std::string& DevicePreviewTitles::titleOf(const DevicePreviewItem& item)
{
    const void* key = &item.fileURL(); // inside the shared part
    if (const auto found = known_.find(key); found != known_.end())
        return found->second;

    std::string title;
    const auto& settings = item.settings();
    const auto& existing = item.existingItems();
    if (!settings || !settings->packageName) {
        title = fileName(item.fileURL());
    } else if (existing.empty()) {
        title = *settings->packageName;
    } else {
        // The first entry bearing each title.
        std::unordered_map<std::string_view, std::size_t> firstWithTitle;
        firstWithTitle.reserve(existing.size());
        for (std::size_t i = 0; i < existing.size(); ++i)
            firstWithTitle.try_emplace(titleOf(existing[i]), i);
        const std::string& base = *settings->packageName;
        for (std::size_t counter = 0;; ++counter) {
            std::string candidate = numbered(base, counter);
            const auto holder = firstWithTitle.find(candidate);
            // A title borne by another store's entry may be shared.
            if (holder == firstWithTitle.end()
                || storeNumberOf(existing[holder->second]) != std::optional(settings->storeNumber)) {
                title = std::move(candidate);
                break;
            }
        }
    }
    return known_.emplace(key, std::move(title)).first->second;
}

DevicePreviewItem::DevicePreviewItem(
    std::filesystem::path fileURL, std::vector<DevicePreviewItem> existingItems, std::optional<Settings> settings)
    : node_(std::make_shared<const Node>(Node{std::move(fileURL),
        std::make_shared<const std::vector<DevicePreviewItem>>(std::move(existingItems)), std::move(settings)}))
{
}

const std::filesystem::path& DevicePreviewItem::fileURL() const
{
    return node_->fileURL;
}

const std::vector<DevicePreviewItem>& DevicePreviewItem::existingItems() const
{
    return *node_->existingItems;
}

const std::optional<DevicePreviewItem::Settings>& DevicePreviewItem::settings() const
{
    return node_->settings;
}

void DevicePreviewItem::setSettings(std::optional<Settings> settings)
{
    // Copies share the old part, which stays as it was.
    node_ = std::make_shared<const Node>(Node{node_->fileURL, node_->existingItems, std::move(settings)});
}

std::string DevicePreviewItem::title() const
{
    DevicePreviewTitles titles;
    return titles.titleOf(*this);
}

std::vector<std::string> DevicePreviewItem::titles(const std::vector<DevicePreviewItem>& items)
{
    DevicePreviewTitles known;
    std::vector<std::string> result;
    result.reserve(items.size());
    for (const auto& item : items)
        result.push_back(known.titleOf(item));
    return result;
}

std::optional<std::string> DevicePreviewItem::subtitle() const
{
    const auto& settings = node_->settings;
    if (!settings || !settings->storeDisplayName)
        return std::nullopt;
    return settings->countryCode2L + " - " + *settings->storeDisplayName;
}

std::optional<std::string> DevicePreviewItem::heroProductName() const
{
    return node_->settings ? node_->settings->heroProductName : std::nullopt;
}

namespace {

// Pairs of shared parts already found equal: nested copies of one entry are compared once.
using ProvenEqual = std::set<std::pair<const void*, const void*>>;

bool sameItems(const DevicePreviewItem& a, const DevicePreviewItem& b, ProvenEqual& proven);

bool sameLists(const std::vector<DevicePreviewItem>& a, const std::vector<DevicePreviewItem>& b, ProvenEqual& proven)
{
    if (&a == &b)
        return true;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameItems(a[i], b[i], proven))
            return false;
    }
    return true;
}

bool sameItems(const DevicePreviewItem& a, const DevicePreviewItem& b, ProvenEqual& proven)
{
    const void* left = &a.fileURL();
    const void* right = &b.fileURL();
    if (left == right || proven.contains({left, right}))
        return true;
    if (a.fileURL() != b.fileURL() || a.settings() != b.settings()
        || !sameLists(a.existingItems(), b.existingItems(), proven))
        return false;
    proven.insert({left, right});
    return true;
}

} // namespace

bool operator==(const DevicePreviewItem& a, const DevicePreviewItem& b)
{
    ProvenEqual proven;
    return sameItems(a, b, proven);
}

std::size_t DevicePreviewItem::hash() const
{
    return std::filesystem::hash_value(node_->fileURL);
}

} // namespace vitrane::app::essentials
