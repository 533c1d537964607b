// The application's identity texts and its error publisher.
#include <gtest/gtest.h>

#include <fstream>

#include "app/logging/AppIdentityTexts.h"
#include "app/logging/VitraneAppError.h"
#include "platform/identity/AppIdentity.h"
#include "testsupport/TempFolder.h"

TEST(IdentityTextsTest, DisplayNameComesFromTheLocaleTable)
{
    testsupport::TempFolder temp("identity-texts");
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(temp.path() / name, std::ios::binary) << text;
    };
    write("de_CH.json", R"({"CFBundleDisplayName":"Schaufenster"})");
    write("fr_FR.json", R"({"CFBundleDisplayName":7})");
    write("it_IT.json", R"({"other":"x"})");
    write("es_ES.json", R"(["CFBundleDisplayName"])");
    struct Row {
        std::optional<std::filesystem::path> folder;
        const char* locale;
        std::optional<std::string> name;
    };
    const std::vector<Row> rows{{temp.path(), "de_CH", "Schaufenster"}, {temp.path(), "fr_FR", std::nullopt},
        {temp.path(), "it_IT", std::nullopt}, {temp.path(), "es_ES", std::nullopt},
        {temp.path(), "en_US", std::nullopt}, {std::nullopt, "de_CH", std::nullopt}};
    for (const auto& row : rows)
        EXPECT_EQ(vitrane::app::localizedDisplayName(row.folder, row.locale), row.name) << row.locale;
}

TEST(IdentityTextsTest, MissingTextsGiveTheFallbacksAndAreKept)
{
    platform::AppIdentity identity;
    identity.version.clear();
    identity.build.clear();
    platform::ScopedAppIdentity scoped(identity);
    // The shipped tables name no display name.
    EXPECT_EQ(vitrane::app::appDisplayName(), "Scovel");
    EXPECT_EQ(vitrane::app::appShortVersion(), "");
    EXPECT_EQ(vitrane::app::appBuildNumber(), "");

    identity.version = "3.2.0";
    identity.build = "815";
    platform::ScopedAppIdentity later(identity);
    EXPECT_EQ(vitrane::app::appShortVersion(), "");
    EXPECT_EQ(vitrane::app::appBuildNumber(), "");
}

TEST(VitraneAppErrorTest, PublisherCarriesBothKinds)
{
    std::vector<vitrane::app::VitraneAppError> received;
    auto subscription = vitrane::app::VitraneAppErrorPublisher::publisher().sink(
        [&](const vitrane::app::VitraneAppError& error) { received.push_back(error); });
    vitrane::app::VitraneAppErrorPublisher::sendEventError("event");
    vitrane::app::VitraneAppErrorPublisher::sendParsingError("parse");
    using Kind = vitrane::app::VitraneAppError::Kind;
    EXPECT_EQ(received,
        (std::vector<vitrane::app::VitraneAppError>{{Kind::eventError, "event"}, {Kind::parsingError, "parse"}}));
}
