#include "content/backend/QVXContentResponse.h"

#include <algorithm>
#include <span>

#include "content/model/NullAsDefault.h"
#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

using foundation::coding::Coder;
using foundation::coding::Decoder;
using Dictionaries = std::vector<ContentDataDictionary>;

constexpr std::string_view labelsKey = "labels";
constexpr std::string_view labelsTitle = "labels";

// A list of dictionaries where a missing or null value is an empty list and a bad one leaves the
// labels absent.
std::optional<Dictionaries> leniently(const boost::json::value* json, Decoder& decoder)
{
    if (!json || json->is_null())
        return Dictionaries{};
    Dictionaries dictionaries;
    Decoder::DiscardingErrors discarding(decoder);
    if (!Coder<Dictionaries>::decode(*json, dictionaries, decoder)) {
        decoder.clearError();
        return std::nullopt;
    }
    return dictionaries;
}

enum class LabelsRead { read, keyMissing, failed };
enum class EntryFailure { none, keyMissing, other };

EntryFailure firstEntryFailure(const boost::json::value& json);

EntryFailure firstListFailure(const boost::json::value* list)
{
    if (!list || list->is_null())
        return EntryFailure::none;
    const auto* array = list->if_array();
    if (!array)
        return EntryFailure::other;
    for (const auto& element : *array) {
        if (const auto failure = firstEntryFailure(element); failure != EntryFailure::none)
            return failure;
    }
    return EntryFailure::none;
}

// What reading an entry fails on first when its fields are taken in their order (type first,
// nested lists depth first), as the back end's own reader takes them: the labels fall back to
// dictionaries only when that is a missing key. The reader walks an object in its own order,
// so its error may name another failure. Lenient keys never fail.
EntryFailure firstEntryFailure(const boost::json::value& json)
{
    const auto* object = json.if_object();
    if (!object)
        return EntryFailure::other;
    const auto* type = object->if_contains("type");
    if (!type)
        return EntryFailure::keyMissing;
    if (!type->is_string())
        return EntryFailure::other;
    const auto wrong = [&](std::string_view key, bool (boost::json::value::*is)() const noexcept) {
        const auto* value = object->if_contains(foundation::coding::detail::jsonView(key));
        return value && !value->is_null() && !(value->*is)();
    };
    if (wrong("title", &boost::json::value::is_string) || wrong("identifier", &boost::json::value::is_string)
        || wrong("source", &boost::json::value::is_string) || wrong("dynamic", &boost::json::value::is_bool))
        return EntryFailure::other;
    for (const std::string_view key : {"imageArray", "collection", "collectionItemEntries"}) {
        if (const auto failure = firstListFailure(object->if_contains(foundation::coding::detail::jsonView(key)));
            failure != EntryFailure::none)
            return failure;
    }
    return EntryFailure::none;
}

LabelsRead readLabelEntries(const boost::json::value& labels, std::vector<ContentDataEntry>& out, Decoder& decoder)
{
    const auto* array = labels.if_array();
    if (!array) {
        decoder.typeMismatch("a list", labels);
        return LabelsRead::failed;
    }
    out.clear();
    out.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        const auto& element = (*array)[i];
        if (firstEntryFailure(element) == EntryFailure::keyMissing)
            return LabelsRead::keyMissing;
        ContentDataEntry entry;
        if (!Coder<ContentDataEntry>::decode(element, entry, decoder)) {
            decoder.failedAt(i);
            return LabelsRead::failed;
        }
        out.push_back(std::move(entry));
    }
    return LabelsRead::read;
}

bool readLabels(QVXContentResponse& response, foundation::coding::ObjectReader& reader)
{
    auto& decoder = reader.decoder();
    const auto* labels = reader.find(labelsKey);
    if (!labels) {
        response.labelsDictionaries = leniently(reader.find("labelsDictionaries"), decoder);
        return true;
    }
    std::vector<ContentDataEntry> entries;
    switch (readLabelEntries(*labels, entries, decoder)) {
    case LabelsRead::read: {
        ContentDataDictionary dictionary;
        dictionary.value = std::string(labelsTitle);
        dictionary.title = labelsTitle;
        dictionary.identifier = labelsTitle;
        dictionary.entries = std::move(entries);
        dictionary.dictionaries.emplace();
        response.labelsDictionaries = Dictionaries{std::move(dictionary)};
        return true;
    }
    case LabelsRead::keyMissing:
        response.labelsDictionaries = leniently(labels, decoder);
        return true;
    case LabelsRead::failed:
        break;
    }
    return decoder.failedAt(labelsKey);
}

} // namespace

const foundation::coding::RecordCoding<ConfigFlags>& ConfigFlags::coding()
{
    using namespace foundation::coding;
    using F = ConfigFlags;
    static const RecordCoding<F> table(lenient("defaultToMonthlyOffers", &F::defaultToMonthlyOffers),
        lenient("showMonthlyAndInFullOfferSeparately", &F::showMonthlyAndInFullOfferSeparately),
        lenient("showOfferGroupNames", &F::showOfferGroupNames));
    return table;
}

const foundation::coding::RecordCoding<GeoConfiguration>& GeoConfiguration::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<GeoConfiguration> table(lenient("flags", &GeoConfiguration::flags));
    return table;
}

std::size_t QVXAssetArchive::hash() const
{
    return hashOf(fileName, cdnUrl, checkSum);
}

const foundation::coding::RecordCoding<QVXAssetArchive>& QVXAssetArchive::coding()
{
    using namespace foundation::coding;
    using A = QVXAssetArchive;
    static const RecordCoding<A> table(
        required("fileName", &A::fileName), required("cdnUrl", &A::cdnUrl), required("checkSum", &A::checkSum));
    return table;
}

bool QVXContentResponse::operator==(const QVXContentResponse& other) const
{
    const auto sameLists = [](const std::optional<Dictionaries>& mine, const std::optional<Dictionaries>& theirs) {
        const auto emptyIfAbsent = [](const std::optional<Dictionaries>& list) {
            return list ? std::span<const ContentDataDictionary>(*list) : std::span<const ContentDataDictionary>();
        };
        return std::ranges::equal(emptyIfAbsent(mine), emptyIfAbsent(theirs));
    };
    return locale == other.locale && accessories == other.accessories && products == other.products
        && sameLists(labelsDictionaries, other.labelsDictionaries) && sameLists(accessories3PP, other.accessories3PP)
        && offers == other.offers && tradeInDevices == other.tradeInDevices && offerLookup == other.offerLookup
        && defaultTradeInLookup == other.defaultTradeInLookup && assetArchives == other.assetArchives
        && config == other.config;
}

const foundation::coding::RecordCoding<QVXContentResponse>& QVXContentResponse::coding()
{
    using namespace foundation::coding;
    using R = QVXContentResponse;
    static const RecordCoding<R> table = RecordCoding<R>(optional<NullAsDefault<std::string>>("locale", &R::locale),
        optional<NullAsDefault<Dictionaries>>("accessories", &R::accessories),
        optional<NullAsDefault<Dictionaries>>("products", &R::products),
        optional("labelsDictionaries", &R::labelsDictionaries).writeOnly().always(),
        optional("accessories3PP", &R::accessories3PP).always(), lenient("offers", &R::offers),
        lenient("tradeInDevices", &R::tradeInDevices), lenient("offerLookup", &R::offerLookup),
        lenient("defaultTradeInLookup", &R::defaultTradeInLookup), lenient("assetArchives", &R::assetArchives),
        lenient("config", &R::config))
                                             .afterDecoding([](R& response, ObjectReader& reader) {
                                                 // Missing or null: a present, empty list.
                                                 if (!response.accessories3PP)
                                                     response.accessories3PP.emplace();
                                                 return readLabels(response, reader);
                                             });
    return table;
}

} // namespace vitrane::core
