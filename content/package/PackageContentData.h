#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/backend/Country.h"
#include "content/backend/QVXContentResponse.h"
#include "content/contentdata/ContentData.h"
#include "content/model/ContentDataDictionary.h"
#include "foundation/core/AnyError.h"

namespace vitrane::core {

class CustomContentProvider;

// The bound content of a package, one ContentData per locale, with the folder forms it is read
// from and written to: "contentData.json" (every locale in one object) and "content_data/"
// (one "<locale>.json" per locale). Loaded lazily: the first lookup reads its own locale's file
// only (the combined file, when there is one, holds every locale and is read whole) and leaves the
// other locales unread until readRemainingLocales, which whatever needs every locale calls first
// (allLocales does); a lookup never fails.
// The encoded map keeps each locale's JSON so that writing unchanged content encodes nothing:
// whoever changes a locale's content removes its entry there. Locale identifiers become file
// names only when isSafeLocaleIdentifier accepts them. No lock: used from one thread at a time.
class PackageContentData {
public:
    using ContentMap = std::map<std::string, std::shared_ptr<ContentData>>;
    using ProviderMap = std::map<std::string, std::shared_ptr<CustomContentProvider>>;

    // Where the content is read from: the package folder (none for a package without one) and the
    // package identifier's text, which names the performance checkpoints.
    struct Location {
        std::optional<std::filesystem::path> folder;
        std::string identifierText;
    };

    ContentMap contentDataForAllLocales;
    std::map<std::string, std::string> contentDataForAllLocalesEncoded;
    std::map<std::string, std::vector<QVXAssetArchive>> contentArchives;
    std::unordered_map<Country, std::string> archiveBuildInstructions;

    // Every locale's content: the locales the first lookup left unread are read first.
    ContentMap& allLocales()
    {
        readRemainingLocales();
        return contentDataForAllLocales;
    }
    // Whether the first lookup left locales unread (they are read by readRemainingLocales).
    bool hasUnreadLocales() const { return unreadFrom_.has_value(); }
    // Reads the files of "content_data" whose locales the map lacks (what is there is kept), from
    // the folder of the first lookup. Nothing when no locale was left unread.
    void readRemainingLocales();
    // Whether the locale's content is in memory, reading nothing.
    bool isLoaded(const std::string& localeID) const { return contentDataForAllLocales.contains(localeID); }

    const std::vector<ContentDataDictionary>& locallySourcedData() const { return locallySourcedData_; }
    const ProviderMap& customContentProviders() const { return customContentProviders_; }
    void removeAllCustomContentProviders() { customContentProviders_.clear(); }

    // Reads content from the folder. A readable combined file is used alone: its locales that the
    // map lacks are added (content fetched or changed in memory is kept). Otherwise the locale's
    // file, or with no locale every file of "content_data". An unreadable file is skipped, logged once.
    void loadContentData(const Location& location, const std::optional<std::string>& localeID);
    // The content of the locale, read first when missing; an empty ContentData, not stored, when
    // there is none.
    std::shared_ptr<ContentData> contentData(const Location& location, const std::string& localeID);

    // Writes every locale into the package folder: the combined file when asked, then one file per
    // locale in "content_data" (made, without its parents, when missing), each from the encoded
    // map or encoded now and kept there. Files are replaced whole. The first failure ends it.
    std::optional<foundation::AnyError> writeContentData(
        const Location& location, const std::filesystem::path& folder, bool combinedContentFile);
    // Keeps the list; its first dictionary is added to every locale's content.
    void applyLocallySourcedData(std::vector<ContentDataDictionary> dictionaries);

    // Keeps the provider under its identifier, replacing one of the same identifier.
    void addCustomContentProvider(const std::shared_ptr<CustomContentProvider>& provider);

    // The texts of the "public.plain-text" entries by identifier: a later entry wins, an entry
    // without a value removes its key; each dictionary's sub-dictionaries fill in keys not yet set.
    static std::map<std::string, std::string> stringsFromContent(const ContentData::DictionaryList& dictionaries);

private:
    // The builder's editing takes local data off again (content/builder/PackageContentEditing.h).
    friend void removeLocallySourcedData(PackageContentData& content, std::vector<ContentDataDictionary> dictionaries);

    // The combined file's locales the map lacks; false (nothing read) when it cannot be read.
    bool readCombinedFile(const std::filesystem::path& folder);
    // The locale's file of "content_data", when it can be read (replacing what is held).
    void readLocaleFile(const std::filesystem::path& folder, const std::string& localeID);
    // The files of "content_data" in name order; with onlyMissing, locales already held are skipped.
    void readLocaleFolder(const std::filesystem::path& folder, bool onlyMissing);

    // Where the locales the first lookup did not read are, until they are read.
    std::optional<Location> unreadFrom_;
    std::vector<ContentDataDictionary> locallySourcedData_;
    ProviderMap customContentProviders_;
};

} // namespace vitrane::core
