// The planogram details request against the test content server.
#include <gtest/gtest.h>

#include "app/planogram/ProductManager.h"
#include "app/planogram/tests/PlanogramTestSupport.h"
#include "app/server/DeviceEndpoints.h"
#include "app/server/PlanogramAnswer.h"
#include "content/backend/QVXHeader.h"
#include "foundation/network/URL.h"
#include "foundation/network/URLRequest.h"

using vitrane::app::ProductManager;

namespace {

using planogram_tests::syncPath;

class ProductManagerTest : public planogram_tests::PlanogramFixture {
protected:
    struct Outcome {
        int calls = 0;
        bool success = false;
        std::optional<ProductManager::Body> body;
    };

    // Runs the request; `completedInside` tells whether the completion ran before the call returned.
    Outcome fetch(const std::string& planogramID, bool* completedInside = nullptr)
    {
        Outcome outcome;
        ProductManager(productRequests())
            .fetchProducts(planogramID, [&](bool success, std::optional<ProductManager::Body> body) {
                ++outcome.calls;
                outcome.success = success;
                outcome.body = std::move(body);
            });
        if (completedInside)
            *completedInside = outcome.calls > 0;
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.calls > 0; }, std::chrono::seconds(30)));
        testsupport::drainMainLoop();
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }
};

TEST_F(ProductManagerTest, WithoutAStoreNumberItFailsBeforeReturningAndSendsNothing)
{
    bool inside = false;
    const auto outcome = fetch("0123", &inside);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outcome.success);
    EXPECT_FALSE(outcome.body);
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"No store has been selected"});
    EXPECT_TRUE(server_.requests(syncPath).empty());
    EXPECT_TRUE(analyticsRecords().empty());

    // Without the application's request manager nothing can be sent, and nothing more is said.
    events_->clear();
    standard_->set("storeNumber", std::string("R1"));
    Outcome unsent;
    ProductManager({standard_, nullptr}).fetchProducts("0123", [&](bool success, auto body) {
        ++unsent.calls;
        unsent.success = success;
        unsent.body = std::move(body);
    });
    EXPECT_EQ(unsent.calls, 1);
    EXPECT_FALSE(unsent.success);
    EXPECT_TRUE(events_->messages().empty());
}

TEST_F(ProductManagerTest, AnswersByStatusAndTheRequestCarriesIdentifierAndStoreNumber)
{
    struct Row {
        std::string storeNumber;
        testsupport::ScriptedAnswer answer;
        bool success;
        std::optional<std::string> body;
    };
    const auto set = planogram_tests::productSetBody("P-7");
    const std::vector<Row> rows{
        {"R123", {.body = set}, true, set},
        // An empty store number is a store number: the header goes out empty.
        {"", {.status = 204, .contentType = ""}, true, std::string()},
        {"R123", {.status = 404}, false, std::nullopt},
        {"R123", {.status = 500, .body = R"({"message":"down"})"}, false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer.status);
        server_.clearRequests();
        server_.script("GET", syncPath, row.answer);
        standard_->set("storeNumber", row.storeNumber);
        const auto outcome = fetch("0123 4");
        EXPECT_EQ(outcome.success, row.success);
        ASSERT_EQ(outcome.body.has_value(), row.body.has_value());
        if (row.body) {
            EXPECT_EQ(std::string(outcome.body->begin(), outcome.body->end()), *row.body);
        }
        const auto requests = server_.requests(syncPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].parameter("planoID"), "0123 4");
        // The test server's parser leaves out fields without a value; the empty one is checked
        // on the request as the manager makes it, below.
        if (!row.storeNumber.empty()) {
            EXPECT_EQ(requests[0].header("X-Vastel-Client-Store-Number"), row.storeNumber);
        }
    }
    const auto made = manager_->urlRequest(
        vitrane::app::endpoints::planogramSync("0123 4", ""), std::map<std::string, std::string>{}, std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->value(vitrane::core::QVXHeader::storeNumber), std::string());
    // A refusing status is no failure of the request: no line, no analytics.
    EXPECT_TRUE(events_->messages().empty());
    EXPECT_TRUE(analyticsRecords().empty());
}

TEST_F(ProductManagerTest, ADroppedConnectionIsReportedWithAnEmptyTransactionAndTheAppErrorRecord)
{
    standard_->set("storeNumber", std::string("R123"));
    server_.script("GET", syncPath, testsupport::ScriptedAnswer{.body = "{}", .dropConnection = true});
    const auto outcome = fetch("0123");
    EXPECT_FALSE(outcome.success);
    EXPECT_FALSE(outcome.body);
    const auto messages = events_->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("fetchPlanogramDetails error: ")) << messages[0];
    EXPECT_TRUE(messages[0].ends_with(" TXN ID: ")) << messages[0];
    const auto records = analyticsRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].eventType, "app-error");
    EXPECT_EQ(records[0].eventName, "AppError");
    EXPECT_EQ(records[0].eventAttributes, (std::map<std::string, std::string>{{"AppError", "fetch plano error"}}));
}

TEST_F(ProductManagerTest, ANetworkErrorCarryingAResponseEndsWithItsRequestsTransactionID)
{
    using foundation::network::Response;
    using foundation::network::TolvarNetworkError;
    foundation::network::URLRequest request(*foundation::network::URL::fromString(server_.baseURL() + syncPath));
    ASSERT_TRUE(request.setValue("TXN-77", vitrane::core::QVXHeader::transactionID));
    const auto error = TolvarNetworkError::jsonMapping(Response(200, {'x'}, request));
    std::optional<std::optional<std::vector<std::uint8_t>>> outcome;
    vitrane::app::handlePlanogramDetailsAnswer(
        foundation::network::RequestResult::failure(error), [&](auto body) { outcome = std::move(body); });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    const auto messages = events_->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "fetchPlanogramDetails error: " + error.errorDescription() + " TXN ID: TXN-77");
    EXPECT_EQ(analyticsRecords().size(), 1u);
}

TEST_F(ProductManagerTest, TheBridgedFormHandsTheBodyAsSharedBytes)
{
    standard_->set("storeNumber", std::string("R123"));
    server_.script("GET", syncPath, testsupport::ScriptedAnswer{.body = "[1]"});
    std::vector<std::pair<bool, std::shared_ptr<const ProductManager::Body>>> answers;
    const ProductManager manager(productRequests());
    manager.bridgedFetchProducts("A", [&](bool success, auto body) { answers.emplace_back(success, body); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers.size() == 1; }, std::chrono::seconds(30)));
    server_.script("GET", syncPath, testsupport::ScriptedAnswer{.status = 404});
    manager.bridgedFetchProducts("B", [&](bool success, auto body) { answers.emplace_back(success, body); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answers.size() == 2; }, std::chrono::seconds(30)));
    EXPECT_TRUE(answers[0].first);
    ASSERT_TRUE(answers[0].second);
    EXPECT_EQ(std::string(answers[0].second->begin(), answers[0].second->end()), "[1]");
    EXPECT_FALSE(answers[1].first);
    EXPECT_FALSE(answers[1].second);
}

} // namespace
