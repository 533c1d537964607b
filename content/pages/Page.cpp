#include "content/pages/Page.h"

#include <algorithm>

#include "content/components/Component.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/files/PackageFolder.h"
#include "content/pages/LocalPersistentPageData.h"
#include "foundation/logging/Log.h"
#include "viewengine/node/ViewData.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace vitrane::core {

namespace fs = std::filesystem;
using foundation::AnyError;

Page::Page(foundation::UUID identifier)
    : properties_(std::make_unique<boost::json::object>())
{
    manifest.identifier = identifier;
}

Page::~Page() = default;

std::shared_ptr<Page> Page::make(foundation::UUID identifier)
{
    return std::make_shared<Page>(identifier);
}

std::shared_ptr<Page> Page::make(std::string name)
{
    auto page = make(foundation::UUID::random());
    page->settings->setName(std::move(name));
    return page;
}

void Page::setProperties(boost::json::object properties)
{
    *properties_ = std::move(properties);
}

void Page::setEncodedViewData(std::string bytes)
{
    encodedViewData_ = std::move(bytes);
    decodedViewDataCache_.reset();
}

std::shared_ptr<ui::ViewData> Page::decodedViewData()
{
    if (!decodedViewDataCache_ && !encodedViewData_.empty()) {
        if (auto tree = decodeViewDataOnLargeStack(encodedViewData_); tree.isSuccess())
            decodedViewDataCache_ = std::move(tree.value());
    }
    if (decodedViewDataCache_) {
        decodedViewDataCache_->isRootView = true;
        return decodedViewDataCache_;
    }
    return std::make_shared<ui::ViewData>();
}

void Page::setDecodedViewData(std::shared_ptr<ui::ViewData> tree)
{
    if (!tree)
        tree = std::make_shared<ui::ViewData>();
    decodedViewDataCache_ = tree;
    auto encoded = encodeOnLargeStack(*tree);
    if (encoded.isFailure()) {
        // The bytes of the last tree that could be written stay, so the folder keeps a tree.
        foundation::logging::Log::error([&] {
            return "Page " + identifierString() + ": the view tree cannot be encoded: " + encoded.error().description();
        });
        return;
    }
    encodedViewData_ = std::move(encoded.value());
}

void Page::modifyDecodedViewData(const std::function<void(ui::ViewData&)>& change)
{
    auto tree = decodedViewData();
    change(*tree);
    setDecodedViewData(std::move(tree));
}

void Page::close()
{
    foundation::logging::Log::debug([&] { return "Closing page " + identifierString(); });
    decodedViewDataCache_.reset();
}

void Page::rebuildComponentIdentifiers()
{
    componentIdentifiers.clear();
    for (const auto& component : components_)
        componentIdentifiers.push_back(component->identifier());
    sortDescending(componentIdentifiers);
}

void Page::addComponent(std::shared_ptr<Component> component)
{
    components_.push_back(std::move(component));
    rebuildComponentIdentifiers();
}

void Page::removeComponent(const foundation::UUID& identifier)
{
    std::erase_if(components_, [&](const auto& component) { return component->identifier() == identifier; });
    rebuildComponentIdentifiers();
}

void Page::removeComponent(const std::shared_ptr<Component>& component)
{
    removeComponent(foundation::UUID(component->identifier()));
}

bool Page::isEqual(Page& other, bool compareComponents)
{
    if (!(manifest == other.manifest) || status != other.status || contentVersion != other.contentVersion
        || !(*settings == *other.settings) || !(*decodedViewData() == *other.decodedViewData()))
        return false;
    if (!compareComponents)
        return componentIdentifiers == other.componentIdentifiers;
    if (components_.size() != other.components_.size())
        return false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (!components_[i]->isEqual(*other.components_[i], false))
            return false;
    }
    return true;
}

foundation::Result<std::shared_ptr<Page>, AnyError> Page::read(
    const fs::path& /*packageURL*/, const fs::path& pageURL, std::optional<foundation::UUID> identifier)
{
    using Outcome = foundation::Result<std::shared_ptr<Page>, AnyError>;
    auto page = make(foundation::UUID::random());
    const auto manifestText = readPackageFile(pageURL / manifestFileName);
    if (manifestText.isFailure())
        return Outcome::failure(manifestText.error());
    auto manifest = foundation::coding::decode<PageManifest>(manifestText.value());
    if (manifest.isFailure())
        return Outcome::failure(AnyError(manifest.error()));
    page->manifest = std::move(manifest.value());
    if (identifier)
        page->manifest.identifier = *identifier;
    // Written by the version 6 storage; the local data's settings, when there are some, win.
    if (const auto settingsText = readPackageFile(pageURL / settingsFileName); settingsText.isSuccess()) {
        if (auto settings = decodeJSON<std::shared_ptr<Settings>>(settingsText.value()); settings.isSuccess())
            page->settings = std::move(settings.value());
    }
    if (page->manifest.pageVersion == legacyPageVersion) {
        if (auto failure = page->readLegacyLocalFiles(pageURL))
            return Outcome::failure(std::move(*failure));
        return Outcome::success(std::move(page));
    }
    if (auto failure = page->readLocalFiles(pageURL))
        return Outcome::failure(std::move(*failure));
    auto viewData = readPackageFile(pageURL / viewDataFileName);
    if (viewData.isFailure())
        return Outcome::failure(viewData.error());
    page->setEncodedViewData(std::move(viewData.value()));
    return Outcome::success(std::move(page));
}

Page::Failure Page::readProperties(const fs::path& folder)
{
    const auto text = readPackageFile(folder / manifest.propertiesFileName());
    if (text.isFailure())
        return text.error();
    auto properties = parsePackageProperties(text.value());
    if (properties.isFailure())
        return properties.error();
    setProperties(std::move(properties.value()));
    return std::nullopt;
}

std::optional<std::string> Page::storedRecordText() const
{
    const auto* value = properties_->if_contains(pageDataKey);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

Page::Failure Page::readLocalFiles(const fs::path& folder)
{
    std::error_code error;
    if (!fs::exists(folder / manifest.propertiesFileName(), error) || error)
        return std::nullopt;
    if (auto failure = readProperties(folder))
        return failure;
    const auto text = storedRecordText();
    if (!text)
        return std::nullopt;
    auto record = decodeJSON<LocalPersistentPageData>(*text);
    if (record.isFailure())
        return std::nullopt;
    auto& data = record.value();
    settings = data.settings;
    if (const auto stored = foundation::fromRawValue<Status>(data.status))
        status = *stored;
    contentVersion = data.contentVersion;
    duplicateOfPage = data.duplicateOfPage;
    containingPackages = data.containingPackages.value_or(std::vector<foundation::UUID>{});
    quelmDsGroup = data.quelmProject->dsGroup().id;
    componentIdentifiers = data.componentIdentifiers;
    return std::nullopt;
}

Page::Failure Page::readLegacyLocalFiles(const fs::path& folder)
{
    if (auto failure = readProperties(folder))
        return failure;
    const auto text = storedRecordText();
    if (!text)
        return std::nullopt;
    auto record = decodeJSON<LocalPersistentPageData_v3>(*text);
    if (record.isFailure())
        return std::nullopt;
    auto& data = record.value();
    settings = data.settings;
    if (const auto stored = foundation::fromRawValue<Status>(data.status))
        status = *stored;
    auto tree = decodeViewDataOnLargeStack(data.viewData);
    if (tree.isFailure())
        return AnyError(tree.error());
    setDecodedViewData(std::move(tree.value()));
    quelmDsGroup = data.quelmProject->dsGroup().id;
    componentIdentifiers = data.componentIdentifiers;
    return std::nullopt;
}

foundation::Result<std::string, AnyError> Page::encodeTree()
{
    using Outcome = foundation::Result<std::string, AnyError>;
    auto encoded = encodeOnLargeStack(*decodedViewData());
    if (encoded.isFailure())
        return Outcome::failure(AnyError(encoded.error()));
    return Outcome::success(std::move(encoded.value()));
}

Page::Failure Page::write(const fs::path& folder)
{
    if (auto failure = createPackageFolderIfNeeded(folder))
        return failure;
    if (auto failure = writeManifest(folder))
        return failure;
    if (auto failure = writeLocalFiles(folder))
        return failure;
    auto tree = encodeTree();
    if (tree.isFailure())
        return tree.error();
    encodedViewData_ = tree.value();
    return writePackageFile(folder / viewDataFileName, encodedViewData_);
}

Page::Failure Page::writeManifest(const fs::path& folder)
{
    manifest.pageVersion = currentPageVersion;
    const auto text = foundation::coding::encode(manifest);
    if (text.isFailure())
        return AnyError(text.error());
    return writePackageFile(folder / manifestFileName, text.value());
}

Page::Failure Page::writeLocalFiles(const fs::path& folder)
{
    // Components are loaded only by the package import; without them the stored list is the truth.
    std::vector<foundation::UUID> identifiers = componentIdentifiers;
    if (!components_.empty()) {
        identifiers.clear();
        for (const auto& component : components_)
            identifiers.push_back(component->identifier());
    }
    const auto record = LocalPersistentPageData::make(settings, std::string(foundation::rawValue(status)),
        std::move(identifiers), contentVersion, containingPackages, duplicateOfPage);
    const auto recordText = encodeJSON(record);
    if (recordText.isFailure())
        return AnyError(recordText.error());
    (*properties_)[pageDataKey] = recordText.value();
    const auto bytes = foundation::coding::encode(*properties_);
    if (bytes.isFailure())
        return AnyError(bytes.error());
    return writePackageFile(folder / propertiesFileName, bytes.value());
}

void Page::save(const fs::path& folder)
{
    const auto log = [&](const char* what, const AnyError& error) {
        foundation::logging::Log::error(
            [&] { return "Page " + identifierString() + ": " + what + " not written: " + error.description(); });
    };
    if (const auto failure = writeLocalFiles(folder))
        log("the properties were", *failure);
    auto tree = encodeTree();
    if (tree.isFailure()) {
        log("the view tree was", tree.error());
        return;
    }
    encodedViewData_ = tree.value();
    if (const auto failure = writePackageFile(folder / viewDataFileName, encodedViewData_))
        log("the view tree was", *failure);
}

foundation::Result<std::optional<LocalPersistentPageData>, AnyError> Page::applyInternalProperties(
    std::string_view bytes)
{
    using Outcome = foundation::Result<std::optional<LocalPersistentPageData>, AnyError>;
    auto properties = parsePackageProperties(bytes);
    if (properties.isFailure())
        return Outcome::failure(properties.error());
    setProperties(std::move(properties.value()));
    const auto text = storedRecordText();
    if (!text)
        return Outcome::success(std::nullopt);
    auto record = decodeJSON<LocalPersistentPageData>(*text);
    if (record.isFailure())
        return Outcome::success(std::nullopt);
    settings = record.value().settings;
    return Outcome::success(std::move(record.value()));
}

} // namespace vitrane::core
