#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "content/builder/PackageContentEditing.h"
#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "content/package/PackageContentData.h"
#include "content/package/tests/PackageTestFolder.h"
#include "content/support/ActivityProgress.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

ContentDataDictionary textDictionary(const std::string& identifier,
    std::vector<std::pair<std::string, std::optional<std::string>>> texts, std::string type = "public.plain-text")
{
    ContentDataDictionary dictionary;
    dictionary.identifier = identifier;
    dictionary.entries.emplace();
    for (auto& [key, value] : texts)
        dictionary.entries->emplace_back(type, key, key, value, "", false);
    return dictionary;
}

ContentData contentWith(const std::string& key, const std::string& text)
{
    ContentData content;
    content.loadData({textDictionary("labels", {{key, text}})});
    return content;
}

std::string encoded(const ContentData& content)
{
    return encodeJSON(content).value();
}

// Counts the files opened in a folder (by name), as the kernel sees them.
class FileOpens {
public:
    explicit FileOpens(const fs::path& folder)
        : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(inotify_add_watch(descriptor_, folder.c_str(), IN_OPEN), 0);
    }
    ~FileOpens() { close(descriptor_); }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // The opens since the last call.
    std::map<std::string, int> take()
    {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const auto length = read(descriptor_, buffer, sizeof buffer);
            if (length <= 0)
                return opens;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0)
                    ++opens[event->name];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int descriptor_;
};

class PackageContentDataTest : public testing::Test {
protected:
    PackageContentData::Location location() const { return {folder_.path(), "PKG"}; }
    fs::path localeFile(const std::string& locale) const
    {
        return folder_.path() / "content_data" / (locale + ".json");
    }

    packagetests::TemporaryFolder folder_;
    packagetests::PackageLog log_;
    PackageContentData content_;
};

TEST_F(PackageContentDataTest, TheFolderLoadsEveryReadableLocaleOnce)
{
    packagetests::writeText(localeFile("en_US"), encoded(contentWith("greeting", "Hello")));
    packagetests::writeText(localeFile("fr_FR"), encoded(contentWith("greeting", "Bonjour")));
    packagetests::writeText(folder_.path() / "content_data" / "en_US.txt", "not json");
    fs::create_directories(folder_.path() / "content_data" / "sub.json");
    FileOpens opens(folder_.path() / "content_data");
    const auto english = content_.contentData(location(), "en_US");
    EXPECT_EQ(english->entriesByID.at("greeting").value, "Hello");
    EXPECT_EQ(english, content_.contentData(location(), "en_US"));
    // The first lookup reads its own locale only.
    EXPECT_EQ(opens.take(), (std::map<std::string, int>{{"en_US.json", 1}}));
    EXPECT_TRUE(content_.hasUnreadLocales());
    EXPECT_FALSE(content_.isLoaded("fr_FR"));

    const auto& all = content_.allLocales();
    EXPECT_EQ(all.size(), 2U);
    EXPECT_EQ(all.at("en_US"), english);
    EXPECT_EQ(all.at("fr_FR")->entriesByID.at("greeting").value, "Bonjour");
    EXPECT_EQ(opens.take(), (std::map<std::string, int>{{"fr_FR.json", 1}}));
    EXPECT_FALSE(content_.hasUnreadLocales());
    content_.allLocales();
    content_.readRemainingLocales();
    EXPECT_TRUE(opens.take().empty());
    const auto info = log_.lines(foundation::logging::Level::info);
    EXPECT_EQ(std::count(info.begin(), info.end(), "Loaded content data for: en_US"), 1);
    EXPECT_EQ(std::count(info.begin(), info.end(), "Got content data for: fr_FR"), 1);
}

// Whatever needs every locale must see the ones the first lookup left unread, and what is
// written or counted then must be all of them.
TEST_F(PackageContentDataTest, WhatNeedsEveryLocaleReadsTheUnreadOnesFirst)
{
    const std::vector<std::pair<std::string, std::function<void(PackageContentData&, const fs::path&)>>> needs{
        {"write", [&](PackageContentData& content, const fs::path& target) {
             EXPECT_FALSE(content.writeContentData(location(), target, false));
             EXPECT_TRUE(fs::exists(target / "content_data" / "fr_FR.json"));
         }},
        {"encode", [](PackageContentData& content, const fs::path&) {
             EXPECT_FALSE(encodeContentData(content, ActivityProgress::make()));
             EXPECT_EQ(content.contentDataForAllLocalesEncoded.size(), 2U);
         }},
        {"count", [](PackageContentData& content, const fs::path&) {
             Country country;
             country.locales = std::vector<std::string>{"en_US", "fr_FR"};
             EXPECT_TRUE(hasContentData(content, country));
         }},
        {"local data", [](PackageContentData& content, const fs::path&) {
             content.applyLocallySourcedData({textDictionary("local", {{"mine", "Local"}})});
             EXPECT_EQ(content.contentDataForAllLocales.at("fr_FR")->entriesByID.at("mine").value, "Local");
         }},
    };
    packagetests::writeText(localeFile("en_US"), encoded(contentWith("k", "Hello")));
    packagetests::writeText(localeFile("fr_FR"), encoded(contentWith("k", "Bonjour")));
    for (std::size_t index = 0; index < needs.size(); ++index) {
        const auto& [name, need] = needs[index];
        SCOPED_TRACE(name);
        PackageContentData content;
        content.contentData(location(), "en_US");
        ASSERT_FALSE(content.isLoaded("fr_FR"));
        const auto target = folder_.path() / ("out-" + std::to_string(index));
        fs::create_directories(target);
        need(content, target);
        EXPECT_TRUE(content.isLoaded("fr_FR"));
        EXPECT_EQ(content.contentDataForAllLocales.at("fr_FR")->entriesByID.at("k").value, "Bonjour");
    }
}

TEST_F(PackageContentDataTest, AMissingLocaleIsEmptyUnstoredAndLookedForAgain)
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto missing = content_.contentData(location(), "xx_XX");
        EXPECT_TRUE(missing->contentDataDictionaries.empty());
        EXPECT_TRUE(content_.contentDataForAllLocales.empty());
        EXPECT_EQ(log_.lines(foundation::logging::Level::error).size(), static_cast<std::size_t>(attempt));
    }
    EXPECT_EQ(log_.lines(foundation::logging::Level::error).back(),
        "Content data requested for locale xx_XX but none available");
    packagetests::writeText(localeFile("xx_XX"), encoded(contentWith("k", "now")));
    EXPECT_EQ(content_.contentData(location(), "xx_XX")->entriesByID.at("k").value, "now");
}

// The empty package that providers of a closed one are pointed at has no folder and no locale of
// its own: views still holding them read nothing, and nothing is asked of the disk or logged.
TEST_F(PackageContentDataTest, APackageOfNoFolderHoldingNothingAnswersEmptyContentWithoutAsking)
{
    const packagetests::PackageLog lines;
    PackageContentData none;
    EXPECT_TRUE(none.contentData({std::nullopt, "empty"}, "en_US")->contentDataDictionaries.empty());
    EXPECT_TRUE(none.contentDataForAllLocales.empty());
    EXPECT_TRUE(lines.lines(foundation::logging::Level::info).empty());
    EXPECT_TRUE(lines.lines(foundation::logging::Level::error).empty());
}

TEST_F(PackageContentDataTest, WithOtherLocalesLoadedAMissingOneLogsOneInfoAndOneErrorLine)
{
    content_.contentDataForAllLocales["en_US"] = std::make_shared<ContentData>(contentWith("k", "Hello"));
    const packagetests::PackageLog lines;
    EXPECT_TRUE(content_.contentData(location(), "yy_YY")->contentDataDictionaries.empty());
    EXPECT_EQ(lines.lines(foundation::logging::Level::info),
        (std::vector<std::string>{"Content data requested for yy_YY but none available, attempting to load"}));
    EXPECT_EQ(lines.lines(foundation::logging::Level::error),
        (std::vector<std::string>{"Content data requested for locale yy_YY but none available"}));
    EXPECT_EQ(content_.contentDataForAllLocales.size(), 1U);
}

TEST_F(PackageContentDataTest, ACombinedFileIsUsedAloneWhenItReads)
{
    packagetests::writeText(localeFile("fr_FR"), encoded(contentWith("k", "Bonjour")));
    EXPECT_EQ(content_.contentData(location(), "fr_FR")->entriesByID.at("k").value, "Bonjour");

    PackageContentData combined;
    packagetests::writeText(
        folder_.path() / "contentData.json", R"({"en_US":)" + encoded(contentWith("k", "Hello")) + "}");
    EXPECT_TRUE(combined.contentData(location(), "fr_FR")->contentDataDictionaries.empty());
    EXPECT_EQ(combined.contentDataForAllLocales.size(), 1U);
    EXPECT_EQ(log_.lines(foundation::logging::Level::info).back(),
        "Content data requested for fr_FR but none available, attempting to load");
}

// Content fetched or changed in memory must not be dropped by a later look at the folder.
TEST_F(PackageContentDataTest, TheCombinedFileAddsOnlyLocalesTheMapLacks)
{
    packagetests::writeText(folder_.path() / "contentData.json",
        R"({"en_US":)" + encoded(contentWith("k", "From file")) + R"(,"de_DE":)" + encoded(contentWith("k", "Alt"))
            + "}");
    const auto fetched = std::make_shared<ContentData>(contentWith("k", "Fetched"));
    content_.contentDataForAllLocales["de_DE"] = fetched;
    EXPECT_TRUE(content_.contentData(location(), "fr_FR")->contentDataDictionaries.empty());
    EXPECT_EQ(content_.contentDataForAllLocales.at("de_DE"), fetched);
    EXPECT_EQ(content_.contentDataForAllLocales.at("en_US")->entriesByID.at("k").value, "From file");
}

// Locale identifiers come from server answers and stores; they must not name paths.
TEST_F(PackageContentDataTest, UnsafeLocaleIdentifiersNameNoFile)
{
    packagetests::writeText(folder_.path() / "secret.json", encoded(contentWith("k", "outside")));
    EXPECT_TRUE(content_.contentData(location(), "../secret")->contentDataDictionaries.empty());

    const auto target = folder_.path() / "written";
    fs::create_directories(target);
    content_.contentDataForAllLocales["../escaped"] = std::make_shared<ContentData>(contentWith("k", "x"));
    content_.contentDataForAllLocales["en_US"] = std::make_shared<ContentData>(contentWith("k", "y"));
    EXPECT_FALSE(content_.writeContentData(location(), target, false));
    EXPECT_FALSE(fs::exists(target / "escaped.json"));
    EXPECT_TRUE(fs::exists(target / "content_data" / "en_US.json"));
}

TEST_F(PackageContentDataTest, WritingMakesOneFilePerLocaleAndEncodesOnce)
{
    const auto target = folder_.path() / "package";
    fs::create_directories(target);
    content_.contentDataForAllLocales["en_US"] = std::make_shared<ContentData>(contentWith("k", "Hello"));
    content_.contentDataForAllLocales["fr_FR"] = std::make_shared<ContentData>(contentWith("k", "Salut"));
    ASSERT_FALSE(content_.writeContentData(location(), target, false));
    EXPECT_FALSE(fs::exists(target / "contentData.json"));
    EXPECT_EQ(packagetests::readText(target / "content_data" / "en_US.json"),
        encoded(*content_.contentDataForAllLocales.at("en_US")));
    EXPECT_EQ(content_.contentDataForAllLocalesEncoded.size(), 2U);

    // A second write takes the stored bytes: a change not announced by dropping them is not seen.
    content_.contentDataForAllLocales.at("en_US")->loadData({textDictionary("more", {{"x", "y"}})});
    ASSERT_FALSE(content_.writeContentData(location(), target, true));
    EXPECT_EQ(packagetests::readText(target / "content_data" / "en_US.json"), encoded(contentWith("k", "Hello")));
    PackageContentData again;
    EXPECT_EQ(again.contentData({target, "PKG"}, "fr_FR")->entriesByID.at("k").value, "Salut");

    EXPECT_TRUE(content_.writeContentData(location(), folder_.path() / "no" / "parent", false));
}

// A file is replaced whole, never rewritten in place: a reader never sees half a file, and a
// second name of the old file keeps the old bytes.
TEST_F(PackageContentDataTest, FilesAreReplacedNotRewritten)
{
    const auto target = folder_.path() / "package";
    packagetests::writeText(target / "content_data" / "en_US.json", "old");
    fs::create_hard_link(target / "content_data" / "en_US.json", folder_.path() / "other-name.json");
    content_.contentDataForAllLocales["en_US"] = std::make_shared<ContentData>(contentWith("k", "Hello"));
    ASSERT_FALSE(content_.writeContentData(location(), target, false));
    EXPECT_EQ(packagetests::readText(folder_.path() / "other-name.json"), "old");
    EXPECT_EQ(packagetests::readText(target / "content_data" / "en_US.json"), encoded(contentWith("k", "Hello")));
}

TEST_F(PackageContentDataTest, EncodingFillsTheMissingEntriesUnderAChildProgress)
{
    content_.contentDataForAllLocales["en_US"] = std::make_shared<ContentData>(contentWith("k", "Hello"));
    content_.contentDataForAllLocales["fr_FR"] = std::make_shared<ContentData>(contentWith("k", "Salut"));
    content_.contentDataForAllLocalesEncoded["fr_FR"] = "kept";
    const auto progress = ActivityProgress::make();
    EXPECT_FALSE(encodeContentData(content_, progress));
    EXPECT_EQ(content_.contentDataForAllLocalesEncoded.at("en_US"), encoded(contentWith("k", "Hello")));
    EXPECT_EQ(content_.contentDataForAllLocalesEncoded.at("fr_FR"), "kept");
    // The child goes later, through its own queue and then the parent's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto children = progress->children().wait(platform::DispatchTime::distantFuture());
    while (children && !children->empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        children = progress->children().wait(platform::DispatchTime::distantFuture());
    }
    ASSERT_TRUE(children);
    EXPECT_TRUE(children->empty());
}

TEST_F(PackageContentDataTest, LocalDataMixesItsFirstDictionaryIntoEveryLocale)
{
    content_.contentDataForAllLocales["en_US"] = std::make_shared<ContentData>(contentWith("k", "Hello"));
    const auto local = textDictionary("local", {{"extra", "Local"}});
    content_.applyLocallySourcedData({local, textDictionary("second", {{"other", "Not mixed"}})});
    EXPECT_EQ(content_.locallySourcedData().size(), 2U);
    const auto& english = *content_.contentDataForAllLocales.at("en_US");
    EXPECT_EQ(english.entriesByID.at("extra").value, "Local");
    EXPECT_FALSE(english.entriesByID.contains("other"));
    removeLocallySourcedData(content_, {local});
    EXPECT_FALSE(english.entriesByID.contains("extra"));
    content_.applyLocallySourcedData({});
    EXPECT_TRUE(content_.locallySourcedData().empty());
}

TEST(PackageContentQueriesTest, CountriesAndStringsFromContent)
{
    PackageContentData content;
    Country country = Country::unitedStates();
    country.locales = std::vector<std::string>{};
    EXPECT_TRUE(hasContentData(content, country));
    country.locales = std::vector<std::string>{"en_US", "es_US"};
    EXPECT_FALSE(hasContentData(content, country));
    content.contentDataForAllLocales["en_US"] = std::make_shared<ContentData>();
    EXPECT_FALSE(hasContentData(content, country));
    content.contentDataForAllLocales["es_US"] = std::make_shared<ContentData>();
    EXPECT_TRUE(hasContentData(content, country));
    country.locales.reset();
    EXPECT_FALSE(hasContentData(content, country));

    auto first = textDictionary("a", {{"greeting", "Hello"}, {"kept", "Kept"}});
    first.dictionaries = std::vector<ContentDataDictionary>{textDictionary("sub", {{"nested", "Nested"}})};
    const auto strings = PackageContentData::stringsFromContent({first, textDictionary("b", {{"greeting", "Hi"}}),
        textDictionary("c", {{"kept", std::nullopt}}), textDictionary("d", {{"greeting", "Image"}}, "public.image")});
    EXPECT_EQ(strings, (std::map<std::string, std::string>{{"greeting", "Hi"}, {"nested", "Nested"}}));
}

} // namespace

// A package of two locales shows its first frame with the shown locale read; the other comes on
// the main loop's idle turn, or at once when something asks for it or for every locale.
TEST(PackageLocaleLoading, TheShownLocaleIsReadFirstAndTheOtherLater)
{
    enum class Then { idleTurn, otherLocale, everyLocale };
    for (const auto then : {Then::idleTurn, Then::otherLocale, Then::everyLocale}) {
        SCOPED_TRACE(static_cast<int>(then));
        packagetests::TemporaryFolder folder;
        for (const auto& [locale, text] : std::map<std::string, std::string>{{"en_CA", "Hello"}, {"fr_CA", "Salut"}})
            packagetests::writeText(folder.path() / "content_data" / (locale + ".json"), encoded(contentWith("k", text)));
        const auto package = Package::make();
        package->url = folder.path();
        package->setCurrentLocale("en_CA");
        FileOpens opens(folder.path() / "content_data");

        EXPECT_EQ(package->currentContentData()->entriesByID.at("k").value, "Hello");
        EXPECT_EQ(opens.take(), (std::map<std::string, int>{{"en_CA.json", 1}}));
        EXPECT_FALSE(package->isContentDataLoaded("fr_CA"));

        switch (then) {
        case Then::idleTurn:
            EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return package->isContentDataLoaded("fr_CA"); }));
            break;
        case Then::otherLocale:
            EXPECT_EQ(package->contentData("fr_CA")->entriesByID.at("k").value, "Salut");
            break;
        case Then::everyLocale:
            EXPECT_EQ(package->contentDataForAllLocales().size(), 2U);
            break;
        }
        EXPECT_EQ(package->contentData("fr_CA")->entriesByID.at("k").value, "Salut");
        testsupport::drainMainLoop();
        EXPECT_EQ(package->contentDataForAllLocales().size(), 2U);
        // Each file was read once, whichever way the other locale came.
        EXPECT_EQ(opens.take(), (std::map<std::string, int>{{"fr_CA.json", 1}}));
    }
}
