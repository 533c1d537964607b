// The store manager against the test content server.
#include <gtest/gtest.h>

#include <mutex>

#include "app/server/tests/ServerTestSupport.h"
#include "app/store/StoreManager.h"
#include "content/dataservices/SystemDataService.h"
#include "foundation/coding/Coding.h"
#include "platform/dispatch/DispatchQueue.h"

using vitrane::app::StoreManager;
using vitrane::core::Store;

namespace {

std::string storeJSON(const std::string& number, const std::string& countryCode)
{
    return R"({"storeName":"Store )" + number + R"(","storeNumber":")" + number
        + R"(","latitude":47.3,"longitude":8.5,"timezone":"Europe/Zurich","city":{"cityName":"Zurich"},)"
          R"("country":{"countryName":"","countryCode2L":")"
        + countryCode
        + R"(","countryCode3L":""},"region":{"regionName":"ZH","regionCode":"ZH"},)"
          R"("distance":0,"storeHourExist":true,"defaultLocale":"de_CH","supportedLocales":["de_CH"]})";
}

const std::string hoursJSON = R"({"storeNumber":"R123","timezone":"Europe/Zurich","locales":["de_CH"],)"
                              R"("days":[{"date":"2024-01-15","midnightTimeInUTCSeconds":1705273200,)"
                              R"("startTime":36000,"endTime":72000}]})";

class StoreManagerTest : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        dataService_->configure(manager_);
        stores_
            = std::make_unique<StoreManager>(StoreManager::Collaborators{[this] { return manager_; }, dataService_});
    }
    void TearDown() override
    {
        StoreManager::allStores().send({});
        testsupport::drainMainLoop();
        ServerFixture::TearDown();
    }

    // The data service's countries: Switzerland and Germany.
    void loadCountries()
    {
        server_.script("GET", "/api/v1/stores/countries",
            testsupport::ScriptedAnswer{.body
                = R"([{"countryName":"Switzerland","countryCode2L":"CH","countryCode3L":"CHE"},)"
                  R"({"countryName":"Germany","countryCode2L":"DE","countryCode3L":"DEU"}])"});
        dataService_->fetchCountries();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return dataService_->countryForCode("CH").has_value(); }));
        // The data service fetches the stores itself after the countries; let that settle.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !server_.requests("/api/v1/stores/").empty(); }));
        testsupport::drainMainLoop();
    }

    struct Answer {
        StoreManager::StoreHoursResult result;
        bool onMainThread = false;
        std::vector<std::string> errorsThen;
    };
    template <typename Call> Answer waitFor(Call call)
    {
        // The completion may run on another thread: the answer is handed over under a lock.
        std::mutex mutex;
        std::optional<Answer> answer;
        int calls = 0;
        call([&](StoreManager::StoreHoursResult result) {
            Answer arrived{std::move(result), platform::DispatchQueue::isMainThread(), events_->messages()};
            std::lock_guard lock(mutex);
            ++calls;
            answer.emplace(std::move(arrived));
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil(
            [&] {
                std::lock_guard lock(mutex);
                return answer.has_value();
            },
            std::chrono::seconds(30)));
        testsupport::drainMainLoop();
        std::lock_guard lock(mutex);
        EXPECT_EQ(calls, 1);
        if (!answer)
            return Answer{
                StoreManager::StoreHoursResult::failure(foundation::network::TolvarNetworkError::responseFailed()),
                false, {}};
        return std::move(*answer);
    }

    std::shared_ptr<vitrane::core::SystemDataService> dataService_
        = std::make_shared<vitrane::core::SystemDataService>();
    std::unique_ptr<StoreManager> stores_;
};

} // namespace

TEST_F(StoreManagerTest, AllStoresAreCompletedSortedAsTextAndUnknownCountriesDropped)
{
    ASSERT_NO_FATAL_FAILURE(loadCountries());
    const auto before = events_->count("There is no country for code: ZZ");
    server_.clearRequests();
    server_.script("GET", "/api/v1/stores/",
        testsupport::ScriptedAnswer{.body = "[" + storeJSON("R9", "CH") + "," + storeJSON("X1", "ZZ") + ","
                + storeJSON("R10", "CH") + "," + storeJSON("X2", "ZZ") + "," + storeJSON("D1", "DEU") + "]"});

    stores_->fetchAllStores();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !StoreManager::allStores().value().empty(); }));

    const auto stores = StoreManager::allStores().value();
    std::vector<std::string> numbers;
    for (const auto& store : stores)
        numbers.push_back(store.storeNumber);
    EXPECT_EQ(numbers, (std::vector<std::string>{"R10", "R9"}));
    EXPECT_EQ(stores[0].country.countryName, "Switzerland");
    EXPECT_EQ(stores[0].country.countryCode3L, "CHE");
    EXPECT_EQ(events_->count("There is no country for code: ZZ") - before, 2U);
    EXPECT_EQ(events_->count("There is no country for code: DEU"), 1U);
    ASSERT_EQ(server_.requests("/api/v1/stores/").size(), 1U);
    EXPECT_TRUE(server_.requests("/api/v1/stores/")[0].query.empty());

    // A failed fetch keeps the list.
    server_.script("GET", "/api/v1/stores/", testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    stores_->fetchAllStores();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server_.requests("/api/v1/stores/").size() == 2; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(StoreManager::allStores().value().size(), 2U);
}

TEST_F(StoreManagerTest, StoreHoursOfAStoreArriveOnTheMainQueue)
{
    auto store = Store::empty();
    store.storeNumber = "R123";
    server_.script("GET", "/api/v1/stores/R123/hours-per-day", testsupport::ScriptedAnswer{.body = hoursJSON});
    auto answer = waitFor([&](auto done) { stores_->fetchStoreHours(store, done); });
    ASSERT_TRUE(answer.result.isSuccess());
    EXPECT_TRUE(answer.onMainThread);
    EXPECT_EQ(answer.result.value(), foundation::coding::decode<Store::StoreHours>(hoursJSON).value());
    EXPECT_EQ(lastRequest().path, "/api/v1/stores/R123/hours-per-day");

    // A refusing status fails even with hours in the body.
    server_.script(
        "GET", "/api/v1/stores/R123/hours-per-day", testsupport::ScriptedAnswer{.status = 500, .body = hoursJSON});
    EXPECT_TRUE(waitFor([&](auto done) { stores_->fetchStoreHours(store, done); }).result.isFailure());

    // A store number that is no path segment sends nothing.
    server_.clearRequests();
    store.storeNumber = "..";
    answer = waitFor([&](auto done) { stores_->fetchStoreHours(store, done); });
    ASSERT_TRUE(answer.result.isFailure());
    EXPECT_EQ(answer.result.error().kind(), foundation::network::TolvarNetworkError::Kind::unknown);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(StoreManagerTest, AStoreHoursUpdateIsHandledOnTheResponseQueue)
{
    server_.script("GET", "/api/v1/device/update/store/hours", testsupport::ScriptedAnswer{.body = hoursJSON});
    const auto answer = waitFor([&](auto done) { stores_->fetchStoreHoursUpdate("N-7", done); });
    ASSERT_TRUE(answer.result.isSuccess());
    EXPECT_FALSE(answer.onMainThread);
    EXPECT_EQ(answer.result.value().storeNumber, "R123");
    EXPECT_EQ(lastRequest().path, "/api/v1/device/update/store/hours");
    EXPECT_EQ(lastRequest().parameters, (std::multimap<std::string, std::string>{{"notifyUUID", "N-7"}}));
    EXPECT_TRUE(events_->messages().empty());
}

TEST_F(StoreManagerTest, AnUpdateWithoutAnswerReportsTheTransactionThenTheError)
{
    server_.stop();
    const auto answer = waitFor([&](auto done) { stores_->fetchStoreHoursUpdate("N-7", done); });
    ASSERT_TRUE(answer.result.isFailure());
    EXPECT_EQ(answer.result.error().kind(), foundation::network::TolvarNetworkError::Kind::unknown);
    ASSERT_EQ(answer.errorsThen.size(), 2U);
    EXPECT_EQ(answer.errorsThen[0], "Update store hours failed with error: TXN ID: ");
    EXPECT_EQ(answer.errorsThen[1].rfind("Update store hours error: ", 0), 0U);
}

TEST_F(StoreManagerTest, AnEmptyUpdateAnswerFailsDecoding)
{
    server_.script(
        "GET", "/api/v1/device/update/store/hours", testsupport::ScriptedAnswer{.status = 204, .contentType = ""});
    const auto answer = waitFor([&](auto done) { stores_->fetchStoreHoursUpdate("N-7", done); });
    ASSERT_TRUE(answer.result.isFailure());
    ASSERT_EQ(answer.errorsThen.size(), 1U);
    EXPECT_EQ(answer.errorsThen[0].rfind("Update store hours error: ", 0), 0U);
}
