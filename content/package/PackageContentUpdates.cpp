// Refreshing a package's bound content from the content server, and the dynamic keys a
// price-only refresh asks for.
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_set>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/package/Package.h"
#include "content/package/PackageContentServices.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using foundation::logging::Log;
namespace fs = std::filesystem;

namespace {

// Ends a checkpoint whichever way the operation returns.
class ContentUpdateCheckpoint {
public:
    explicit ContentUpdateCheckpoint(std::string name)
        : monitor_(PerformanceMonitor::shared())
        , checkpoint_(monitor_->start(std::move(name)))
    {
    }
    ~ContentUpdateCheckpoint() { monitor_->end(checkpoint_); }
    ContentUpdateCheckpoint(const ContentUpdateCheckpoint&) = delete;
    ContentUpdateCheckpoint& operator=(const ContentUpdateCheckpoint&) = delete;

private:
    std::shared_ptr<PerformanceMonitor> monitor_;
    PerformanceCheckpoint checkpoint_;
};

template <typename Service> struct RegisteredService {
    std::mutex mutex;
    std::shared_ptr<Service> service;

    std::shared_ptr<Service> get()
    {
        const std::lock_guard lock(mutex);
        return service;
    }
    void set(std::shared_ptr<Service> replacement)
    {
        const std::lock_guard lock(mutex);
        service = std::move(replacement);
    }
};

RegisteredService<BindingBrowserServicing>& bindingBrowserService()
{
    static RegisteredService<BindingBrowserServicing> registered;
    return registered;
}

RegisteredService<ImageServicing>& imageService()
{
    static RegisteredService<ImageServicing> registered;
    return registered;
}

// Of a list of dictionaries, or of a locale's (ContentData::DictionaryList).
template <typename Dictionaries> std::vector<ContentDataEntry> entriesOfDictionaries(const Dictionaries& dictionaries)
{
    std::vector<ContentDataEntry> entries;
    for (const auto& dictionary : dictionaries) {
        auto more = dictionary.allEntries();
        entries.insert(entries.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return entries;
}

// The dynamic identifiers that end with the entry's identifier, for it and its items at any depth.
void addLocalDynamicKeys(
    const ContentDataEntry& entry, const std::set<std::string>& dynamicIdentifiers, std::set<std::string>& keys)
{
    if (entry.dynamic) {
        for (const auto& identifier : dynamicIdentifiers) {
            if (identifier.ends_with(entry.identifier))
                keys.insert(identifier);
        }
    }
    if (entry.collectionItemEntries) {
        for (const auto& item : *entry.collectionItemEntries)
            addLocalDynamicKeys(item, dynamicIdentifiers, keys);
    }
}

std::string lastComponent(const std::string& binding)
{
    const auto dot = binding.rfind('.');
    return dot == std::string::npos ? binding : binding.substr(dot + 1);
}

// The file replaced whole, its folder made first; failures are of no consequence here.
void writeDiagnosticFile(const std::optional<fs::path>& path, std::string_view bytes)
{
    if (!path)
        return;
    std::error_code error;
    fs::create_directories(path->parent_path(), error);
    if (const auto failure = writePackageFile(*path, bytes))
        Log::debug("Could not write " + path->filename().string());
}

// The request as the server reads it: one JSON object, compact.
std::optional<std::string> requestText(const QVXContentRequest& request)
{
    auto encoded = encodeJSON(request, {.dates = foundation::coding::DateStrategy::iso8601});
    if (encoded.isFailure())
        return std::nullopt;
    boost::system::error_code error;
    const auto parsed = boost::json::parse(encoded.value(), error);
    if (error || !parsed.is_object()) {
        Log::debug("Failed to convert JSON to dictionary");
        return std::nullopt;
    }
    return boost::json::serialize(parsed);
}

} // namespace

std::shared_ptr<BindingBrowserServicing> BindingBrowserServicing::shared()
{
    return bindingBrowserService().get();
}

void BindingBrowserServicing::setShared(std::shared_ptr<BindingBrowserServicing> service)
{
    bindingBrowserService().set(std::move(service));
}

std::shared_ptr<ImageServicing> ImageServicing::shared()
{
    return imageService().get();
}

void ImageServicing::setShared(std::shared_ptr<ImageServicing> service)
{
    imageService().set(std::move(service));
}

std::vector<std::string> Package::allDynamicKeys()
{
    const ContentUpdateCheckpoint checkpoint("Package:allDynamicKeys");
    const auto localEntries = entriesOfDictionaries(locallySourcedData());
    const auto current = currentContentData();
    const auto currentEntries = entriesOfDictionaries(current->contentDataDictionaries);

    std::set<std::string> dynamicIdentifiers;
    for (const auto* entries : {&currentEntries, &localEntries}) {
        for (const auto& entry : *entries) {
            if (entry.dynamic)
                dynamicIdentifiers.insert(entry.identifier);
        }
    }

    std::set<std::string> keys;
    for (const auto& entry : localEntries)
        addLocalDynamicKeys(entry, dynamicIdentifiers, keys);

    // Each last component is resolved once, whichever node names it first.
    std::unordered_set<std::string> visited;
    const auto addBound = [&](const std::string& binding) {
        if (binding.find('.') == std::string::npos)
            return;
        auto last = lastComponent(binding);
        if (!visited.insert(last).second)
            return;
        for (const auto& identifier : dynamicIdentifiers) {
            if (!identifier.ends_with(last))
                continue;
            const auto found = current->entriesByID.find(identifier);
            if (found != current->entriesByID.end() && found->second.dynamic)
                keys.insert(found->second.identifier);
        }
    };
    forEachViewData([&](ui::ViewData& node) {
        addBound(node.content());
        for (const auto& [token, binding] : node.tokens())
            addBound(binding);
    });

    Log::debug("dynamicKeys.count = " + std::to_string(keys.size()));
    return {keys.begin(), keys.end()};
}

QVXContentRequest Package::contentRequest(bool asPreview)
{
    auto keys = allDynamicKeys();
    RuntimePreviewSettingsTable::store(manifest.identifier, RuntimePreviewSettings(*this));
    return QVXContentRequest(*this, store().country, asPreview, std::move(keys), true, true);
}

void Package::applyContentResponses(std::vector<QVXContentResponse> responses, const QVXContentRequest& request,
    bool isFreshContent, std::shared_ptr<ActivityProgress> progress, UpdateCompletion completion)
{
    if (url) {
        if (const auto encoded = encodeJSON(responses); encoded.isSuccess())
            writeDiagnosticFile(dataURL(), encoded.value());
        if (const auto query = requestText(request))
            writeDiagnosticFile(queryURL(), *query);
    }
    const auto service = BindingBrowserServicing::shared();
    if (!service) {
        Log::error("The Binding Browser Service is not configured.");
        if (completion)
            completion();
        return;
    }
    service->handleRawContent(shared_from_this(), settings()->countries(), std::move(responses), true, false,
        isFreshContent, std::move(progress), std::move(completion));
}

foundation::Future<Package::Done> Package::updatePackageContent(std::vector<QVXContentResponse> responses, bool merging)
{
    // The service works in its own task, while views read these maps on the main thread.
    auto apply = [self = shared_from_this(), responses = std::move(responses), merging] {
        const ContentUpdateCheckpoint checkpoint("Update package content");
        auto& contents = self->contentDataForAllLocales();
        if (merging)
            self->currentContentData();
        for (const auto& response : responses) {
            auto fresh = std::make_shared<ContentData>(response, self->locallySourcedData());
            if (merging) {
                const auto found = contents.find(response.locale);
                auto existing
                    = found != contents.end() && found->second ? found->second : std::make_shared<ContentData>();
                existing->removeDynamicEntries();
                existing->entriesByID.assignAll(fresh->entriesByID);
                existing->offers = std::move(fresh->offers);
                existing->tradeInDevices = std::move(fresh->tradeInDevices);
                existing->offerLookups = std::move(fresh->offerLookups);
                existing->defaultTradeInLookup = std::move(fresh->defaultTradeInLookup);
                existing->config = fresh->config;
                contents[response.locale] = std::move(existing);
            } else {
                contents[response.locale] = std::move(fresh);
            }
            self->contentDataForAllLocalesEncoded().erase(response.locale);
            self->contentArchives()[response.locale] = response.assetArchives.value_or(std::vector<QVXAssetArchive>{});
        }
        for (auto& [key, text] : stringsFromContent(self->currentContentData()->contentDataDictionaries))
            self->strings.try_emplace(key, std::move(text));
        return Done{};
    };
    if (platform::DispatchQueue::isMainThread())
        return foundation::Future<Done>::withValue(apply());
    return foundation::Future<Done>::run(foundation::Dispatch::main, std::move(apply));
}

} // namespace vitrane::core
