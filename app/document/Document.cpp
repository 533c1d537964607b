#include "app/document/Document.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include <glib.h>

#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/document/SelectedPageFile.h"
#include "app/localization/LocalizationManager.h"
#include "app/ports/DeviceMode.h"
#include "app/ports/LifecycleContext.h"
#include "app/ports/LifecyclePorts.h"
#include "app/session/Session.h"
#include "app/updates/PricingManager.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/components/Component.h"
#include "content/contentdata/ContentDataFile.h"
#include "content/files/FileExtension.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/package/Package.h"
#include "content/package/PackageFolderFormat.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/pages/Page.h"
#include "content/sealing/EncryptionKey.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataCheck.h"
#include "viewengine/properties/WebViewInfo.h"
#include "viewengine/provider/ContentProvider.h"
#include "webbridge/session/BaseResourcePath.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/WKWebView.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using core::Package;
using core::Product;
using foundation::logging::Log;
using ui::SystemEventType;

namespace {

void sendEvent(SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

std::optional<std::string> readWholeFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad())
        return std::nullopt;
    return bytes;
}

std::vector<Product> heroProductsFrom(const std::vector<Product>& products)
{
    std::vector<Product> mapped;
    for (const auto& product : products)
        mapped.push_back(Product{.name = {},
            .manufacturerPartNumber = product.manufacturerPartNumber,
            .customClassCode = product.customClassCode,
            .customSubClassCode = product.customSubClassCode,
            .customPPNCode = product.customPPNCode});
    return mapped;
}

std::vector<Product> accessoriesFrom(const std::vector<Product>& products)
{
    std::vector<Product> mapped;
    for (const auto& product : products) {
        Product accessory;
        accessory.manufacturerPartNumber = product.manufacturerPartNumber;
        mapped.push_back(std::move(accessory));
    }
    return mapped;
}

// A local file named by a "file:" address or an absolute path; none otherwise.
std::optional<fs::path> localFile(const std::string& address)
{
    if (!address.empty() && address.front() == '/')
        return fs::path(address);
    GError* error = nullptr;
    gchar* name = g_filename_from_uri(address.c_str(), nullptr, &error);
    if (!name) {
        g_clear_error(&error);
        return std::nullopt;
    }
    fs::path path(name);
    g_free(name);
    return path;
}

// The fixed product of the user-interface test launch: its sub-class and PPN codes come from the
// string table "heroProductCode" names, under the entry "device" names; any missing part leaves
// its field empty.
Product uiTestHeroProduct(const platform::UserDefaults& defaults)
{
    Product product;
    product.customClassCode = "brellan";
    const auto address = defaults.stringForKey("heroProductCode");
    const auto device = defaults.stringForKey("device");
    if (!address || !device)
        return product;
    const auto file = localFile(*address);
    const auto bytes = file ? readWholeFile(*file) : std::nullopt;
    const auto list = bytes ? readPropertyList(std::string_view(*bytes)) : std::nullopt;
    const auto* table = list ? list->get<PropertyListValue::Dictionary>() : nullptr;
    if (!table)
        return product;
    const auto entry = table->find(*device);
    const auto* strings = entry == table->end() ? nullptr : entry->second.get<PropertyListValue::Dictionary>();
    if (!strings)
        return product;
    // The entry must be a table of texts throughout.
    for (const auto& [key, value] : *strings)
        if (!value.is<std::string>())
            return product;
    if (const auto found = strings->find("CustomSubClassCode"); found != strings->end())
        product.customSubClassCode = *found->second.get<std::string>();
    if (const auto found = strings->find("CustomPPNCode"); found != strings->end())
        product.customPPNCode = *found->second.get<std::string>();
    return product;
}

bool isWebViewNode(const ui::ViewData& node)
{
    return node.viewType() == ui::ViewType::localWebView;
}

bool preloads(const ui::ViewData& node, const ui::ContentProvider& contentProvider)
{
    return ui::resolvedValue(node, &ui::ViewData::webViewInfo, contentProvider).preLoadsWebContent;
}

// Every node below the roots of the pages' and the components' trees, depth first in child order.
void forEachNodeBelow(const ui::ViewData& root, const std::function<void(const std::shared_ptr<ui::ViewData>&)>& visit)
{
    // Each node's lists, the first on top: a list is left once walked through, and a child's
    // lists go on top of the rest, so its subtree is walked before its next sibling.
    struct Place {
        ui::ViewDataList children;
        std::size_t next = 0;
    };
    std::vector<Place> places;
    static const auto lists = ui::ViewData::childViewKeyPaths();
    const auto push = [&places](const ui::ViewData& node) {
        for (auto list = lists.rbegin(); list != lists.rend(); ++list)
            if (auto children = node.children(*list); !children.empty())
                places.push_back(Place{std::move(children), 0});
    };
    push(root);
    while (!places.empty()) {
        auto& place = places.back();
        if (place.next == place.children.size()) {
            places.pop_back();
            continue;
        }
        const auto child = place.children[place.next++];
        if (!child)
            continue;
        visit(child);
        push(*child);
    }
}

// Whether a tree can hold a web view: one decoded already, or bytes that name the type (or hold
// an escape, which could spell it). Bytes that cannot are not decoded here: the page is decoded
// when it is shown.
template <typename Record> bool mayHoldWebView(const Record& record)
{
    if (record.hasDecodedViewData())
        return true;
    const auto& bytes = record.encodedViewData();
    static const std::string typeName(foundation::rawValue(ui::ViewType::localWebView));
    return bytes.find(typeName) != std::string::npos || bytes.find("\\u") != std::string::npos;
}

std::vector<std::shared_ptr<ui::ViewData>> webViewNodes(
    const Package& package, const std::function<bool(const ui::ViewData&)>& keep)
{
    std::vector<std::shared_ptr<ui::ViewData>> kept;
    const auto visit = [&](const std::shared_ptr<ui::ViewData>& node) {
        if (isWebViewNode(*node) && keep(*node))
            kept.push_back(node);
    };
    for (const auto& page : package.pages())
        if (mayHoldWebView(*page))
            if (const auto root = page->decodedViewData())
                forEachNodeBelow(*root, visit);
    for (const auto& component : package.allComponents())
        if (mayHoldWebView(*component))
            if (const auto root = component->decodedViewData())
                forEachNodeBelow(*root, visit);
    return kept;
}

std::string addressText(const void* pointer)
{
    std::ostringstream text;
    text << pointer;
    return text.str();
}

} // namespace

foundation::Future<Document::Opened> Document::open(const core::PackageArchiveReader& reader, fs::path packageURL,
    Collaborators collaborators, std::function<void(const std::string& error)> failed)
{
    foundation::Future<Opened> opened;
    const core::EncryptionKey key = core::EncryptionKey::shared();
    reader.importUnpackedPackage(packageURL, key)
        .onCompleteOnMain([opened, packageURL, collaborators = std::move(collaborators), failed = std::move(failed)](
                              const core::PackageArchiveReader::Loaded& loaded) mutable {
            if (loaded.isFailure()) {
                if (failed)
                    failed(loaded.error().description());
                sendEvent(SystemEventType::error,
                    "Document initialization failed with error : " + loaded.error().description());
                opened.complete(nullptr);
                return;
            }
            std::shared_ptr<Document> document(new Document(loaded.value(), packageURL, std::move(collaborators)));
            Log::info(
                "Document init with package " + document->package_->identifierString() + " at " + packageURL.string());
            opened.complete(std::move(document));
        });
    return opened;
}

Document::Document(std::shared_ptr<Package> package, fs::path fileURL, Collaborators collaborators)
    : package_(std::move(package))
    , fileURL_(std::move(fileURL))
    , collaborators_(std::move(collaborators))
{
}

Document::~Document() = default;

void Document::configure(LifecycleContext& lifecycle, bool loadPricing)
{
    if (!lifecycle.mode().isBuilderPreviewMode() || lifecycle.mode().isDirectPackageLoad())
        bindToDevice(lifecycle);
    else
        bindToBuilder(lifecycle);

    webContent_ = lifecycle.signKitManager();
    if (webContent_) {
        if (package_->url)
            webContent_->startSession(
                webbridge::baseResourcePath(fs::absolute(*package_->url)), package_->currentLocale());
        else
            webContent_->stopAndCleanup();
    }

    applyPollingInterval(lifecycle);
    // Weak both ways: the document's owner decides its life, and the lifecycle outlives it.
    const std::weak_ptr<Document> weakDocument = weak_from_this();
    const std::weak_ptr<LifecycleContext> weakLifecycle = lifecycle.weakContext();
    configurationChangedToken_
        = platform::NotificationCenter::defaultCenter().observe(std::string(configurationDidChangeNotification), {},
            platform::DispatchQueue::main(), [weakDocument, weakLifecycle](const platform::Notification&) {
                const auto document = weakDocument.lock();
                const auto owner = weakLifecycle.lock();
                if (document && owner)
                    document->applyPollingInterval(*owner);
            });

    if (loadPricing) {
        auto completion = [](PricingManager::Outcome outcome) { handleDynamicFeedLoad(outcome); };
        if (collaborators_.loadPricing) {
            collaborators_.loadPricing(lifecycle, package_, std::move(completion));
        } else if (const auto session = lifecycle.session()) {
            PricingManager(lifecycle.weakContext().lock(), session->userDefaults())
                .loadPricingData(package_, std::move(completion));
        }
    }

    if (collaborators_.packageConfigured)
        collaborators_.packageConfigured(package_);
    if (collaborators_.tracker)
        package_->setTracker(collaborators_.tracker);
}

void Document::bindToDevice(LifecycleContext& lifecycle)
{
    const auto& session = lifecycle.session();
    if (!session)
        return;
    auto heroes = heroProductsFrom(session->bootstrappedHeroProducts().value_or(std::vector<Product>{}));
    if (session->userDefaults()->boolForKey(std::string(uiTestArgument)))
        heroes = {uiTestHeroProduct(*session->userDefaults())};
    package_->setAccessories(
        accessoriesFrom(session->bootstrappedAccessoryProducts().value_or(std::vector<Product>{})));
    package_->setHeroProducts(std::move(heroes));
    if (auto store = session->bootstrappedStore())
        package_->setStore(std::move(*store));
    else
        sendEvent(SystemEventType::error, "Can't set store for package");
    package_->setCurrentLocale(session->bootstrappedLocale().value_or(LocalizationManager::currentLocaleIdentifier()));
}

void Document::bindToBuilder(LifecycleContext& lifecycle)
{
    if (!package_->url) {
        sendEvent(SystemEventType::error, "Error: package with no URL: " + package_->identifierString());
        return;
    }
    const auto folder = *package_->url;

    auto settings
        = collaborators_.appliedRuntimePreviewSettings ? collaborators_.appliedRuntimePreviewSettings() : std::nullopt;
    if (!settings) {
        const auto bytes = readWholeFile(packageSideFile(folder, runtimePreviewSettingsExtension));
        if (bytes) {
            if (auto decoded = core::decodeJSON<core::RuntimePreviewSettings>(*bytes); decoded.isSuccess())
                settings = std::move(decoded).value();
        }
        if (!settings)
            sendEvent(
                SystemEventType::error, "Can't get the runtime preview settings for " + package_->identifierString());
    }
    if (settings) {
        const bool attractLoopDisabled = settings->isAttractLoopDisabled;
        package_->applyRuntimePreviewSettings(std::move(*settings));
        if (attractLoopDisabled)
            lifecycle.simulatorStatusChanged(false);
    }

    // The selected page is optional: a builder that selected none leaves no file, and that is no
    // error. A file that is there and does not read is one.
    const auto selectedPageFile = packageSideFile(folder, SelectedPageFile::fileExtension);
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(selectedPageFile, missing)))
        return;
    const auto bytes = readWholeFile(selectedPageFile);
    if (const auto page = bytes ? SelectedPageFile::decode(*bytes) : std::nullopt)
        selectedPage_ = page;
    else
        sendEvent(
            SystemEventType::error, "Can't decode the selected page settings for " + package_->identifierString());
}

namespace {

// The package's content file of the locale that cannot be read, with why: the combined file when
// there is one, else the locale's own. None when it reads or there is none (a locale without
// content shows its texts' keys, not an error).
std::optional<std::string> unreadableContentFile(const fs::path& package, const std::string& locale)
{
    const auto read = [](const fs::path& file) -> std::optional<std::string> {
        std::error_code sizeError;
        if (const auto size = fs::file_size(file, sizeError); !sizeError && size > core::maximumPackageFileBytes)
            return "it has " + std::to_string(size) + " bytes; a package file may have at most "
                + std::to_string(core::maximumPackageFileBytes);
        auto bytes = core::readPackageFile(file);
        if (bytes.isFailure())
            return bytes.error().description();
        if (auto content = core::decodeContentData(bytes.value()); content.isFailure())
            return content.error().description();
        return std::nullopt;
    };
    std::error_code error;
    const auto combined = package / core::PackageFileNames::combinedContentData;
    if (fs::exists(combined, error) && !read(combined))
        return std::nullopt;
    if (!core::isSafeLocaleIdentifier(locale))
        return std::nullopt;
    const auto file = package / core::PackageFileNames::contentData / (locale + ".json");
    if (!fs::exists(file, error))
        return std::nullopt;
    if (auto reason = read(file))
        return file.string() + ": " + *reason;
    return std::nullopt;
}

} // namespace

std::shared_ptr<core::Page> Document::shownPage() const
{
    // Only a builder's preview selects a page (the side file is read in its binding alone).
    if (selectedPage_) {
        if (auto selected = package_->page(*selectedPage_))
            return selected;
    }
    const auto settings = package_->settings();
    return settings ? package_->page(settings->landingPage()) : nullptr;
}

bool Document::contentDataRead(const std::string& locale)
{
    // The package reads its content as the page's bindings would (the shown locale's file, the
    // first time; the others later), so that file is decoded once: only when it did not read is it
    // read again, for the reason.
    package_->contentData(locale);
    return package_->isContentDataLoaded(locale);
}

std::optional<std::string> Document::pageRefusal(core::Page& page)
{
    if (const auto found = pageChecks_.find(page.identifier()); found != pageChecks_.end())
        return found->second;
    const std::string name = page.settings ? page.settings->name() : page.identifierString();
    const fs::path folder = (package_->url ? *package_->url : fs::path())
        / (page.identifierString() + "." + std::string(core::FileExtension::qvpg));
    const fs::path file = folder / core::Page::viewDataFileName;
    std::optional<std::string> refusal;
    const auto check = ui::checkViewDataTree(page.encodedViewData());
    for (const auto& finding : check.findings)
        Log::error("Page " + name + ": " + file.string() + ": node " + finding.node + ": " + finding.reason
            + " (the value is left out)");
    if (check.refusal)
        refusal = file.string() + ": " + *check.refusal;
    else if (package_->url && !contentDataRead(package_->currentLocale()))
        refusal = unreadableContentFile(*package_->url, package_->currentLocale());
    if (refusal)
        Log::error("Page " + name + " cannot be shown: " + *refusal);
    pageChecks_.emplace(page.identifier(), refusal);
    return refusal;
}

void Document::applyPollingInterval(LifecycleContext& lifecycle)
{
    const auto& configuration = lifecycle.configuration();
    package_->personalizedComparePollingInterval
        = configuration ? configuration->real(pollingIntervalKey, defaultPollingInterval) : defaultPollingInterval;
}

void Document::close()
{
    configurationChangedToken_ = platform::AnyCancellable();
    if (webContent_)
        webContent_->stopAndCleanup();
    package_->close();
    Log::info("Document did close package " + package_->identifierString() + " at "
        + (package_->url ? package_->url->string() : std::string("?")));
}

void Document::handleDynamicFeedLoad(const Outcome& outcome)
{
    if (outcome.isFailure()) {
        sendEvent(SystemEventType::error, "Dynamic feed load error: " + outcome.error().description());
        return;
    }
    sendEvent(SystemEventType::info, "Dynamic feed loaded successfully");
    platform::NotificationCenter::defaultCenter().post(std::string(Package::contentRefreshedNotification));
}

std::vector<std::shared_ptr<ui::ViewData>> Document::allPreLoadableWebViews(
    const Package& package, const ui::ContentProvider& contentProvider)
{
    auto kept = webViewNodes(package, [&](const ui::ViewData& node) { return preloads(node, contentProvider); });
    Log::debug("Web: allPreLoadableWebViews count=" + std::to_string(kept.size()));
    return kept;
}

std::vector<std::shared_ptr<webbridge::WKWebView>> Document::createWKWebViews(
    const std::vector<std::shared_ptr<ui::ViewData>>& nodes, const ui::ContentProvider& contentProvider,
    bool isInspectable, webbridge::Session* session)
{
    std::vector<std::shared_ptr<webbridge::WKWebView>> webViews;
    auto& target = session ? *session : webbridge::Session::shared();
    for (const auto& node : nodes) {
        if (!node || !isWebViewNode(*node) || !preloads(*node, contentProvider))
            continue;
        const auto info = ui::resolvedValue(*node, &ui::ViewData::webViewInfo, contentProvider);
        const auto viewKey = ui::resolvedValue(*node, &ui::ViewData::viewKey, contentProvider);
        const auto rootDirectory = contentProvider.webContentPath(*node, viewKey);
        auto webView = target.createWKWebView(
            node->identifier(), rootDirectory, info.routePath, isInspectable, node->showsIndicators());
        Log::debug("Web: WKWebView=" + addressText(webView.get()) + " id=" + node->identifier().uuidString()
            + " rootDir=" + rootDirectory + " route=" + info.routePath);
        // Without a display or a started session the session makes none; nothing to keep then.
        if (webView)
            webViews.push_back(std::move(webView));
    }
    return webViews;
}

std::vector<std::shared_ptr<ui::ViewData>> Document::allWebViews(
    const Package& package, const ui::ContentProvider& contentProvider)
{
    (void)contentProvider;
    auto kept = webViewNodes(package, [](const ui::ViewData&) { return true; });
    Log::debug("SignKit: allWebViews count=" + std::to_string(kept.size()));
    return kept;
}

} // namespace vitrane::app
