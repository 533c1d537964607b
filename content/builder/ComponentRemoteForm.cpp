// The component's side of the builder server's forms.
#include <algorithm>
#include <climits>

#include "content/builder/RecordRemoteForms.h"
#include "content/components/Component.h"
#include "content/components/ComponentError.h"
#include "content/components/LocalPersistentComponentData.h"
#include "content/files/JSONCoding.h"
#include "foundation/logging/Log.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {
constexpr std::int64_t newestComponentFormat = 6;
} // namespace

std::optional<std::string> Component::encode(std::int64_t userID) const
{
    RemoteEncodedData form{.identifier = manifest.identifier,
        .type = std::string(entityType),
        .status = std::string(foundation::rawValue(status)),
        .name = settings->name(),
        .dsId = userID,
        .quelmDsGroup = quelmDsGroup,
        .frameworkVersion = manifest.componentVersion,
        .internalProperties = {},
        .viewLayout = encodedViewData(),
        .components = {},
        .version = contentVersion};
    for (const auto& component : components)
        form.components.push_back(component->identifier());
    return remote::encodedForm(std::move(form), properties());
}

Component::Failure Component::update(std::string_view data)
{
    Log::info("Updating component " + identifierString() + " from remote data.");
    auto decoded = foundation::coding::decode<RemoteDecodedData>(data, remote::decoding);
    if (decoded.isFailure())
        return ComponentError(ComponentError::Kind::cantDecodeServerData);
    const auto& form = decoded.value();
    if (form.frameworkVersion > newestComponentFormat)
        return ComponentError(ComponentError::Kind::unsupportedVersion);
    // Everything is checked before anything is taken, so a form that fails changes nothing.
    auto internal = remote::internalObject(form.internalProperties);
    if (form.identifier != manifest.identifier || form.type != entityType)
        return ComponentError(ComponentError::Kind::inconsistentData);
    std::shared_ptr<ui::ViewData> tree;
    if (form.viewLayout && !form.viewLayout->empty()) {
        auto read = decodeViewDataOnLargeStack(*form.viewLayout);
        if (read.isFailure())
            return foundation::AnyError(read.error());
        tree = std::move(read.value());
    }

    if (internal) {
        auto applied = applyInternalProperties(*form.internalProperties);
        if (applied.isFailure())
            return applied.error();
        setProperties(std::move(*internal));
    }
    settings->setName(form.name);
    settings->created = remote::serverDate(form.creationDate);
    settings->modified = remote::serverDate(form.lastModifiedDate);
    isNewerFormatThanServer = form.frameworkVersion < manifest.componentVersion;
    manifest.componentVersion = static_cast<int>(std::max<std::int64_t>(form.frameworkVersion, INT_MIN));
    contentVersion = form.version;
    quelmDsGroup = form.quelmDsGroup;
    componentIdentifiers = remote::identifiers(form.components);
    if (auto newStatus = foundation::fromRawValue<Status>(form.status))
        status = *newStatus;
    if (tree)
        setDecodedViewData(std::move(tree));
    containingPages = remote::identifiers(form.relatedPages.value_or(std::vector<std::string>{}));
    containingComponents = remote::identifiers(form.relatedComponents.value_or(std::vector<std::string>{}));
    Log::info("Updated component " + identifierString() + " from remote data.");
    return std::nullopt;
}

Component::Failure Component::updateFromSaveResponse(std::string_view data)
{
    auto answer = foundation::coding::decode<ServerSaveResponse>(data, remote::decoding);
    if (answer.isFailure())
        return ComponentError(ComponentError::Kind::cantDecodeServerData);
    contentVersion = answer.value().version;
    return std::nullopt;
}

} // namespace vitrane::core
