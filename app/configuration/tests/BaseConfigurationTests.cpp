#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "app/configuration/BaseConfiguration.h"
#include "app/configuration/tests/ConfigurationTestSupport.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "testsupport/TempFolder.h"

namespace base_configuration_tests {

using vitrane::app::BaseConfiguration;
using vitrane::app::ConfigurationType;
using Value = vitrane::app::PropertyListValue;
using Dictionary = Value::Dictionary;
using Array = Value::Array;
namespace fs = std::filesystem;

// A store over a shipped copy the test writes, with its server copy in a folder of its own.
class BaseConfigurationTest : public ::testing::Test {
protected:
    void ship(const Dictionary& dictionary) { configuration_tests::writeList(resources() / "Test.plist", dictionary); }
    std::unique_ptr<BaseConfiguration> make(fs::path saved = {})
    {
        return std::make_unique<BaseConfiguration>(
            "Test.plist", saved.empty() ? savedFolder() : saved, "Configuration", resources());
    }
    fs::path resources() const { return temp_.path() / "resources"; }
    fs::path savedFolder() const { return temp_.path() / "packages"; }

    testsupport::TempFolder temp_{"base-configuration"};
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::errors();
};

TEST_F(BaseConfigurationTest, TypedReadsGiveTheStoredValueOnlyWhenItHasTheType)
{
    ship({{"Interval", 1800}, {"Half", 0.5}, {"Word", "true"}, {"Flag", true}, {"One", 1}, {"Two", 2},
        {"Texts", Array{"a", "b"}}, {"Mixed", Array{"a", 7, "b"}}, {"Quiet", Dictionary{{"Start", 7200.0}}},
        {"Big", std::int64_t(9007199254740993)}});
    const auto store = make();
    struct Row {
        const char* what;
        bool matches;
    };
    const std::vector<Row> table{
        {"1800 as integer", store->integer("Interval", -1) == 1800},
        {"1800 as real", store->real("Interval", -1) == 1800.0},
        {"0.5 as integer", store->integer("Half", -1) == -1},
        {"0.5 as real", store->real("Half", -1) == 0.5},
        {"7200.0 as integer", store->integer("Quiet.Start", -1) == 7200},
        {"text true as Boolean", store->boolean("Word", false) == false},
        {"Boolean", store->boolean("Flag", false) == true},
        {"number 1 as Boolean", store->boolean("One", false) == true},
        {"number 2 as Boolean", store->boolean("Two", true) == true && store->boolean("Two", false) == false},
        {"texts", store->stringArray("Texts", {}) == std::vector<std::string>{"a", "b"}},
        {"a number among texts", store->stringArray("Mixed", {"d"}) == std::vector<std::string>{"d"}},
        {"text", store->string("Word", "") == "true"},
        {"number as text", store->string("Interval", "d") == "d"},
        {"key path", store->real("Quiet.Start", -1) == 7200},
        {"missing middle component", store->real("Quiet.Missing.Start", -1) == -1},
        {"missing last component", store->real("Quiet.End", -1) == -1},
        {"text met mid-path", store->string("Word.Inner", "d") == "d"},
        {"array met mid-path", store->string("Texts.0", "d") == "d"},
        {"integer not exactly a real", store->real("Big", -1) == -1},
    };
    for (const auto& row : table)
        EXPECT_TRUE(row.matches) << row.what;
    EXPECT_EQ(store->type(), ConfigurationType::fallback);
    EXPECT_EQ(events_->messages(), std::vector<std::string>{});
}

TEST_F(BaseConfigurationTest, StoredCopyIsBinaryWithoutNullsAndInForceForTheNextRead)
{
    ship({{"Interval", 10}});
    const auto store = make();
    const Dictionary fetched{{"Interval", 20}, {"Gone", Value::Null{}},
        {"Nested",
            Dictionary{{"Gone", Value::Null{}}, {"Kept", "yes"},
                {"List", Array{Value::Null{}, 1, Dictionary{{"Gone", Value::Null{}}}, Array{Value::Null{}}}}}}};
    const Dictionary clean{
        {"Interval", 20}, {"Nested", Dictionary{{"Kept", "yes"}, {"List", Array{1, Dictionary{}, Array{}}}}}};
    EXPECT_EQ(BaseConfiguration::removingNulls(fetched), clean);

    store->saveServerConfiguration(fetched, "1.2");
    // Issued after the store returned: runs after it.
    EXPECT_EQ(store->integer("Interval", -1), 20);
    EXPECT_EQ(store->type(), ConfigurationType::server);
    EXPECT_EQ(store->dictionary(), clean);

    const auto bytes = configuration_tests::readFile(savedFolder() / "Test.plist");
    ASSERT_GE(bytes.size(), 8U);
    EXPECT_EQ(bytes.substr(0, 8), "bplist00");
    EXPECT_EQ(vitrane::app::readPropertyList(bytes), Value(clean));

    // The next run starts with the shipped copy; a load brings the stored one back, type unchanged.
    const auto next = make();
    EXPECT_EQ(next->integer("Interval", -1), 10);
    next->loadServerConfiguration();
    EXPECT_EQ(next->dictionary(), clean);
    EXPECT_EQ(next->type(), ConfigurationType::fallback);
    EXPECT_EQ(events_->messages(), std::vector<std::string>{});

    // Deleting the stored copy brings the shipped values back.
    fs::remove(savedFolder() / "Test.plist");
    const auto third = make();
    third->loadServerConfiguration();
    EXPECT_EQ(third->integer("Interval", -1), 10);
    EXPECT_EQ(events_->messages(),
        std::vector<std::string>{"Failed to load server configuration: failedToFindServerConfiguration(\"file://"
            + (savedFolder() / "Test.plist").string() + "\")"});
}

// The path a file address names, as GLib reads it; empty when it names none.
fs::path pathOfAddress(const std::string& address)
{
    gchar* path = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    fs::path read = path ? fs::path(path) : fs::path();
    g_free(path);
    return read;
}

TEST_F(BaseConfigurationTest, FilesAreNamedByAddressesThatReadBackAsTheirPaths)
{
    // A "%", "#" or space belongs to the path: no escape, fragment or end of the address.
    for (const char* name : {"100% sure", "#1", "a b", "caf\xC3\xA9 %2F#x%"}) {
        const auto path = temp_.path() / name / "Test.plist";
        const auto address = vitrane::app::fileURLText(path);
        EXPECT_TRUE(address.starts_with("file:///")) << address;
        EXPECT_EQ(address.find_first_of(" #"), std::string::npos) << address;
        EXPECT_EQ(pathOfAddress(address), path) << address;
    }

    // The store's errors name a stored copy in such a folder by such an address.
    ship({{"Interval", 10}});
    const auto saved = temp_.path() / "50% #2 saved";
    const auto store = make(saved);
    store->loadServerConfiguration();
    EXPECT_EQ(store->integer("Interval", -1), 10);
    const auto messages = events_->messages();
    ASSERT_EQ(messages.size(), 1U);
    const std::string opening = "Failed to load server configuration: failedToFindServerConfiguration(\"";
    ASSERT_TRUE(messages[0].starts_with(opening) && messages[0].ends_with("\")")) << messages[0];
    EXPECT_EQ(pathOfAddress(messages[0].substr(opening.size(), messages[0].size() - opening.size() - 2)),
        saved / "Test.plist")
        << messages[0];
}

TEST_F(BaseConfigurationTest, FailedStoreKeepsDictionaryAndFileAndNamesTheVersion)
{
    ship({{"Interval", 10}});
    // The server-copy folder is a file: neither it nor the dictionary changes.
    std::ofstream(temp_.path() / "blocked") << "keep";
    const auto store = make(temp_.path() / "blocked");
    bool told = true;
    store->saveServerConfiguration({{"Interval", 20}}, "3.4", [&](bool stored) { told = stored; });
    EXPECT_EQ(store->integer("Interval", -1), 10);
    EXPECT_FALSE(told);
    EXPECT_EQ(store->type(), ConfigurationType::fallback);
    EXPECT_EQ(configuration_tests::readFile(temp_.path() / "blocked"), "keep");
    EXPECT_EQ(events_->countStartingWith("Failed to create config directory at file://"), 1U);
    EXPECT_EQ(events_->count("Failed to store server configuration for version 3.4"), 1U);

    // An unreadable or non-dictionary stored copy leaves the shipped copy in force.
    events_->clear();
    const auto good = make();
    fs::create_directories(savedFolder());
    std::ofstream(savedFolder() / "Test.plist") << "not a list";
    good->loadServerConfiguration();
    // A read waits for the load submitted before it.
    EXPECT_EQ(good->integer("Interval", -1), 10);
    const auto list = vitrane::app::binaryPropertyList(Value(Array{1}));
    std::ofstream(savedFolder() / "Test.plist", std::ios::binary) << *list;
    good->loadServerConfiguration();
    EXPECT_EQ(good->integer("Interval", -1), 10);
    // A text with a NUL byte in it is no configuration text: the copy is refused, and the program
    // goes on.
    std::ofstream(savedFolder() / "Test.plist", std::ios::binary)
        << std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>Interval</key><integer>30</integer><key>Host</key><string>a")
            + '\0' + "b</string></dict></plist>";
    good->loadServerConfiguration();
    EXPECT_EQ(good->integer("Interval", -1), 10);
    EXPECT_EQ(events_->messages(),
        (std::vector<std::string>{"Failed to load server configuration: propertyListUnreadable",
            "Failed to load server configuration: failedToCastPlistToServerConfigurationDictionary",
            "Failed to load server configuration: propertyListUnreadable"}));
}

using BaseConfigurationDeathTest = BaseConfigurationTest;

TEST_F(BaseConfigurationDeathTest, MissingShippedCopyEndsTheProcessWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BaseConfiguration("Test.plist", savedFolder(), "Configuration", std::nullopt),
        ::testing::ExitedWithCode(1),
        "Failed to load fallback Configuration from app bundle: failedToFindFallbackConfigurationInAppBundle");
    EXPECT_EXIT(BaseConfiguration("Test.plist", savedFolder(), "Configuration", resources()),
        ::testing::ExitedWithCode(1),
        "Failed to load fallback Configuration from app bundle: failedToLoadFallbackConfiguration\\(\"file://");
    configuration_tests::writeList(resources() / "Array.plist", {});
    std::ofstream(resources() / "Array.plist", std::ios::binary) << *vitrane::app::xmlPropertyList(Value(Array{}));
    EXPECT_EXIT(BaseConfiguration("Array.plist", savedFolder(), "Configuration", resources()),
        ::testing::ExitedWithCode(1), "failedToCastPlistToFallbackConfigurationDictionary");
}

} // namespace base_configuration_tests
