#include "content/backend/QVXContentResponse.h"

#include "content/contentdata/HashCombine.h"
#include "content/contentdata/NullAsDefault.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

using foundation::coding::Coder;
using foundation::coding::CodingError;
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

// The elements of "labels" as entries. An entry's fields are taken in their order, its type
// first: an element without "type" is short of a key whatever else it holds, and another
// failure is told from a missing key by the error's kind.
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
        if (const auto* object = element.if_object(); object && !object->contains("type"))
            return LabelsRead::keyMissing;
        ContentDataEntry entry;
        bool read = false;
        bool keyMissing = false;
        {
            Decoder::KeepingErrors keeping(decoder);
            read = Coder<ContentDataEntry>::decode(element, entry, decoder);
            if (!read)
                keyMissing = decoder.takeError().kind == CodingError::Kind::keyNotFound;
        }
        if (keyMissing)
            return LabelsRead::keyMissing;
        if (!read) {
            // Again, for the error in the form the caller keeps it (or discards it).
            Coder<ContentDataEntry>::decode(element, entry, decoder);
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
    std::size_t seed = 0;
    hashCombine(seed, fileName);
    hashCombine(seed, cdnUrl);
    hashCombine(seed, checkSum);
    return seed;
}

const foundation::coding::RecordCoding<QVXAssetArchive>& QVXAssetArchive::coding()
{
    using namespace foundation::coding;
    using A = QVXAssetArchive;
    static const RecordCoding<A> table(
        required("fileName", &A::fileName), required("cdnUrl", &A::cdnUrl), required("checkSum", &A::checkSum));
    return table;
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
