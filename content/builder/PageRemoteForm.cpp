#include "content/builder/PageRemoteForm.h"

#include "content/builder/PageError.h"
#include "content/builder/RecordRemoteForms.h"
#include "content/components/Component.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {
constexpr std::int64_t newestPageFormat = 7;
} // namespace

std::optional<std::string> encodeRemoteForm(const Page& page, std::int64_t userID)
{
    Log::info("Encoding data for page " + page.identifierString());
    RecordRemoteEncodedData form{.identifier = page.manifest.identifier,
        .type = std::string(Page::entityType),
        .status = std::string(foundation::rawValue(page.status)),
        .name = page.settings->name(),
        .dsId = userID,
        .quelmDsGroup = page.quelmDsGroup,
        .frameworkVersion = page.manifest.pageVersion,
        .internalProperties = {},
        .viewLayout = page.encodedViewData(),
        .components = {},
        .version = page.contentVersion};
    for (const auto& component : page.components())
        form.components.push_back(component->identifier());
    return remote::encodedForm(std::move(form), page.properties());
}

std::optional<foundation::AnyError> updateFromRemoteForm(Page& page, std::string_view data)
{
    Log::info("Updating page " + page.identifierString() + " from remote data.");
    auto decoded = foundation::coding::decode<PageRemoteDecodedData>(data, remote::decoding);
    if (decoded.isFailure())
        return PageError(PageError::Kind::cantDecodeServerData);
    const auto& form = decoded.value();
    if (form.frameworkVersion > newestPageFormat)
        return PageError(PageError::Kind::unsupportedVersion);
    // Everything is checked before anything is taken, so a form that fails changes nothing.
    auto internal = remote::internalObject(form.internalProperties);
    if (form.identifier != page.manifest.identifier || form.type != Page::entityType)
        return PageError(PageError::Kind::inconsistentData);

    page.settings->setName(form.name);
    if (internal) {
        // A record in the properties replaces the settings object, the name just set with it.
        auto applied = page.applyInternalProperties(*form.internalProperties);
        if (applied.isFailure())
            return applied.error();
        page.settings->created = remote::serverDate(form.creationDate);
        page.settings->modified = remote::serverDate(form.lastModifiedDate);
        page.setProperties(std::move(*internal));
    }
    page.isNewerFormatThanServer = form.frameworkVersion < page.manifest.pageVersion;
    page.contentVersion = form.version;
    if (auto newStatus = foundation::fromRawValue<Page::Status>(form.status))
        page.status = *newStatus;
    page.quelmDsGroup = form.quelmDsGroup;
    page.componentIdentifiers = remote::identifiers(form.components);
    // The decoded tree goes with the old bytes: kept, it would be shown and written back over the
    // server's layout.
    if (form.viewLayout && !form.viewLayout->empty())
        page.setEncodedViewData(*form.viewLayout);
    page.containingPackages = remote::identifiers(form.relatedPackages.value_or(std::vector<std::string>{}));
    Log::info("Updated page " + page.identifierString() + " from remote data.");
    return std::nullopt;
}

std::optional<foundation::AnyError> updateFromSaveResponse(Page& page, std::string_view data)
{
    auto answer = foundation::coding::decode<ServerSaveResponse>(data, remote::decoding);
    if (answer.isFailure())
        return PageError(PageError::Kind::cantDecodeServerData);
    page.contentVersion = answer.value().version;
    return std::nullopt;
}

} // namespace vitrane::core
