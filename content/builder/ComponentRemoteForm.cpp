#include "content/builder/ComponentRemoteForm.h"

#include <algorithm>
#include <climits>

#include "content/builder/ComponentError.h"
#include "content/builder/RecordRemoteForms.h"
#include "content/components/Component.h"
#include "content/components/LocalPersistentComponentData.h"
#include "content/files/JSONCoding.h"
#include "foundation/logging/Log.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {
constexpr std::int64_t newestComponentFormat = 6;
} // namespace

std::optional<std::string> encodeRemoteForm(const Component& component, std::int64_t userID)
{
    RecordRemoteEncodedData form{.identifier = component.manifest.identifier,
        .type = std::string(Component::entityType),
        .status = std::string(foundation::rawValue(component.status)),
        .name = component.settings->name(),
        .dsId = userID,
        .quelmDsGroup = component.quelmDsGroup,
        .frameworkVersion = component.manifest.componentVersion,
        .internalProperties = {},
        .viewLayout = component.encodedViewData(),
        .components = {},
        .version = component.contentVersion};
    for (const auto& nested : component.components)
        form.components.push_back(nested->identifier());
    return remote::encodedForm(std::move(form), component.properties());
}

std::optional<foundation::AnyError> updateFromRemoteForm(Component& component, std::string_view data)
{
    Log::info("Updating component " + component.identifierString() + " from remote data.");
    auto decoded = foundation::coding::decode<ComponentRemoteDecodedData>(data, remote::decoding);
    if (decoded.isFailure())
        return ComponentError(ComponentError::Kind::cantDecodeServerData);
    const auto& form = decoded.value();
    if (form.frameworkVersion > newestComponentFormat)
        return ComponentError(ComponentError::Kind::unsupportedVersion);
    // Everything is checked before anything is taken, so a form that fails changes nothing.
    auto internal = remote::internalObject(form.internalProperties);
    if (form.identifier != component.manifest.identifier || form.type != Component::entityType)
        return ComponentError(ComponentError::Kind::inconsistentData);
    std::shared_ptr<ui::ViewData> tree;
    if (form.viewLayout && !form.viewLayout->empty()) {
        auto read = decodeViewDataOnLargeStack(*form.viewLayout);
        if (read.isFailure())
            return foundation::AnyError(read.error());
        tree = std::move(read.value());
    }

    if (internal) {
        auto applied = component.applyInternalProperties(*form.internalProperties);
        if (applied.isFailure())
            return applied.error();
        component.setProperties(std::move(*internal));
    }
    component.settings->setName(form.name);
    component.settings->created = remote::serverDate(form.creationDate);
    component.settings->modified = remote::serverDate(form.lastModifiedDate);
    component.isNewerFormatThanServer = form.frameworkVersion < component.manifest.componentVersion;
    component.manifest.componentVersion = static_cast<int>(std::max<std::int64_t>(form.frameworkVersion, INT_MIN));
    component.contentVersion = form.version;
    component.quelmDsGroup = form.quelmDsGroup;
    component.componentIdentifiers = remote::identifiers(form.components);
    if (auto newStatus = foundation::fromRawValue<Component::Status>(form.status))
        component.status = *newStatus;
    if (tree)
        component.setDecodedViewData(std::move(tree));
    component.containingPages = remote::identifiers(form.relatedPages.value_or(std::vector<std::string>{}));
    component.containingComponents = remote::identifiers(form.relatedComponents.value_or(std::vector<std::string>{}));
    Log::info("Updated component " + component.identifierString() + " from remote data.");
    return std::nullopt;
}

std::optional<foundation::AnyError> updateFromSaveResponse(Component& component, std::string_view data)
{
    auto answer = foundation::coding::decode<ServerSaveResponse>(data, remote::decoding);
    if (answer.isFailure())
        return ComponentError(ComponentError::Kind::cantDecodeServerData);
    component.contentVersion = answer.value().version;
    return std::nullopt;
}

} // namespace vitrane::core
