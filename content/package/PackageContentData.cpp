#include "content/package/PackageContentData.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>

#include "content/contentdata/ContentDataFile.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/model/CustomContentProvider.h"
#include "content/package/PackageFolderFormat.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::AnyError;
using foundation::logging::Log;
namespace fs = std::filesystem;

namespace {

// Ends a checkpoint whichever way the operation returns.
class CheckpointScope {
public:
    explicit CheckpointScope(std::string name)
        : monitor_(PerformanceMonitor::shared())
        , checkpoint_(monitor_->start(std::move(name)))
    {
    }
    ~CheckpointScope() { monitor_->end(checkpoint_); }
    CheckpointScope(const CheckpointScope&) = delete;
    CheckpointScope& operator=(const CheckpointScope&) = delete;

private:
    std::shared_ptr<PerformanceMonitor> monitor_;
    PerformanceCheckpoint checkpoint_;
};

// Says once per file and process why a content file that exists cannot be read: its texts are
// missing from every page that binds them.
void reportUnreadable(const fs::path& path, const std::string& reason)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        const std::lock_guard lock(mutex);
        if (!reported.insert(path.string()).second)
            return;
    }
    Log::error("Content data file " + path.string() + " cannot be read: " + reason);
}

std::optional<ContentData> readContentFile(const fs::path& path)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return std::nullopt;
    {
        // Read a piece at a time: a locale's content can be many megabytes, and the text need not
        // stand beside what is read from it.
        ContentDataStreamDecoder stream;
        bool streaming = true;
        const auto failure = readPackageFileInPieces(path, [&](std::string_view piece) {
            streaming = stream.write(piece);
            return streaming;
        });
        if (!failure && streaming)
            if (auto content = stream.finish())
                return content;
    }
    // A failure, or a text only the whole reading gives the value or error of.
    const auto bytes = readPackageFile(path);
    if (bytes.isFailure()) {
        reportUnreadable(path, bytes.error().description());
        return std::nullopt;
    }
    auto content = decodeContentData(bytes.value());
    if (content.isFailure()) {
        reportUnreadable(path, content.error().description());
        return std::nullopt;
    }
    return std::move(content.value());
}

fs::path localeFile(const fs::path& folder, const std::string& localeID)
{
    return folder / PackageFileNames::contentData / (localeID + ".json");
}

void addLocalData(PackageContentData::ContentMap& contents, const std::vector<ContentDataDictionary>& dictionaries)
{
    if (dictionaries.empty())
        return;
    for (auto& [locale, content] : contents) {
        if (content)
            content->addLocalData(dictionaries.front());
    }
}

} // namespace

bool PackageContentData::readCombinedFile(const fs::path& folder)
{
    const auto bytes = readPackageFile(folder / PackageFileNames::combinedContentData);
    if (bytes.isFailure())
        return false;
    auto combined = decodeJSON<std::map<std::string, ContentData>>(bytes.value());
    if (combined.isFailure())
        return false;
    for (auto& [locale, content] : combined.value()) {
        if (!contentDataForAllLocales.contains(locale))
            contentDataForAllLocales.emplace(locale, std::make_shared<ContentData>(std::move(content)));
    }
    return true;
}

void PackageContentData::readLocaleFolder(const fs::path& folder, bool onlyMissing)
{
    const auto contentFolder = folder / PackageFileNames::contentData;
    std::error_code error;
    if (!fs::is_directory(contentFolder, error))
        return;
    fs::directory_iterator listing(contentFolder, error);
    if (error)
        return;
    std::vector<fs::path> entries;
    for (const auto& entry : listing)
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const auto locale = entry.stem().string();
        if (!isSafeLocaleIdentifier(locale) || (onlyMissing && contentDataForAllLocales.contains(locale)))
            continue;
        if (auto content = readContentFile(entry)) {
            Log::info("Got content data for: " + locale);
            contentDataForAllLocales[locale] = std::make_shared<ContentData>(std::move(*content));
        }
    }
}

void PackageContentData::loadContentData(const Location& location, const std::optional<std::string>& localeID)
{
    const CheckpointScope checkpoint("readContentData " + location.identifierText);
    if (!location.folder)
        return;
    const auto& folder = *location.folder;
    if (readCombinedFile(folder))
        return;

    if (localeID)
        readLocaleFile(folder, *localeID);
    else
        readLocaleFolder(folder, false);
}

void PackageContentData::readLocaleFile(const fs::path& folder, const std::string& localeID)
{
    if (!isSafeLocaleIdentifier(localeID))
        return;
    if (auto content = readContentFile(localeFile(folder, localeID))) {
        Log::info("Loaded content data for: " + localeID);
        contentDataForAllLocales[localeID] = std::make_shared<ContentData>(std::move(*content));
    }
}

void PackageContentData::readRemainingLocales()
{
    if (!unreadFrom_)
        return;
    const auto location = std::move(*unreadFrom_);
    unreadFrom_.reset();
    const CheckpointScope checkpoint("readContentData " + location.identifierText);
    if (location.folder)
        readLocaleFolder(*location.folder, true);
}

std::shared_ptr<ContentData> PackageContentData::contentData(const Location& location, const std::string& localeID)
{
    // A package of no folder holding nothing (the empty package that providers of a closed one
    // are pointed at) has nothing to load, in whatever locale it was never given.
    if (!location.folder && contentDataForAllLocales.empty() && !unreadFrom_)
        return std::make_shared<ContentData>();
    if (contentDataForAllLocales.empty() && !unreadFrom_) {
        Log::info("Content data requested but none available, attempting to load");
        // The asked locale first; the others stay unread until something needs them.
        const CheckpointScope checkpoint("readContentData " + location.identifierText);
        if (location.folder && !readCombinedFile(*location.folder)) {
            readLocaleFile(*location.folder, localeID);
            unreadFrom_ = location;
        }
    }
    if (!contentDataForAllLocales.contains(localeID)) {
        Log::info("Content data requested for " + localeID + " but none available, attempting to load");
        loadContentData(location, localeID);
    }
    if (const auto found = contentDataForAllLocales.find(localeID);
        found != contentDataForAllLocales.end() && found->second)
        return found->second;
    Log::error("Content data requested for locale " + localeID + " but none available");
    return std::make_shared<ContentData>();
}

std::optional<AnyError> PackageContentData::writeContentData(
    const Location& location, const fs::path& folder, bool combinedContentFile)
{
    const CheckpointScope checkpoint("writeContentData " + location.identifierText);
    readRemainingLocales();
    if (combinedContentFile) {
        std::map<std::string, ContentData> combined;
        for (const auto& [locale, content] : contentDataForAllLocales)
            combined.emplace(locale, content ? *content : ContentData());
        auto text = encodeJSON(combined);
        if (text.isFailure())
            return AnyError(text.error());
        if (auto failure = writePackageFile(folder / PackageFileNames::combinedContentData, text.value()))
            return failure;
    }

    const auto contentFolder = folder / PackageFileNames::contentData;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(contentFolder, error))) {
        if (!fs::create_directory(contentFolder, error) && error)
            return AnyError(error);
    }
    for (const auto& [locale, content] : contentDataForAllLocales) {
        if (!isSafeLocaleIdentifier(locale))
            continue;
        auto encoded = contentDataForAllLocalesEncoded.find(locale);
        if (encoded == contentDataForAllLocalesEncoded.end()) {
            auto text = encodeJSON(content ? *content : ContentData());
            if (text.isFailure())
                return AnyError(text.error());
            encoded = contentDataForAllLocalesEncoded.insert_or_assign(locale, std::move(text.value())).first;
        }
        if (auto failure = writePackageFile(localeFile(folder, locale), encoded->second))
            return failure;
    }
    return std::nullopt;
}

void PackageContentData::applyLocallySourcedData(std::vector<ContentDataDictionary> dictionaries)
{
    readRemainingLocales();
    locallySourcedData_ = std::move(dictionaries);
    addLocalData(contentDataForAllLocales, locallySourcedData_);
}

void PackageContentData::addCustomContentProvider(const std::shared_ptr<CustomContentProvider>& provider)
{
    if (provider)
        customContentProviders_[provider->identifier()] = provider;
}

namespace {
template <typename Dictionaries> std::map<std::string, std::string> plainTexts(const Dictionaries& dictionaries)
{
    static constexpr std::string_view plainText = "public.plain-text";
    std::map<std::string, std::string> strings;
    for (const auto& dictionary : dictionaries) {
        dictionary.forEachEntry([&](const ContentDataEntry& entry) {
            if (entry.type != plainText)
                return;
            if (entry.value)
                strings[entry.identifier] = *entry.value;
            else
                strings.erase(entry.identifier);
        });
        if (dictionary.dictionaries) {
            const auto nested = plainTexts(*dictionary.dictionaries);
            strings.insert(nested.begin(), nested.end());
        }
    }
    return strings;
}
} // namespace

std::map<std::string, std::string> PackageContentData::stringsFromContent(
    const ContentData::DictionaryList& dictionaries)
{
    return plainTexts(dictionaries);
}

} // namespace vitrane::core
