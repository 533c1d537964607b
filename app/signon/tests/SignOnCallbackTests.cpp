#include <gtest/gtest.h>

#include "app/configuration/Configuration.h"
#include "app/signon/SignOnCallback.h"
#include "foundation/network/URL.h"

using namespace vitrane::app;

namespace {

SignOnRequest request(bool fallback)
{
    SignOnRequest made;
    made.environment = 1;
    made.appID = 123456;
    made.canUseFallbackAuth = fallback;
    made.fallbackAuthClientParameters = {{"KLClientMessageAppID", "5a1c"}, {"a b&c", "x=y/z"}};
    return made;
}

class FixedConfiguration final : public ConfigurationGetValueProtocol {
public:
    explicit FixedConfiguration(PropertyListValue::Dictionary values)
        : values_(std::move(values))
    {
    }
    std::optional<PropertyListValue> getValue(std::string_view keyPath) const override
    {
        const auto found = values_.find(std::string(keyPath));
        if (found == values_.end())
            return std::nullopt;
        return found->second;
    }

private:
    PropertyListValue::Dictionary values_;
};

} // namespace

TEST(SignOnPageAddress, CarriesTheCallbackTheApplicationAndTheFallbackParameters)
{
    EXPECT_EQ(signOnPageAddress("https://sso.example/login", request(true)),
        "https://sso.example/login?service=vitrane-signon%3A%2F%2Fcallback&appID=123456"
        "&KLClientMessageAppID=5a1c&a%20b%26c=x%3Dy%2Fz");
    // Without the fallback authentication its parameters stay out; an existing query is kept.
    EXPECT_EQ(signOnPageAddress("https://sso.example/login?lang=en", request(false)),
        "https://sso.example/login?lang=en&service=vitrane-signon%3A%2F%2Fcallback&appID=123456");
    for (const char* refused : {"http://sso.example/login", "https://", "sso.example", "https://sso.example/#x", ""})
        EXPECT_FALSE(signOnPageAddress(refused, request(true))) << refused;
}

TEST(SignOnURL, IsReadBesideTheHostAndMustBeAWholeHttpsAddress)
{
    const FixedConfiguration configuration({
        {"Environments.QA.signOnURL", "https://sso.qa.example:8443/cas/login"},
        {"Environments.PROD.signOnURL", "https://sso.example/login"},
        {"Environments.Dev.signOnURL", "http://sso.dev.example/login"},
        {"Environments.UAT.signOnURL", 42},
        {"Environments.IT.signOnURL", "https:///login"},
        {"Environments.IT2.signOnURL", "https://sso.example/login#top"},
    });
    EXPECT_EQ(signOnURL(EnvironmentType::qa, configuration), "https://sso.qa.example:8443/cas/login");
    EXPECT_EQ(signOnURL(EnvironmentType::production, configuration), "https://sso.example/login");
    for (const auto environment : {EnvironmentType::dev, EnvironmentType::uat, EnvironmentType::it,
             EnvironmentType::it2, EnvironmentType::staging})
        EXPECT_FALSE(signOnURL(environment, configuration)) << foundation::rawValue(environment);
}

// The test user of automated runs is read per environment beside the sign-on address, and never
// for production.
TEST(SignOnTestUserName, IsReadPerTestEnvironmentAndNeverForProduction)
{
    const FixedConfiguration configuration({
        {"Environments.QA.signOnTestUserName", "kiosk-test"},
        {"Environments.QA2.signOnTestUserName", "J\u00fcrgen Test"},
        {"Environments.PROD.signOnTestUserName", "kiosk-test"},
        {"Environments.Dev.signOnTestUserName", ""},
        {"Environments.IT.signOnTestUserName", 42},
        {"Environments.IT2.signOnTestUserName", "kiosk\ntest"},
        {"Environments.UAT.signOnTestUserName", std::string(65, 'a')},
        {"Environments.Staging.signOnTestUserName", "\xff\xfe"},
    });
    struct Case {
        EnvironmentType environment;
        std::optional<std::string> user;
    };
    const Case cases[] = {
        {EnvironmentType::qa, "kiosk-test"},
        {EnvironmentType::qa2, "J\u00fcrgen Test"},
        {EnvironmentType::production, std::nullopt}, // test-only, whatever production's entry says
        {EnvironmentType::dev, std::nullopt}, // empty
        {EnvironmentType::it, std::nullopt}, // not a text
        {EnvironmentType::it2, std::nullopt}, // a control character
        {EnvironmentType::uat, std::nullopt}, // too long
        {EnvironmentType::staging, std::nullopt}, // not UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(signOnTestUserName(c.environment, configuration), c.user) << foundation::rawValue(c.environment);
    EXPECT_EQ(signOnTestUserName(EnvironmentType::uat,
                  FixedConfiguration({{"Environments.UAT.signOnTestUserName", std::string(64, 'a')}})),
        std::string(64, 'a'));
    EXPECT_FALSE(signOnTestUserName(EnvironmentType::qa, FixedConfiguration({})));
}

TEST(SignOnCallback, ReadsTheServicesAnswer)
{
    struct Case {
        const char* address;
        std::optional<std::string> ticket;
        std::optional<std::string> user;
        bool error = false;
    };
    const Case cases[] = {
        {"vitrane-signon://callback?ticket=U1QtMTIz&user=staff1", "U1QtMTIz", "staff1"},
        // Percent-encoded values; "+" is a Base64 character, never a blank.
        {"vitrane-signon://callback?ticket=ab%2Bc%2Fd%3D%3D&user=J%C3%BCrgen%20M", "ab+c/d==", "J\u00fcrgen M"},
        {"vitrane-signon://callback?ticket=ab+c/d==", "ab+c/d==", std::nullopt},
        {"VITRANE-SIGNON://CALLBACK/?user=a&ticket=QQ==&ticket=Qg==", "QQ==", "a"},
        {"vitrane-signon://callback?ticket=QQ==#fragment", "QQ==", std::nullopt},
        // No ticket: an answer without one, the user name kept.
        {"vitrane-signon://callback?user=staff1", std::nullopt, "staff1"},
        {"vitrane-signon://callback", std::nullopt, std::nullopt},
        // A user name that is not UTF-8, holds a control character or is too long is none.
        {"vitrane-signon://callback?ticket=QQ==&user=%FF", "QQ==", std::nullopt},
        {"vitrane-signon://callback?ticket=QQ==&user=a%0Ab", "QQ==", std::nullopt},
        {"vitrane-signon://callback?ticket=QQ==&user=", "QQ==", std::nullopt},
        // A ticket that is not Base64, or an address other than the callback: an error.
        {"vitrane-signon://callback?ticket=not%20base64", std::nullopt, std::nullopt, true},
        {"vitrane-signon://callback?ticket=", std::nullopt, std::nullopt, true},
        {"vitrane-signon://callback?ticket=QQ", std::nullopt, std::nullopt, true},
        {"vitrane-signon://elsewhere?ticket=QQ==", std::nullopt, std::nullopt, true},
        {"vitrane-signon://callback/path?ticket=QQ==", std::nullopt, std::nullopt, true},
        {"vitrane-signon:callback?ticket=QQ==", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto answer = readSignOnCallback(c.address);
        ASSERT_TRUE(answer) << c.address;
        EXPECT_EQ(answer->error.has_value(), c.error) << c.address;
        if (answer->error) {
            EXPECT_EQ(answer->error->domain, signOnWindowErrorDomain);
            EXPECT_EQ(answer->error->code, -99999);
        }
        EXPECT_EQ(answer->serviceTicket, c.ticket) << c.address;
        EXPECT_EQ(answer->userName, c.user) << c.address;
        EXPECT_EQ(answer->authType, 0);
    }
    const std::string longTicket(maxSignOnTicketLength + 4, 'A');
    EXPECT_TRUE(readSignOnCallback("vitrane-signon://callback?ticket=" + longTicket)->error);
    EXPECT_FALSE(readSignOnCallback("https://sso.example/?ticket=QQ=="));
    EXPECT_FALSE(readSignOnCallback("vitrane-signonx://callback?ticket=QQ=="));
}

TEST(SignOnCallback, WhatTheServiceSendsReadsBackEqualAndItsTicketStaysOutOfLogs)
{
    const auto address = signOnCallbackFor("ab+c/d==", "J\u00fcrgen & co");
    const auto answer = readSignOnCallback(address);
    ASSERT_TRUE(answer && !answer->error);
    EXPECT_EQ(answer->serviceTicket, "ab+c/d==");
    EXPECT_EQ(answer->userName, "J\u00fcrgen & co");
    EXPECT_EQ(foundation::network::redactedURLText(address).find("ab"), std::string::npos);
}
