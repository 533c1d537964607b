#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/errors/QVAError.h"
#include "foundation/coding/Coding.h"

namespace qva_error_tests {

using vitrane::app::QVAError;
using vitrane::app::ServerErrorResponse;

// Installs a lookup knowing a few keys for the test's length.
class Translations {
public:
    Translations()
    {
        vitrane::app::setLocalizedStringLookup([](std::string_view key, std::string_view defaultValue) {
            if (key == "QVX.store.closed")
                return std::string("Store closed (translated)");
            if (key == "QVA.Error.Description.NoStore")
                return std::string("Pick a store (translated)");
            return std::string(defaultValue);
        });
    }
    ~Translations() { vitrane::app::setLocalizedStringLookup(nullptr); }
};

TEST(ServerErrorResponse, DisplayMessageTakesTheFirstTextThatIsThere)
{
    const Translations translations;
    struct Row {
        std::optional<std::string> key;
        std::string message;
        std::string error;
        std::string expected;
    };
    const std::vector<Row> table{
        {"store.closed", "Closed", "Gone", "Store closed (translated)"},
        {"untranslated", "Closed", "Gone", "Closed"},
        {std::nullopt, "", "Gone", "Gone"},
        {std::nullopt, "", "", "Status Code: 500"},
    };
    for (const auto& row : table) {
        ServerErrorResponse response{500, row.message, 1, "/p", row.error, row.key};
        EXPECT_EQ(response.displayMessage(), row.expected);
        EXPECT_EQ(QVAError::serverError(response).errorDescription(), row.expected);
    }
}

TEST(ServerErrorResponse, UserMessageIsTheDisplayMessage)
{
    const Translations translations;
    const std::vector<ServerErrorResponse> table{
        {400, "Closed", 1, "/p", "Gone", "store.closed"},
        {400, "Closed", 1, "/p", "Gone", "untranslated"},
        {503, "", 1, "/p", "", std::nullopt},
        {503, "", 1, "/p", "", "untranslated"},
    };
    const std::vector<std::string> expected{
        "Store closed (translated)", "Closed", "Status Code: 503", "Status Code: 503"};
    for (std::size_t index = 0; index < table.size(); ++index) {
        EXPECT_EQ(table[index].userMessage(), expected[index]) << index;
        EXPECT_EQ(table[index].userMessage(), table[index].displayMessage()) << index;
    }
}

TEST(ServerErrorResponse, DecodesOnlyWithEveryRequiredKeyAndReadsBackEqual)
{
    const auto decoded = foundation::coding::decode<ServerErrorResponse>(
        R"({"status":404,"message":"m","timestamp":17,"path":"/x","error":"Not Found","extra":true})");
    ASSERT_TRUE(decoded.isSuccess());
    EXPECT_EQ(decoded.value(), (ServerErrorResponse{404, "m", 17, "/x", "Not Found", std::nullopt}));
    const auto encoded = foundation::coding::encode(decoded.value());
    ASSERT_TRUE(encoded.isSuccess());
    EXPECT_EQ(encoded.value().find("localizationKey"), std::string::npos);
    EXPECT_EQ(foundation::coding::decode<ServerErrorResponse>(encoded.value()).value(), decoded.value());

    for (const char* refused : {R"({"status":404,"message":"m","path":"/x","error":"e"})",
             R"({"status":"404","message":"m","timestamp":1,"path":"/x","error":"e"})",
             R"({"status":404,"message":"m","timestamp":1,"path":"/x","error":"e","localizationKey":3})"})
        EXPECT_TRUE(foundation::coding::decode<ServerErrorResponse>(refused).isFailure()) << refused;
}

TEST(QVAError, DescriptionsAreTranslatedElseTheDefault)
{
    EXPECT_EQ(QVAError(QVAError::Kind::storeNotSelected).errorDescription(), "You must choose a store to continue.");
    EXPECT_EQ(QVAError(QVAError::Kind::deviceNotPowered).errorDescription(),
        "A dock or cable is not connected to the device. Reconnect to power and wait 60 seconds, then try again.");
    EXPECT_EQ(
        QVAError::localizationKey(QVAError::Kind::deviceNotPowered), "QVA.Planogram.DockOrCableNotConnected.Message");
    const Translations translations;
    EXPECT_EQ(QVAError(QVAError::Kind::storeNotSelected).errorDescription(), "Pick a store (translated)");
    EXPECT_EQ(QVAError(QVAError::Kind::unknown).errorDescription(), "An unknown error has occurred.");
}

} // namespace qva_error_tests
