#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/backend/OffersDictionary.h"
#include "content/model/ContentDataDictionary.h"
#include "foundation/coding/Codable.h"

namespace vitrane::core {

// Display options for offers sent with a country's content. Each flag reads by itself: missing,
// null or not a Boolean keeps its default, true.
struct ConfigFlags {
    bool defaultToMonthlyOffers = true;
    bool showMonthlyAndInFullOfferSeparately = true;
    bool showOfferGroupNames = true;

    bool operator==(const ConfigFlags&) const = default;

    static const foundation::coding::RecordCoding<ConfigFlags>& coding();
};

struct GeoConfiguration {
    // Missing, null or unreadable gives all three flags true.
    ConfigFlags flags;

    bool operator==(const GeoConfiguration&) const = default;

    static const foundation::coding::RecordCoding<GeoConfiguration>& coding();
};

// An archive of content assets the back end asks the device to fetch.
struct QVXAssetArchive {
    std::string fileName;
    std::string cdnUrl;
    std::string checkSum;

    bool operator==(const QVXAssetArchive&) const = default;
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<QVXAssetArchive>& coding();
};

// One element of the back end's product-content answer (a JSON array of them).
//
// The content lists are strict (a bad one fails the response, and with it the whole answer); the
// offer, trade-in and archive lists are each dropped whole (absent) when one element is bad.
// Label dictionaries come from "labels" as a list of entries (one dictionary named "labels"),
// else, when a key was missing, as a list of dictionaries from "labelsDictionaries" (no "labels")
// or from "labels" itself (elements shaped as dictionaries). Written with every key, absent
// optionals as null, the labels always as "labelsDictionaries".
struct QVXContentResponse {
    std::string locale;
    std::vector<ContentDataDictionary> accessories;
    std::vector<ContentDataDictionary> products;
    std::optional<std::vector<ContentDataDictionary>> labelsDictionaries;
    // Present (empty) when the key is missing or null.
    std::optional<std::vector<ContentDataDictionary>> accessories3PP = std::vector<ContentDataDictionary>{};
    std::optional<std::vector<OffersDictionary>> offers;
    std::optional<std::vector<TradeInDevice>> tradeInDevices;
    std::optional<std::vector<OfferLookup>> offerLookup;
    std::optional<std::vector<TradeInLookup>> defaultTradeInLookup;
    std::optional<std::vector<QVXAssetArchive>> assetArchives;
    GeoConfiguration config;
    // The entity tag of the HTTP answer, set by the service; never read from or written to JSON.
    std::optional<std::string> eTag;

    // Compares the content: the entity tag belongs to the HTTP answer and is never written, and
    // absent label dictionaries or third-party accessories count as empty lists (they are written
    // as null, which reads as an empty list), so a written response reads back equal.
    bool operator==(const QVXContentResponse& other) const;

    static const foundation::coding::RecordCoding<QVXContentResponse>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::QVXAssetArchive> {
    std::size_t operator()(const vitrane::core::QVXAssetArchive& archive) const { return archive.hash(); }
};
