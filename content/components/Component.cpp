#include "content/components/Component.h"

#include <algorithm>

#include "content/components/LocalPersistentComponentData.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/files/PackageFolder.h"
#include "foundation/logging/Log.h"
#include "viewengine/node/ViewData.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace vitrane::core {

namespace fs = std::filesystem;
using foundation::AnyError;

Component::Component(foundation::UUID identifier)
    : properties_(std::make_unique<boost::json::object>())
{
    manifest.identifier = identifier;
}

Component::~Component() = default;

std::shared_ptr<Component> Component::make(foundation::UUID identifier)
{
    return std::make_shared<Component>(identifier);
}

void Component::setProperties(boost::json::object properties)
{
    *properties_ = std::move(properties);
}

void Component::setEncodedViewData(std::string bytes)
{
    encodedViewData_ = std::move(bytes);
    decodedViewDataCache_.reset();
}

std::shared_ptr<ui::ViewData> Component::decodedViewData()
{
    if (!decodedViewDataCache_) {
        if (auto tree = decodeViewDataOnLargeStack(encodedViewData_); tree.isSuccess())
            decodedViewDataCache_ = std::move(tree.value());
    }
    if (decodedViewDataCache_)
        return decodedViewDataCache_;
    return std::make_shared<ui::ViewData>();
}

void Component::setDecodedViewData(std::shared_ptr<ui::ViewData> tree)
{
    if (!tree)
        tree = std::make_shared<ui::ViewData>();
    decodedViewDataCache_ = tree;
    auto encoded = encodeOnLargeStack(*tree);
    if (encoded.isFailure()) {
        // The bytes of the last tree that could be written stay, so the folder keeps a tree.
        foundation::logging::Log::error([&] {
            return "Component " + identifierString()
                + ": the view tree cannot be encoded: " + encoded.error().description();
        });
        return;
    }
    encodedViewData_ = std::move(encoded.value());
}

void Component::modifyDecodedViewData(const std::function<void(ui::ViewData&)>& change)
{
    auto tree = decodedViewData();
    change(*tree);
    setDecodedViewData(std::move(tree));
}

void Component::rebuildComponentIdentifiers()
{
    componentIdentifiers.clear();
    for (const auto& component : components)
        componentIdentifiers.push_back(component->identifier());
    std::stable_sort(componentIdentifiers.begin(), componentIdentifiers.end(),
        [](const auto& a, const auto& b) { return a.uuidString() < b.uuidString(); });
}

void Component::addComponent(std::shared_ptr<Component> component)
{
    components.push_back(std::move(component));
    rebuildComponentIdentifiers();
}

void Component::removeComponent(const foundation::UUID& identifier)
{
    std::erase_if(components, [&](const auto& component) { return component->identifier() == identifier; });
    rebuildComponentIdentifiers();
}

void Component::removeComponent(const std::shared_ptr<Component>& component)
{
    removeComponent(foundation::UUID(component->identifier()));
    rebuildComponentIdentifiers();
}

bool Component::isEqual(Component& other, bool includingComponents)
{
    if (!(manifest == other.manifest) || status != other.status || contentVersion != other.contentVersion
        || !(*settings == *other.settings) || !(*decodedViewData() == *other.decodedViewData()))
        return false;
    if (!includingComponents)
        return componentIdentifiers == other.componentIdentifiers;
    if (components.size() != other.components.size())
        return false;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!components[i]->isEqual(*other.components[i], false))
            return false;
    }
    return true;
}

foundation::Result<std::shared_ptr<Component>, AnyError> Component::read(
    const fs::path& /*containerURL*/, const fs::path& componentURL, std::optional<foundation::UUID> identifier)
{
    using Outcome = foundation::Result<std::shared_ptr<Component>, AnyError>;
    auto component = make(foundation::UUID::random());
    const auto manifestText = readPackageFile(componentURL / manifestFileName);
    if (manifestText.isFailure())
        return Outcome::failure(manifestText.error());
    auto manifest = foundation::coding::decode<ComponentManifest>(manifestText.value());
    if (manifest.isFailure())
        return Outcome::failure(AnyError(manifest.error()));
    component->manifest = std::move(manifest.value());
    if (identifier)
        component->manifest.identifier = *identifier;
    if (component->manifest.componentVersion == 3) {
        if (auto failure = component->readLocalDataV3(componentURL))
            return Outcome::failure(std::move(*failure));
        return Outcome::success(std::move(component));
    }
    if (auto failure = component->readLocalData(componentURL))
        return Outcome::failure(std::move(*failure));
    auto viewData = readPackageFile(componentURL / viewDataFileName);
    if (viewData.isFailure())
        return Outcome::failure(viewData.error());
    component->setEncodedViewData(std::move(viewData.value()));
    return Outcome::success(std::move(component));
}

Component::Failure Component::readProperties(const fs::path& folder)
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

std::optional<std::string> Component::storedRecordText() const
{
    const auto* value = properties_->if_contains(componentDataKey);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

Component::Failure Component::readLocalData(const fs::path& folder)
{
    if (auto failure = readProperties(folder))
        return failure;
    const auto text = storedRecordText();
    if (!text)
        return std::nullopt;
    auto record = decodeJSON<LocalPersistentComponentData>(*text);
    if (record.isFailure())
        return std::nullopt;
    auto& data = record.value();
    settings = data.settings;
    if (const auto stored = foundation::fromRawValue<Status>(data.status))
        status = *stored;
    contentVersion = data.contentVersion;
    duplicateOfComponent = data.duplicateOfComponent;
    quelmDsGroup = data.quelmProject->dsGroup().id;
    containingPages = data.containingPages.value_or(std::vector<foundation::UUID>{});
    componentIdentifiers = data.componentIdentifiers;
    return std::nullopt;
}

Component::Failure Component::readLocalDataV3(const fs::path& folder)
{
    if (auto failure = readProperties(folder))
        return failure;
    const auto text = storedRecordText();
    if (!text)
        return std::nullopt;
    auto record = decodeJSON<LocalPersistentComponentData_v3>(*text);
    if (record.isFailure())
        return std::nullopt;
    auto& data = record.value();
    settings = data.settings;
    if (const auto stored = foundation::fromRawValue<Status>(data.status))
        status = *stored;
    quelmDsGroup = data.quelmProject->dsGroup().id;
    auto tree = decodeViewDataOnLargeStack(data.viewData);
    if (tree.isFailure())
        return AnyError(tree.error());
    setDecodedViewData(std::move(tree.value()));
    componentIdentifiers = data.componentIdentifiers;
    return std::nullopt;
}

Component::Failure Component::write(const fs::path& folder)
{
    if (auto failure = createPackageFolderIfNeeded(folder))
        return failure;
    if (auto failure = writeManifest(folder))
        return failure;
    if (auto failure = writeLocalFiles(folder))
        return failure;
    return writePackageFile(folder / viewDataFileName, encodedViewData_);
}

Component::Failure Component::writeManifest(const fs::path& folder)
{
    manifest.componentVersion = currentComponentVersion;
    const auto text = foundation::coding::encode(manifest);
    if (text.isFailure())
        return AnyError(text.error());
    return writePackageFile(folder / manifestFileName, text.value());
}

Component::Failure Component::writeLocalFiles(const fs::path& folder)
{
    // Nested components are loaded only by the package import; without them the stored list is
    // the truth.
    std::vector<foundation::UUID> identifiers = componentIdentifiers;
    if (!components.empty()) {
        identifiers.clear();
        for (const auto& component : components)
            identifiers.push_back(component->identifier());
    }
    const auto record = LocalPersistentComponentData::make(settings, std::string(foundation::rawValue(status)),
        std::move(identifiers), contentVersion, containingPages, duplicateOfComponent);
    const auto recordText = encodeJSON(record);
    if (recordText.isFailure())
        return AnyError(recordText.error());
    (*properties_)[componentDataKey] = recordText.value();
    const auto bytes = foundation::coding::encode(*properties_);
    if (bytes.isFailure())
        return AnyError(bytes.error());
    return writePackageFile(folder / propertiesFileName, bytes.value());
}

void Component::writeLocalFilesAndViewData(const fs::path& folder)
{
    const auto log = [&](const char* what, const AnyError& error) {
        foundation::logging::Log::error(
            [&] { return "Component " + identifierString() + ": " + what + " not written: " + error.description(); });
    };
    if (const auto failure = writeLocalFiles(folder))
        log("the properties were", *failure);
    if (const auto failure = writePackageFile(folder / viewDataFileName, encodedViewData_))
        log("the view tree was", *failure);
}

foundation::Result<std::optional<LocalPersistentComponentData>, AnyError> Component::applyInternalProperties(
    std::string_view bytes)
{
    using Outcome = foundation::Result<std::optional<LocalPersistentComponentData>, AnyError>;
    auto properties = parsePackageProperties(bytes);
    if (properties.isFailure())
        return Outcome::failure(properties.error());
    setProperties(std::move(properties.value()));
    const auto text = storedRecordText();
    if (!text)
        return Outcome::success(std::nullopt);
    auto record = decodeJSON<LocalPersistentComponentData>(*text);
    if (record.isFailure())
        return Outcome::success(std::nullopt);
    settings = record.value().settings;
    return Outcome::success(std::move(record.value()));
}

} // namespace vitrane::core
