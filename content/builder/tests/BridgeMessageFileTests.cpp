#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/builder/BridgeMessageFile.h"
#include "content/files/JSONCoding.h"
#include "content/mailbox/BridgeMessage.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;

namespace {

const auto someIdentifier = *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const auto otherIdentifier = *foundation::UUID::fromString("0E984725-C51C-4BF4-9960-E1C80E27ABA0");

boost::json::object parsedObject(const std::string& text)
{
    return boost::json::parse(text).as_object();
}

} // namespace

TEST(BridgeMessageType, HasTheTwentyThreeExactRawValues)
{
    const std::vector<std::string_view> expected{"displayPage", "errorInScovel", "exportContent", "loadContentData",
        "loadPackage", "presentActivityMessage", "previewPackage", "reply", "simulatorBecameActive",
        "simulatorBecameInactive", "addLocalPreviewItem", "updateRuntimePreviewSettings", "updateViewData",
        "userEventLogged", "logItemLogged", "removeLocalPreviewItem", "enableScreenSavers", "disableScreenSavers",
        "resetIdleTimer", "performContentAction", "enableVideoPlayback", "disableVideoPlayback", "selectedViewData"};
    const auto cases = foundation::allCases<BridgeMessageType>();
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(foundation::rawValue(cases[i]), expected[i]);
        EXPECT_EQ(description(cases[i]), expected[i]);
        EXPECT_EQ(foundation::fromRawValue<BridgeMessageType>(expected[i]), cases[i]);
    }
    EXPECT_FALSE(foundation::fromRawValue<BridgeMessageType>("DisplayPage"));
}

TEST(BridgeMessage, FilesAreWrittenPrettyWithSortedKeysAndReadBackEqual)
{
    struct Case {
        const char* name;
        BridgeMessage message;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases{
        {"no reply-to", BridgeMessage(BridgeMessageType::loadPackage, "abc"),
            {"messageContent", "messageIdentifier", "messageType"}},
        {"reply", BridgeMessage(BridgeMessageType::reply, std::string("\0\xff", 2), someIdentifier),
            {"messageContent", "messageIdentifier", "messageType", "replyingToMessageIdentifier"}},
        {"empty content", BridgeMessage(BridgeMessageType::errorInScovel, ""),
            {"messageContent", "messageIdentifier", "messageType"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto text = messageFileContents(test.message);
        EXPECT_NE(text.find('\n'), std::string::npos);
        std::vector<std::string> order;
        std::size_t from = 0;
        for (const auto& key : test.keys) {
            const auto at = text.find("\"" + key + "\"");
            ASSERT_NE(at, std::string::npos);
            EXPECT_GT(at + 1, from);
            from = at + 1;
        }
        const auto object = parsedObject(text);
        EXPECT_EQ(object.size(), test.keys.size());
        EXPECT_EQ(object.at("messageIdentifier").as_string(), test.message.messageIdentifier.uuidString());
        const auto read = messageFromFileContents(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, test.message);
    }
    EXPECT_EQ(
        parsedObject(messageFileContents(BridgeMessage(BridgeMessageType::reply, ""))).at("messageContent").as_string(),
        "");
    EXPECT_EQ(parsedObject(messageFileContents(BridgeMessage(BridgeMessageType::reply, "abc")))
                  .at("messageContent")
                  .as_string(),
        "YWJj");
}

TEST(BridgeMessage, MadeMessagesGetNewIdentitiesAndTextContentIsAJSONString)
{
    const auto screen = messageWithText(BridgeMessageType::exportContent, "Screen");
    EXPECT_EQ(screen.messageContent, "\"Screen\"");
    EXPECT_EQ(screen.messageContent.size(), 8u);
    EXPECT_FALSE(screen.replyingToMessageIdentifier);
    EXPECT_EQ(decodeJSON<std::string>(screen.messageContent).value(), "Screen");

    const auto quoted = messageWithText(BridgeMessageType::reply, "a \"b\"\n", someIdentifier);
    EXPECT_EQ(decodeJSON<std::string>(quoted.messageContent).value(), "a \"b\"\n");
    EXPECT_EQ(quoted.replyingToMessageIdentifier, someIdentifier);

    const BridgeMessage first(BridgeMessageType::resetIdleTimer, "");
    const BridgeMessage second(BridgeMessageType::resetIdleTimer, "");
    EXPECT_NE(first.messageIdentifier, second.messageIdentifier);
    EXPECT_NE(first.messageIdentifier, foundation::UUID());
}

TEST(BridgeMessage, ReadsLeniently)
{
    const std::string upper = someIdentifier.uuidString();
    std::string lower = upper;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* name;
        std::string text;
        std::optional<foundation::UUID> replyingTo;
        std::string content;
    } cases[] = {
        {"lower-case identifiers",
            R"({"messageType":"reply","messageContent":"","messageIdentifier":")" + lower
                + R"(","replyingToMessageIdentifier":")" + lower + "\"}",
            someIdentifier, ""},
        {"null reply-to and unknown keys",
            R"({"messageType":"reply","messageContent":"eA==","messageIdentifier":")" + upper
                + R"(","replyingToMessageIdentifier":null,"extra":[1,2]})",
            std::nullopt, "x"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto read = messageFromFileContents(test.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->messageIdentifier, someIdentifier);
        EXPECT_EQ(read->replyingToMessageIdentifier, test.replyingTo);
        EXPECT_EQ(read->messageContent, test.content);
    }
}

TEST(BridgeMessage, RefusesWhatIsNotAMessage)
{
    const std::string id = someIdentifier.uuidString();
    const std::string cases[] = {
        "not json",
        "[]",
        R"({"messageType":"DisplayPage","messageContent":"","messageIdentifier":")" + id + "\"}",
        R"({"messageType":"unknown","messageContent":"","messageIdentifier":")" + id + "\"}",
        R"({"messageType":"reply","messageContent":"eA=","messageIdentifier":")" + id + "\"}",
        R"({"messageType":"reply","messageContent":"eA==\n","messageIdentifier":")" + id + "\"}",
        R"({"messageType":"reply","messageContent":null,"messageIdentifier":")" + id + "\"}",
        R"({"messageType":"reply","messageIdentifier":")" + id + "\"}",
        R"({"messageType":"reply","messageContent":""})",
        R"({"messageType":"reply","messageContent":"","messageIdentifier":"6F9619FF8B86D011B42D00C04FC964FF"})",
        R"({"messageType":"reply","messageContent":"","messageIdentifier":")" + id
            + R"(","replyingToMessageIdentifier":"x"})",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(messageFromFileContents(text));
    }
}

TEST(BridgeMessage, TextFormsHaveNoClosingParenthesis)
{
    BridgeMessage message(BridgeMessageType::exportContent, "\"Screen\"");
    message.messageIdentifier = someIdentifier;
    EXPECT_EQ(
        message.description(), "BridgeMessage(.exportContent, 8 bytes, identifier: " + someIdentifier.uuidString());
    message.replyingToMessageIdentifier = otherIdentifier;
    EXPECT_EQ(message.description(),
        "BridgeMessage(.exportContent, 8 bytes, identifier: " + someIdentifier.uuidString()
            + ", replyingTo: " + otherIdentifier.uuidString());
    const BridgeMessageNotification notification{message, otherIdentifier};
    EXPECT_EQ(notification.description(),
        "BridgeMessageNotification(" + message.description() + ", bridge: " + otherIdentifier.uuidString());
}

TEST(PresentActivityBridgeMessage, NeedsAMessageAndWritesTheSecondOnlyWhenPresent)
{
    const auto full = decodeJSON<PresentActivityBridgeMessage>(R"({"message":"Loading","secondaryMessage":"Page 2"})");
    ASSERT_TRUE(full.isSuccess());
    EXPECT_EQ(full.value(), (PresentActivityBridgeMessage{"Loading", "Page 2"}));
    const auto bare = decodeJSON<PresentActivityBridgeMessage>(R"({"message":"Loading"})");
    ASSERT_TRUE(bare.isSuccess());
    EXPECT_FALSE(bare.value().secondaryMessage);
    EXPECT_EQ(parsedObject(encodeJSON(bare.value()).value()).size(), 1u);
    EXPECT_EQ(decodeJSON<PresentActivityBridgeMessage>(encodeJSON(full.value()).value()).value(), full.value());

    for (const auto* text : {R"({"secondaryMessage":"Page 2"})", R"({"message":3})", R"({"message":null})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(decodeJSON<PresentActivityBridgeMessage>(text).isFailure());
    }
}
