#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/UserDefaults.h"
#include "platform/identity/AppIdentity.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(UserDefaults, ValuesSurviveARestartOfTheStore)
{
    TempFolder folder;
    const auto date = DefaultsValue::Date(std::chrono::nanoseconds(1'700'000'000'123'456'789));
    const DefaultsValue::Data bytes{0xff, 0x00, 0xfe, 'a'};
    const DefaultsValue::Dictionary tricky{{"$data", "not bytes"}}; // looks like a wrapper
    {
        UserDefaults store("com.vastel.ozt.VitraneApp", folder.path() / "defaults");
        store.set("isBuilderPreviewMode", true);
        store.set("debugAppIdleTimeout", 240);
        store.set("DeviceConfigurationTTLCheckInterval", 3.0);
        store.set("selectedEnvironment", "production");
        store.set("AuthTokenSettingsKey", bytes);
        store.set("pendingUpdateDate", date);
        store.set("pendingUploadLogs", DefaultsValue::Array{"a.zip", "b.zip"});
        store.set("contentStatusValues", DefaultsValue::Dictionary{{"package", 3}, {"nested", tricky}});
        store.set("notANumber", std::nan(""));
        store.set("removed", 1);
        store.removeObject("removed");
        EXPECT_TRUE(store.synchronize());
    }
    struct stat info { };
    ASSERT_EQ(::stat((folder.path() / "defaults" / "com.vastel.ozt.VitraneApp.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    UserDefaults reopened("com.vastel.ozt.VitraneApp", folder.path() / "defaults");
    EXPECT_EQ(reopened.loadProblem(), std::nullopt);
    EXPECT_TRUE(reopened.boolForKey("isBuilderPreviewMode"));
    EXPECT_EQ(reopened.integerForKey("debugAppIdleTimeout"), 240);
    ASSERT_TRUE(reopened.objectForKey("DeviceConfigurationTTLCheckInterval")->real()); // stays a real number
    EXPECT_EQ(reopened.doubleForKey("DeviceConfigurationTTLCheckInterval"), 3.0);
    EXPECT_EQ(reopened.stringForKey("selectedEnvironment"), "production");
    EXPECT_EQ(reopened.dataForKey("AuthTokenSettingsKey"), bytes);
    EXPECT_EQ(reopened.dateForKey("pendingUpdateDate"), date);
    EXPECT_EQ(reopened.stringArrayForKey("pendingUploadLogs"), (std::vector<std::string>{"a.zip", "b.zip"}));
    auto status = reopened.dictionaryForKey("contentStatusValues");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->at("package"), DefaultsValue(3));
    EXPECT_EQ(status->at("nested"), DefaultsValue(tricky));
    EXPECT_TRUE(std::isnan(reopened.doubleForKey("notANumber")));
    EXPECT_EQ(reopened.objectForKey("removed"), std::nullopt);
}

TEST(UserDefaults, SuitesDoNotSeeEachOthersKeys)
{
    TempFolder folder;
    UserDefaults::setStorageFolder(folder.path());
    ScopedAppIdentity identity({"com.vastel.ozt.VitraneApp", "VitraneApp", "1.0", "1"});
    auto standard = UserDefaults::standard();
    auto group = UserDefaults::suite("group.com.vastel.ozt.VitraneApp");
    ASSERT_TRUE(standard && group);
    EXPECT_EQ(UserDefaults::suite("group.com.vastel.ozt.VitraneApp"), group); // one instance per suite
    EXPECT_EQ(UserDefaults::suite("com.vastel.ozt.VitraneApp"), standard);
    standard->set("storeNumber", "R123");
    group->set("signCoreHost", "example.test");
    EXPECT_EQ(group->objectForKey("storeNumber"), std::nullopt);
    EXPECT_EQ(standard->objectForKey("signCoreHost"), std::nullopt);
    EXPECT_TRUE(standard->synchronize() && group->synchronize());
    EXPECT_TRUE(fs::exists(folder.path() / "group.com.vastel.ozt.VitraneApp.json"));
    for (const char* bad : {"", ".", "..", "../escape", "a/b"}) {
        EXPECT_EQ(UserDefaults::suite(bad), nullptr) << bad;
    }
    // Another folder is another store, even for the suite just asked for; back in the first
    // folder, its instance again.
    EXPECT_EQ(UserDefaults::standard(), standard);
    TempFolder other;
    UserDefaults::setStorageFolder(other.path());
    const auto elsewhere = UserDefaults::standard();
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(elsewhere, standard);
    EXPECT_EQ(elsewhere->objectForKey("storeNumber"), std::nullopt);
    UserDefaults::setStorageFolder(folder.path());
    EXPECT_EQ(UserDefaults::standard(), standard);
}

TEST(UserDefaults, CorruptFileIsKeptAsideAndRegisteredDefaultsAreServed)
{
    TempFolder folder;
    const auto file = folder.path() / "com.vastel.ozt.VitraneApp.json";
    const std::string garbage = "{\"storeNumber\": \"R1\", oops";
    writeFile(file, garbage);
    std::vector<std::string> reports;
    UserDefaults::setProblemHandler([&](const std::string& message) { reports.push_back(message); });

    UserDefaults store("com.vastel.ozt.VitraneApp", folder.path());
    store.registerDefaults({{"navigationStackEnabledKey", true}});
    EXPECT_TRUE(store.boolForKey("navigationStackEnabledKey"));
    EXPECT_EQ(store.objectForKey("storeNumber"), std::nullopt);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(store.loadProblem());

    // The unreadable file is kept, untouched, beside the new one.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            aside.push_back(entry.path());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), garbage);

    store.set("storeNumber", "R2");
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(readFile(aside[0]), garbage);
    EXPECT_EQ(reports.size(), 1u);
    UserDefaults::setProblemHandler(nullptr);

    UserDefaults reopened("com.vastel.ozt.VitraneApp", folder.path());
    EXPECT_EQ(reopened.stringForKey("storeNumber"), "R2");
    EXPECT_EQ(reopened.objectForKey("navigationStackEnabledKey"), std::nullopt); // registered values are not written

    writeFile(folder.path() / "array.json", "[1, 2]"); // valid JSON, but not an object
    UserDefaults notAnObject("array", folder.path());
    EXPECT_TRUE(notAnObject.loadProblem());
}

TEST(UserDefaults, SharedSuiteOpensACorruptFileAndAnUnreadableOneIsLeftAlone)
{
    TempFolder folder;
    auto previousFolder = UserDefaults::storageFolder();
    UserDefaults::setStorageFolder(folder.path());
    std::vector<std::string> reports;
    UserDefaults::setProblemHandler([&](const std::string& message) { reports.push_back(message); });

    // The shared instance reports the problem while it is being made.
    writeFile(folder.path() / "corrupt.suite.json", "{ not json");
    auto corrupt = UserDefaults::suite("corrupt.suite");
    ASSERT_NE(corrupt, nullptr);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(UserDefaults::suite("corrupt.suite"), corrupt);

    // A file that cannot be read (here: a folder in its place) is not a corrupt
    // file: it stays where it is and nothing is ever written over it.
    fs::create_directory(folder.path() / "unreadable.json");
    UserDefaults unreadable("unreadable", folder.path());
    EXPECT_TRUE(unreadable.loadProblem());
    unreadable.set("key", "value");
    unreadable.synchronize();
    EXPECT_TRUE(fs::is_directory(folder.path() / "unreadable.json"));
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find("unreadable.json.corrupt"), std::string::npos);
    }
    EXPECT_EQ(reports.size(), 2u);

    UserDefaults::setProblemHandler(nullptr);
    UserDefaults::setStorageFolder(previousFolder);
}

TEST(UserDefaults, TypedReadsConvertLikeThePlatform)
{
    TempFolder folder;
    UserDefaults store("conversions", folder.path());
    store.set("int", 42);
    store.set("real", 2.75);
    store.set("yes", "YES");
    store.set("numberText", "17 apples");
    store.set("text", "hello");
    store.set("mixed", DefaultsValue::Array{"a", 1});

    struct Row {
        const char* key;
        bool boolean;
        std::int64_t integer;
        double real;
        std::optional<std::string> text;
    };
    const Row rows[] = {
        {"int", true, 42, 42.0, "42"},
        {"real", true, 2, 2.75, "2.75"},
        {"yes", true, 0, 0.0, "YES"},
        {"numberText", true, 17, 17.0, "17 apples"},
        {"text", false, 0, 0.0, "hello"},
        {"missing", false, 0, 0.0, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(store.boolForKey(row.key), row.boolean) << row.key;
        EXPECT_EQ(store.integerForKey(row.key), row.integer) << row.key;
        EXPECT_EQ(store.doubleForKey(row.key), row.real) << row.key;
        EXPECT_EQ(store.stringForKey(row.key), row.text) << row.key;
    }
    EXPECT_EQ(store.stringArrayForKey("mixed"), std::nullopt);
    EXPECT_EQ(store.arrayForKey("mixed")->size(), 2u);
    EXPECT_EQ(store.dataForKey("text"), std::nullopt);
}

TEST(UserDefaults, ChangesAreObservableWithTheCurrentValueFirst)
{
    TempFolder folder;
    auto store = std::make_shared<UserDefaults>("observed", folder.path());
    store->registerDefaults({{"alwaysEnableAccessibilityVisibility", false}});
    std::vector<std::optional<DefaultsValue>> seen;
    std::vector<std::string> keys;
    auto token
        = store->publisher("alwaysEnableAccessibilityVisibility").sink([&](const std::optional<DefaultsValue>& v) {
              seen.push_back(v);
          });
    auto allKeys = store->changes().sink([&](const std::string& key) { keys.push_back(key); });
    store->set("alwaysEnableAccessibilityVisibility", true);
    store->set("other", 1);
    store->removeObject("alwaysEnableAccessibilityVisibility"); // back to the registered value
    store->removeObject("never-set"); // nothing changed, nothing said
    EXPECT_EQ(seen, (std::vector<std::optional<DefaultsValue>>{false, true, false}));
    EXPECT_EQ(keys,
        (std::vector<std::string>{
            "alwaysEnableAccessibilityVisibility", "other", "alwaysEnableAccessibilityVisibility"}));

    auto publisher = store->publisher("other");
    store.reset(); // a publisher outliving its store is harmless
    std::vector<std::optional<DefaultsValue>> late;
    auto lateToken = publisher.sink([&](const std::optional<DefaultsValue>& v) { late.push_back(v); });
    EXPECT_EQ(late, (std::vector<std::optional<DefaultsValue>>{DefaultsValue(1)}));
}

namespace {

// Arrays and dictionaries nested `levels` deep around the leaf; each
// dictionary has the one given key.
DefaultsValue nested(int levels, DefaultsValue leaf, const std::string& key = {})
{
    for (int i = 0; i < levels; ++i) {
        if (key.empty())
            leaf = DefaultsValue::Array{leaf};
        else
            leaf = DefaultsValue::Dictionary{{key, leaf}};
    }
    return leaf;
}

} // namespace

TEST(UserDefaults, WhateverIsStoredReadsBackAfterARestart)
{
    TempFolder folder;
    // Text need not be UTF-8 (a network name is any bytes): broken bytes, a
    // lone surrogate, Latin-1; as values, keys and nested keys.
    const std::string broken = "\xff\xfe bad", surrogate = "\xed\xa0\x80", latin1 = "caf\xe9";
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> distribution(0, 1000);
    DefaultsValue::Array reals;
    for (int i = 0; i < 2000; ++i)
        reals.emplace_back(distribution(random));
    const DefaultsValue::Dictionary values{
        {"broken", broken},
        {"surrogate", surrogate},
        {latin1, DefaultsValue::Dictionary{{latin1, latin1}, {"plain", 1}}},
        {"names", DefaultsValue::Array{broken, "ok"}},
        // As deep as allowed, with every wrapping that adds a level.
        {"deepKeyed", nested(32, surrogate, broken)},
        {"deepWrapped", nested(32, DefaultsValue::Data{1, 2}, "$dict")},
        {"deepArrays", nested(32, std::numeric_limits<double>::infinity())},
        // Read to the nearest double: Boost.JSON alone misreads some of these.
        {"ratio", 0.98415721534226985},
        {"reals", reals},
        {"negativeZero", -0.0},
    };
    {
        UserDefaults store("bytes", folder.path());
        for (const auto& [key, value] : values)
            store.set(key, value);
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaults reopened("bytes", folder.path());
    EXPECT_EQ(reopened.loadProblem(), std::nullopt);
    EXPECT_EQ(reopened.dictionaryRepresentation(), values);
    EXPECT_TRUE(std::signbit(reopened.doubleForKey("negativeZero")));

    // Written back again, the file still reads.
    reopened.set("another", 1);
    ASSERT_TRUE(reopened.synchronize());
    UserDefaults again("bytes", folder.path());
    EXPECT_EQ(again.loadProblem(), std::nullopt);
    EXPECT_EQ(again.objectForKey("deepKeyed"), values.at("deepKeyed"));
}

TEST(UserDefaults, OneNestingLimitForWhatIsSetAndWhatIsRead)
{
    TempFolder folder;
    std::vector<std::string> reports;
    UserDefaults::setProblemHandler([&](const std::string& message) { reports.push_back(message); });
    {
        UserDefaults store("deep", folder.path());
        store.set("kept", "yes");
        store.set("tooDeep", nested(33, 1));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("tooDeep"), std::string::npos);
        EXPECT_EQ(store.objectForKey("tooDeep"), std::nullopt);
        store.set("deepest", nested(32, 1, "k"));
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaults reopened("deep", folder.path());
    EXPECT_EQ(reopened.loadProblem(), std::nullopt);
    EXPECT_EQ(reopened.stringForKey("kept"), "yes");
    EXPECT_EQ(reopened.objectForKey("deepest"), nested(32, 1, "k"));

    // A file 32 levels deep whose one-key "$" objects gain a wrapping level
    // when written back: it loads, and what is written back loads again.
    std::string text = "1";
    for (int i = 0; i < 31; ++i)
        text = R"({"$x":)" + text + "}";
    writeFile(folder.path() / "gains.json", R"({"value":)" + text + "}");
    {
        UserDefaults gains("gains", folder.path());
        EXPECT_EQ(gains.loadProblem(), std::nullopt);
        gains.set("other", 2);
        ASSERT_TRUE(gains.synchronize());
    }
    UserDefaults gainsAgain("gains", folder.path());
    EXPECT_EQ(gainsAgain.loadProblem(), std::nullopt);
    EXPECT_EQ(gainsAgain.objectForKey("value"), nested(31, 1, "$x"));

    // A hand-made file with a value nested deeper: that value is left out
    // and reported, the others are kept.
    writeFile(
        folder.path() / "handmade.json", R"({"keep":1,"deep":)" + std::string(40, '[') + std::string(40, ']') + "}");
    UserDefaults handmade("handmade", folder.path());
    EXPECT_TRUE(handmade.loadProblem());
    EXPECT_EQ(handmade.integerForKey("keep"), 1);
    EXPECT_EQ(handmade.objectForKey("deep"), std::nullopt);
    EXPECT_EQ(reports.size(), 2u);
    UserDefaults::setProblemHandler(nullptr);
}

TEST(UserDefaults, TemporaryFilesOfWritesCutShortAreRemovedOnLoad)
{
    TempFolder folder;
    for (const char* name : {"suite.json.tmp-Ab12Cd", "suite.json.tmp-xxxxxx", "other.json.tmp-Ab12Cd",
             "suite.json.tmp-Ab12Cd7", "suite.json"})
        writeFile(folder.path() / name, R"({"key":"value"})");
    // A write still going on (here or in another program): its file is locked.
    const auto busy = folder.path() / "suite.json.tmp-BUSY00";
    writeFile(busy, "{");
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    UserDefaults store("suite", folder.path());
    EXPECT_EQ(store.stringForKey("key"), "value");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        left.insert(entry.path().filename());
    EXPECT_EQ(left,
        (std::set<std::string>{
            "suite.json", "suite.json.tmp-BUSY00", "other.json.tmp-Ab12Cd", "suite.json.tmp-Ab12Cd7"}));
    ::close(held);
}

TEST(UserDefaults, LaunchArgumentsAreReadFirstAndNeverWritten)
{
    TempFolder folder;
    const auto domain = UserDefaults::argumentDomain({"/usr/bin/vitrane", "-isBuilderPreviewMode", "YES", "--gtk-debug",
        "-builderPreviewPackageURL", "file:///p", "plain", "-isBuilderPreviewMode", "NO", "-dangling"});
    EXPECT_EQ(
        domain, (UserDefaults::Dictionary{{"isBuilderPreviewMode", "YES"}, {"builderPreviewPackageURL", "file:///p"}}));
    {
        UserDefaults store("com.vastel.ozt.VitraneApp", folder.path() / "defaults");
        store.registerDefaults({{"lastPackageLoaded", "registered"}, {"isBuilderPreviewMode", false}});
        store.set("builderPreviewPackageURL", "file:///stored");
        store.set("lastPackageLoaded", "stored");
        store.setArgumentDomain(domain);

        EXPECT_TRUE(store.boolForKey("isBuilderPreviewMode"));
        EXPECT_EQ(store.stringForKey("builderPreviewPackageURL"), "file:///p");
        EXPECT_EQ(store.stringForKey("lastPackageLoaded"), "stored");
        EXPECT_EQ(store.dictionaryRepresentation().at("builderPreviewPackageURL"), DefaultsValue("file:///p"));
        ASSERT_TRUE(store.synchronize());
    }
    const std::string file = readFile(folder.path() / "defaults" / "com.vastel.ozt.VitraneApp.json");
    EXPECT_NE(file.find("file:///stored"), std::string::npos);
    EXPECT_EQ(file.find("file:///p\""), std::string::npos);
    EXPECT_EQ(file.find("isBuilderPreviewMode"), std::string::npos);

    UserDefaults reopened("com.vastel.ozt.VitraneApp", folder.path() / "defaults");
    EXPECT_EQ(reopened.stringForKey("builderPreviewPackageURL"), "file:///stored");
    EXPECT_FALSE(reopened.objectForKey("isBuilderPreviewMode"));
}
