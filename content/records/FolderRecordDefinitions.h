#pragma once

// The member definitions of FolderRecord, for the one source of each kind that instantiates it
// (`template class FolderRecord<Kind>;`). The kind's nested components are used through their
// interface only when the template is instantiated: that source includes Component.h, so the
// records stay below the components.

#include <algorithm>
#include <type_traits>

#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/files/PackageFolder.h"
#include "content/records/FolderRecord.h"
#include "foundation/logging/Log.h"
#include "viewengine/node/ViewData.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace vitrane::core {

template <typename Kind>
FolderRecord<Kind>::FolderRecord(foundation::UUID identifier)
    : properties_(std::make_unique<boost::json::object>())
{
    manifest.identifier = identifier;
}

template <typename Kind> FolderRecord<Kind>::~FolderRecord() = default;

template <typename Kind> void FolderRecord<Kind>::setProperties(boost::json::object properties)
{
    *properties_ = std::move(properties);
}

template <typename Kind> void FolderRecord<Kind>::setEncodedViewData(std::string bytes)
{
    encodedViewData_ = std::move(bytes);
    decodedViewDataCache_.reset();
}

template <typename Kind> std::shared_ptr<ui::ViewData> FolderRecord<Kind>::decodedViewData()
{
    if (!decodedViewDataCache_ && !encodedViewData_.empty()) {
        if (auto tree = decodeViewDataOnLargeStack(encodedViewData_); tree.isSuccess())
            decodedViewDataCache_ = std::move(tree.value());
    }
    if (decodedViewDataCache_) {
        if constexpr (Kind::marksRootView)
            decodedViewDataCache_->isRootView = true;
        return decodedViewDataCache_;
    }
    return std::make_shared<ui::ViewData>();
}

template <typename Kind> void FolderRecord<Kind>::setDecodedViewData(std::shared_ptr<ui::ViewData> tree)
{
    if (!tree)
        tree = std::make_shared<ui::ViewData>();
    decodedViewDataCache_ = tree;
    auto encoded = encodeOnLargeStack(*tree);
    if (encoded.isFailure()) {
        // The bytes of the last tree that could be written stay, so the folder keeps a tree.
        foundation::logging::Log::error([&] {
            return std::string(Kind::name) + " " + identifierString()
                + ": the view tree cannot be encoded: " + encoded.error().description();
        });
        return;
    }
    encodedViewData_ = std::move(encoded.value());
}

template <typename Kind>
void FolderRecord<Kind>::modifyDecodedViewData(const std::function<void(ui::ViewData&)>& change)
{
    auto tree = decodedViewData();
    change(*tree);
    setDecodedViewData(std::move(tree));
}

template <typename Kind> void FolderRecord<Kind>::rebuildComponentIdentifiers()
{
    componentIdentifiers.clear();
    for (const auto& component : self().nestedComponents())
        componentIdentifiers.push_back(component->identifier());
    Kind::sortIdentifiers(componentIdentifiers);
}

template <typename Kind> void FolderRecord<Kind>::addComponent(std::shared_ptr<Component> component)
{
    self().nestedComponents().push_back(std::move(component));
    rebuildComponentIdentifiers();
}

template <typename Kind> void FolderRecord<Kind>::removeComponent(const foundation::UUID& identifier)
{
    std::erase_if(
        self().nestedComponents(), [&](const auto& component) { return component->identifier() == identifier; });
    rebuildComponentIdentifiers();
}

template <typename Kind> void FolderRecord<Kind>::removeComponent(const std::shared_ptr<Component>& component)
{
    // Read through the kind's own list type: Component is complete only where the kind instantiates.
    using Nested = typename std::remove_cvref_t<decltype(self().nestedComponents())>::value_type;
    const Nested& nested = component;
    removeComponent(foundation::UUID(nested->identifier()));
}

template <typename Kind> bool FolderRecord<Kind>::isEqual(Record& other, bool includingComponents)
{
    if (!(manifest == other.manifest) || status != other.status || contentVersion != other.contentVersion
        || !(*settings == *other.settings) || !(*decodedViewData() == *other.decodedViewData()))
        return false;
    if (!includingComponents)
        return componentIdentifiers == other.componentIdentifiers;
    const auto& mine = self().nestedComponents();
    const auto& theirs = other.nestedComponents();
    if (mine.size() != theirs.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i]->isEqual(*theirs[i], false))
            return false;
    }
    return true;
}

template <typename Kind>
foundation::Result<std::shared_ptr<typename Kind::Record>, foundation::AnyError> FolderRecord<Kind>::read(
    const std::filesystem::path& /*containerURL*/, const std::filesystem::path& folderURL,
    std::optional<foundation::UUID> identifier)
{
    using Outcome = foundation::Result<std::shared_ptr<Record>, foundation::AnyError>;
    auto record = Record::make(foundation::UUID::random());
    const auto manifestText = readPackageFile(folderURL / manifestFileName);
    if (manifestText.isFailure())
        return Outcome::failure(manifestText.error());
    auto manifest = foundation::coding::decode<Manifest>(manifestText.value());
    if (manifest.isFailure())
        return Outcome::failure(foundation::AnyError(manifest.error()));
    record->manifest = std::move(manifest.value());
    if (identifier)
        record->manifest.identifier = *identifier;
    if constexpr (!Kind::settingsFileName.empty()) {
        // Written by an older storage; the local data's settings, when there are some, win.
        if (const auto settingsText = readPackageFile(folderURL / Kind::settingsFileName); settingsText.isSuccess()) {
            if (auto settings = decodeJSON<std::shared_ptr<Settings>>(settingsText.value()); settings.isSuccess())
                record->settings = std::move(settings.value());
        }
    }
    if (Kind::version(record->manifest) == Kind::legacyVersion) {
        if (auto failure = record->readLegacyLocalRecord(folderURL))
            return Outcome::failure(std::move(*failure));
        return Outcome::success(std::move(record));
    }
    if (auto failure = record->readLocalRecord(folderURL))
        return Outcome::failure(std::move(*failure));
    auto viewData = readPackageFile(folderURL / viewDataFileName);
    if (viewData.isFailure())
        return Outcome::failure(viewData.error());
    record->setEncodedViewData(std::move(viewData.value()));
    return Outcome::success(std::move(record));
}

template <typename Kind> auto FolderRecord<Kind>::readProperties(const std::filesystem::path& folder) -> Failure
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

template <typename Kind> template <typename Data> std::optional<Data> FolderRecord<Kind>::storedRecord() const
{
    const auto* value = properties_->if_contains(Kind::dataKey);
    if (!value || !value->is_string())
        return std::nullopt;
    const auto& text = value->get_string();
    auto record = decodeJSON<Data>(std::string_view(text.data(), text.size()));
    if (record.isFailure())
        return std::nullopt;
    return std::move(record.value());
}

template <typename Kind> auto FolderRecord<Kind>::readLocalRecord(const std::filesystem::path& folder) -> Failure
{
    if constexpr (Kind::propertiesFileOptional) {
        std::error_code error;
        if (!std::filesystem::exists(folder / manifest.propertiesFileName(), error) || error)
            return std::nullopt;
    }
    if (auto failure = readProperties(folder))
        return failure;
    const auto record = storedRecord<LocalData>();
    if (!record)
        return std::nullopt;
    const auto& data = *record;
    settings = data.settings;
    if (const auto stored = foundation::fromRawValue<Status>(data.status))
        status = *stored;
    contentVersion = data.contentVersion;
    quelmDsGroup = data.quelmProject->dsGroup().id;
    componentIdentifiers = data.componentIdentifiers;
    self().takeLocalData(data);
    return std::nullopt;
}

template <typename Kind> auto FolderRecord<Kind>::readLegacyLocalRecord(const std::filesystem::path& folder) -> Failure
{
    if (auto failure = readProperties(folder))
        return failure;
    const auto record = storedRecord<typename Kind::LegacyLocalData>();
    if (!record)
        return std::nullopt;
    const auto& data = *record;
    settings = data.settings;
    if (const auto stored = foundation::fromRawValue<Status>(data.status))
        status = *stored;
    quelmDsGroup = data.quelmProject->dsGroup().id;
    auto tree = decodeViewDataOnLargeStack(data.viewData);
    if (tree.isFailure())
        return foundation::AnyError(tree.error());
    setDecodedViewData(std::move(tree.value()));
    componentIdentifiers = data.componentIdentifiers;
    return std::nullopt;
}

template <typename Kind> foundation::Result<std::string, foundation::AnyError> FolderRecord<Kind>::treeToWrite()
{
    using Outcome = foundation::Result<std::string, foundation::AnyError>;
    if constexpr (Kind::writesDecodedTree) {
        auto encoded = encodeOnLargeStack(*decodedViewData());
        if (encoded.isFailure())
            return Outcome::failure(foundation::AnyError(encoded.error()));
        encodedViewData_ = std::move(encoded.value());
    }
    return Outcome::success(encodedViewData_);
}

template <typename Kind> auto FolderRecord<Kind>::write(const std::filesystem::path& folder) -> Failure
{
    if (auto failure = createPackageFolderIfNeeded(folder))
        return failure;
    if (auto failure = writeManifest(folder))
        return failure;
    if (auto failure = writeLocalFiles(folder))
        return failure;
    auto tree = treeToWrite();
    if (tree.isFailure())
        return tree.error();
    return writePackageFile(folder / viewDataFileName, tree.value());
}

template <typename Kind> auto FolderRecord<Kind>::writeManifest(const std::filesystem::path& folder) -> Failure
{
    Kind::version(manifest) = Kind::currentVersion;
    const auto text = foundation::coding::encode(manifest);
    if (text.isFailure())
        return foundation::AnyError(text.error());
    return writePackageFile(folder / manifestFileName, text.value());
}

template <typename Kind> auto FolderRecord<Kind>::writeLocalFiles(const std::filesystem::path& folder) -> Failure
{
    // Nested components are loaded only by the package import; without them the stored list is
    // the truth.
    std::vector<foundation::UUID> identifiers = componentIdentifiers;
    if (const auto& components = self().nestedComponents(); !components.empty()) {
        identifiers.clear();
        for (const auto& component : components)
            identifiers.push_back(component->identifier());
    }
    const LocalData record = self().localDataToWrite(std::move(identifiers));
    const auto recordText = encodeJSON(record);
    if (recordText.isFailure())
        return foundation::AnyError(recordText.error());
    (*properties_)[Kind::dataKey] = recordText.value();
    const auto bytes = foundation::coding::encode(*properties_);
    if (bytes.isFailure())
        return foundation::AnyError(bytes.error());
    return writePackageFile(folder / propertiesFileName, bytes.value());
}

template <typename Kind> void FolderRecord<Kind>::writeLocalFilesAndTree(const std::filesystem::path& folder)
{
    const auto log = [&](const char* what, const foundation::AnyError& error) {
        foundation::logging::Log::error([&] {
            return std::string(Kind::name) + " " + identifierString() + ": " + what
                + " not written: " + error.description();
        });
    };
    if (const auto failure = writeLocalFiles(folder))
        log("the properties were", *failure);
    auto tree = treeToWrite();
    if (tree.isFailure()) {
        log("the view tree was", tree.error());
        return;
    }
    if (const auto failure = writePackageFile(folder / viewDataFileName, tree.value()))
        log("the view tree was", *failure);
}

template <typename Kind>
foundation::Result<std::optional<typename Kind::LocalData>, foundation::AnyError>
FolderRecord<Kind>::applyInternalProperties(std::string_view bytes)
{
    using Outcome = foundation::Result<std::optional<LocalData>, foundation::AnyError>;
    auto properties = parsePackageProperties(bytes);
    if (properties.isFailure())
        return Outcome::failure(properties.error());
    setProperties(std::move(properties.value()));
    auto record = storedRecord<LocalData>();
    if (record)
        settings = record->settings;
    return Outcome::success(std::move(record));
}

} // namespace vitrane::core
