#include <gtest/gtest.h>

#include <string>

#include "foundation/coding/Coding.h"
#include "webbridge/messages/DidDismissPageMessage.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/messages/WebViewEvent.h"

using namespace vitrane::webbridge;

TEST(DidDismissPageMessage, IsSentAsTheActionAndThePageName)
{
    struct Case {
        const char* pageName;
        const char* text;
    };
    const Case cases[] = {
        {"x", R"({"action":"didDismissPage","params":{"pageName":"x"}})"},
        // Nothing filters an empty name.
        {"", R"({"action":"didDismissPage","params":{"pageName":""}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DidDismissPageMessage message(DidDismissPageMessageParameters{c.pageName});
        EXPECT_EQ(serializedString(message), c.text);
        const auto data = serializedData(message);
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(std::string(data->begin(), data->end()), c.text);
    }
    EXPECT_EQ(serializedString(DidDismissPageMessageParameters{"x"}), R"({"pageName":"x"})");
}

TEST(DidDismissPageMessage, ReadsBothKeysAndKeepsAnyAction)
{
    struct Case {
        const char* text;
        bool reads;
        const char* action;
    };
    const Case cases[] = {
        {R"({"action":"didDismissPage","params":{"pageName":"x"},"extra":1})", true, "didDismissPage"},
        {R"({"action":"somethingElse","params":{"pageName":"x"}})", true, "somethingElse"},
        {R"({"action":"didDismissPage"})", false, ""},
        {R"({"params":{"pageName":"x"}})", false, ""},
        {R"({"action":"didDismissPage","params":{}})", false, ""},
        {R"({"action":"didDismissPage","params":{"pageName":3}})", false, ""},
        {R"({"action":null,"params":{"pageName":"x"}})", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = foundation::coding::decode<DidDismissPageMessage>(c.text);
        ASSERT_EQ(read.isSuccess(), c.reads);
        if (c.reads) {
            EXPECT_EQ(read.value().action, c.action);
            EXPECT_EQ(read.value().params.pageName, "x");
        }
    }
}

TEST(WebViewEvent, IsMadeFromItsExactText)
{
    EXPECT_EQ(foundation::fromRawValue<WebViewEvent>("didDismissPage"), WebViewEvent::didDismissPage);
    EXPECT_EQ(foundation::fromRawValue<WebViewEvent>("DidDismissPage"), std::nullopt);
    EXPECT_EQ(foundation::fromRawValue<WebViewEvent>(""), std::nullopt);
    EXPECT_EQ(foundation::allCases<WebViewEvent>().size(), 1U);
}
