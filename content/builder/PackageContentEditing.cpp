#include "content/builder/PackageContentEditing.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "content/backend/Country.h"
#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "content/package/PackageContentData.h"
#include "content/support/ActivityProgress.h"
#include "foundation/dispatch/Executor.h"

namespace vitrane::core {

namespace {

// The locale being encoded shown in the node without waiting: set, then announced once more.
void scheduleDetailedDescription(const ActivityProgress::Node& node, std::string text)
{
    node->setDetailedDescription(std::move(text), true)
        .onComplete(foundation::Dispatch::immediate,
            [node](const ActivityProgress::Done&) { ActivityProgress::postProgressUpdated(node); });
}

std::optional<foundation::AnyError> encodeLocales(PackageContentData::ContentMap& contents,
    std::map<std::string, std::string>& encoded, const std::shared_ptr<ActivityProgress>& progress)
{
    const auto waitForever = platform::DispatchTime::distantFuture();
    const auto child = progress->addChild("Encoding Content", static_cast<std::int64_t>(contents.size()))
                           .wait(waitForever)
                           .value_or(nullptr);
    for (const auto& [locale, content] : contents) {
        if (child)
            scheduleDetailedDescription(child, locale);
        if (content && !encoded.contains(locale)) {
            auto text = encodeJSON(*content);
            if (text.isFailure()) {
                if (child)
                    progress->scheduleRemoveChild(child);
                return foundation::AnyError(text.error());
            }
            encoded.emplace(locale, std::move(text.value()));
        }
        if (child)
            child->advance(1);
    }
    if (child)
        progress->scheduleRemoveChild(child);
    return std::nullopt;
}

} // namespace

std::optional<foundation::AnyError> encodeContentData(
    PackageContentData& content, const std::shared_ptr<ActivityProgress>& progress)
{
    return encodeLocales(content.allLocales(), content.contentDataForAllLocalesEncoded, progress);
}

std::optional<foundation::AnyError> encodeContentData(
    Package& package, const std::shared_ptr<ActivityProgress>& progress)
{
    return encodeLocales(package.contentDataForAllLocales(), package.contentDataForAllLocalesEncoded(), progress);
}

void removeLocallySourcedData(PackageContentData& content, std::vector<ContentDataDictionary> dictionaries)
{
    content.readRemainingLocales();
    content.locallySourcedData_ = std::move(dictionaries);
    if (content.locallySourcedData_.empty())
        return;
    for (auto& [locale, data] : content.contentDataForAllLocales) {
        if (data)
            data->removeLocalData(content.locallySourcedData_.front());
    }
}

void removeLocallySourcedData(Package& package, std::vector<ContentDataDictionary> dictionaries)
{
    removeLocallySourcedData(package.content_, std::move(dictionaries));
}

bool hasContentData(PackageContentData& content, const Country& country)
{
    if (!country.locales)
        return false;
    if (country.locales->empty())
        return true;
    content.readRemainingLocales();
    if (content.contentDataForAllLocales.empty())
        return false;
    for (const auto& locale : *country.locales) {
        if (!content.contentDataForAllLocales.contains(locale))
            return false;
    }
    return true;
}

} // namespace vitrane::core
