// The page's side of the builder server's forms.
#include "content/builder/RecordRemoteForms.h"
#include "content/components/Component.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "content/pages/PageError.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {
constexpr std::int64_t newestPageFormat = 7;
} // namespace

std::optional<std::string> Page::encode(std::int64_t userID) const
{
    Log::info("Encoding data for page " + identifierString());
    RemoteEncodedData form{.identifier = manifest.identifier,
        .type = std::string(entityType),
        .status = std::string(foundation::rawValue(status)),
        .name = settings->name(),
        .dsId = userID,
        .quelmDsGroup = quelmDsGroup,
        .frameworkVersion = manifest.pageVersion,
        .internalProperties = {},
        .viewLayout = encodedViewData(),
        .components = {},
        .version = contentVersion};
    for (const auto& component : components())
        form.components.push_back(component->identifier());
    return remote::encodedForm(std::move(form), properties());
}

Page::Failure Page::update(std::string_view data)
{
    Log::info("Updating page " + identifierString() + " from remote data.");
    auto decoded = foundation::coding::decode<RemoteDecodedData>(data, remote::decoding);
    if (decoded.isFailure())
        return PageError(PageError::Kind::cantDecodeServerData);
    const auto& form = decoded.value();
    if (form.frameworkVersion > newestPageFormat)
        return PageError(PageError::Kind::unsupportedVersion);
    // Everything is checked before anything is taken, so a form that fails changes nothing.
    auto internal = remote::internalObject(form.internalProperties);
    if (form.identifier != manifest.identifier || form.type != entityType)
        return PageError(PageError::Kind::inconsistentData);

    settings->setName(form.name);
    if (internal) {
        // A record in the properties replaces the settings object, the name just set with it.
        auto applied = applyInternalProperties(*form.internalProperties);
        if (applied.isFailure())
            return applied.error();
        settings->created = remote::serverDate(form.creationDate);
        settings->modified = remote::serverDate(form.lastModifiedDate);
        setProperties(std::move(*internal));
    }
    isNewerFormatThanServer = form.frameworkVersion < manifest.pageVersion;
    contentVersion = form.version;
    if (auto newStatus = foundation::fromRawValue<Status>(form.status))
        status = *newStatus;
    quelmDsGroup = form.quelmDsGroup;
    componentIdentifiers = remote::identifiers(form.components);
    // The decoded tree goes with the old bytes: kept, it would be shown and written back over the
    // server's layout.
    if (form.viewLayout && !form.viewLayout->empty())
        setEncodedViewData(*form.viewLayout);
    containingPackages = remote::identifiers(form.relatedPackages.value_or(std::vector<std::string>{}));
    Log::info("Updated page " + identifierString() + " from remote data.");
    return std::nullopt;
}

Page::Failure Page::updateFromSaveResponse(std::string_view data)
{
    auto answer = foundation::coding::decode<ServerSaveResponse>(data, remote::decoding);
    if (answer.isFailure())
        return PageError(PageError::Kind::cantDecodeServerData);
    contentVersion = answer.value().version;
    return std::nullopt;
}

} // namespace vitrane::core
