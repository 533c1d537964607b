#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/UserNetworkError.h"
#include "content/builder/BuilderDataLists.h"
#include "content/dataservices/SystemDataService.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::core;
using testsupport::SystemEventRecorder;

namespace {

constexpr auto countriesPath = "/api/v1/stores/countries";
constexpr auto storesPath = "/api/v1/stores/";

const std::string countriesAnswer
    = R"([{"countryName":"Canada","countryCode2L":"CA","countryCode3L":"CAN","supportedLocales":["fr_CA","en_CA"]},)"
      R"({"countryName":"United States","countryCode2L":"US","countryCode3L":"USA","supportedLocales":["en_US"]},)"
      R"({"countryName":"Germany","countryCode2L":"DE","countryCode3L":"DEU"}])";

std::string storeAnswer(const std::string& number, const std::string& name, const std::string& code)
{
    return R"({"storeName":")" + name + R"(","storeNumber":")" + number
        + R"(","latitude":1,"longitude":2,"timezone":"UTC","city":{"cityName":"C"},"country":{"countryName":"Elsewhere",)"
          R"("countryCode2L":")"
        + code
        + R"(","countryCode3L":"ZZZ"},"region":{"regionName":"R","regionCode":"RC"},"distance":0,"storeHourExist":true,)"
          R"("defaultLocale":"en_US","supportedLocales":["en_US"]})";
}

// The back end on 127.0.0.1: each path answers with the status and body set for it (404 without
// one) and the paths are recorded in the order they arrive. One path may be held until a number
// of other requests has arrived (before or after it).
class ReferenceServer {
public:
    ReferenceServer()
    {
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            paths_.push_back(request.path);
            changed_.notify_all();
            if (request.path == heldPath_) {
                heldSawOthers_ = changed_.wait_for(
                    lock, std::chrono::seconds(10), [&] { return paths_.size() >= heldUntil_ + 1; });
            }
            const auto found = routes_.find(request.path);
            if (found == routes_.end()) {
                response.status = 404;
                return;
            }
            response.status = found->second.first;
            response.set_content(found->second.second, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReferenceServer()
    {
        server_.stop();
        thread_.join();
    }

    void answer(const std::string& path, std::string body, int status = 200)
    {
        const std::lock_guard lock(mutex_);
        routes_[path] = {status, std::move(body)};
    }
    // Holds the path's answer until `count` other requests have arrived.
    void hold(const std::string& path, std::size_t count)
    {
        const std::lock_guard lock(mutex_);
        heldPath_ = path;
        heldUntil_ = count;
    }
    bool heldSawOthers() const
    {
        const std::lock_guard lock(mutex_);
        return heldSawOthers_;
    }
    std::vector<std::string> paths() const
    {
        const std::lock_guard lock(mutex_);
        return paths_;
    }
    std::size_t count(const std::string& path) const
    {
        const std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count(paths_.begin(), paths_.end(), path));
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::pair<int, std::string>> routes_;
    std::vector<std::string> paths_;
    std::string heldPath_;
    std::size_t heldUntil_ = 0;
    bool heldSawOthers_ = false;
};

class LoopbackAdapter final : public EndpointAdapting {
public:
    explicit LoopbackAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

// Keeps the paths of the user errors that reach the network error handler.
class RecordingHandler final : public NetworkErrorHandler {
public:
    void handle(const UserNetworkError& error, const std::optional<std::string>&) override
    {
        const std::lock_guard lock(mutex_);
        paths_.push_back(error.path().value_or(""));
    }
    std::vector<std::string> paths() const
    {
        const std::lock_guard lock(mutex_);
        return paths_;
    }
    bool has(const std::string& path) const
    {
        const auto all = paths();
        return std::find(all.begin(), all.end(), path) != all.end();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

// The messages logged at info or above while alive.
class ServiceLogCapture {
public:
    ServiceLogCapture()
    {
        using namespace foundation::logging;
        manager_->updateLogger(LogName::root(), Configuration::make(Level::trace, {appender_}), MutexPolicy::none());
        Log::configure(manager_, LogName::root());
    }
    ~ServiceLogCapture()
    {
        using namespace foundation::logging;
        Log::configure(LogManager::shared(), LogName::root());
    }
    std::vector<std::pair<std::string, std::string>> entries() const
    {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& entry : appender_->currentEntries())
            found.emplace_back(entry->context().function, entry->message());
        return found;
    }
    std::size_t countStartingWith(const std::string& prefix) const
    {
        std::size_t found = 0;
        for (const auto& [function, message] : entries())
            found += message.starts_with(prefix) ? 1 : 0;
        return found;
    }

private:
    std::shared_ptr<foundation::logging::LogManager> manager_ = foundation::logging::LogManager::make();
    std::shared_ptr<foundation::logging::EntryListAppender> appender_
        = std::make_shared<foundation::logging::EntryListAppender>();
};

class SystemDataServiceTest : public ::testing::Test {
protected:
    SystemDataServiceTest()
    {
        setNetworkErrorHandler(handler_);
        Store::setDefaultStore(Store::empty());
        service_->configure(NetworkRequestManager::make(std::make_shared<LoopbackAdapter>(server_.baseURL()), 20));
    }
    ~SystemDataServiceTest() override
    {
        setNetworkErrorHandler(nullptr);
        Store::setDefaultStore(Store::empty());
    }

    // Waits for the condition, running the main queue.
    static bool until(const std::function<bool()>& condition)
    {
        return testsupport::runMainLoopUntil(condition, std::chrono::seconds(20));
    }
    // Lets an answer that was already reported finish: its step runs in the same block of the
    // response queue, and what it published waits on the main queue.
    static void settle()
    {
        networkResponseHandlerQueue().sync([] {});
        testsupport::drainMainLoop();
    }
    // Waits until the request for the path failed and its step ran.
    void untilFailed(const std::string& path)
    {
        ASSERT_TRUE(until([&] { return handler_->has("GET: " + path); })) << path;
        settle();
    }

    ReferenceServer server_;
    std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
    std::shared_ptr<SystemEventRecorder> events_ = SystemEventRecorder::errors();
    std::shared_ptr<SystemDataService> service_ = std::make_shared<SystemDataService>();
    BuilderDataLists lists_{service_};
};

TEST_F(SystemDataServiceTest, UnconfiguredFetchesOnlyReport)
{
    const auto fresh = std::make_shared<SystemDataService>();
    BuilderDataLists(fresh).fetchExperiences();
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"The System Data Service is unconfigured."});
    BuilderDataLists(fresh).fetchAll();
    EXPECT_EQ(events_->count("The System Data Service is unconfigured."), 10u);
    fresh->fetchStores();
    EXPECT_EQ(events_->count("No countries. Fetch the list of countries first."), 0u);
    settle();
    EXPECT_TRUE(fresh->experiences()->empty());
    EXPECT_TRUE(server_.paths().empty());
    EXPECT_EQ(fresh->networkManager(), nullptr);
}

TEST_F(SystemDataServiceTest, FetchAllSendsNineRequestsAndTheStoresAfterTheCountries)
{
    const ServiceLogCapture logs;
    server_.answer(countriesPath, countriesAnswer);
    server_.answer(storesPath, "[" + storeAnswer("S039", "Downtown", "US") + "]");
    // The country answer waits until the eight other requests have arrived: none waits for it.
    server_.hold(countriesPath, 8);
    lists_.fetchAll();
    ASSERT_TRUE(until([&] { return server_.paths().size() == 10 && !service_->stores()->empty(); }));
    EXPECT_TRUE(server_.heldSawOthers());

    auto paths = server_.paths();
    EXPECT_EQ(paths.back(), storesPath);
    paths.pop_back();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
        (std::vector<std::string>{"/api/v1/builder/experience/types", "/api/v1/builder/experiences",
            "/api/v1/builder/package/types", "/api/v1/products/hierarchy/US", "/api/v1/products/projects",
            "/api/v1/products/supported", "/api/v1/products/supported/all", countriesPath,
            "/api/v1/zmm/zmm-device-type"}));
    // Configured, the hierarchy fetch writes no progress line; the default store line is always written.
    EXPECT_EQ(logs.countStartingWith("Fetching product hierarchy for "), 0u);
    EXPECT_EQ(logs.countStartingWith("The default store is: Store(storeName: \"Downtown\""), 1u);
    const auto entries = logs.entries();
    const auto line = std::find_if(entries.begin(), entries.end(),
        [](const auto& entry) { return entry.second.starts_with("The default store is: "); });
    ASSERT_NE(line, entries.end());
    EXPECT_EQ(line->first, "fetchStores()");
    EXPECT_TRUE(line->second.ends_with(".")) << line->second;
}

TEST_F(SystemDataServiceTest, CountriesArePublishedWithTheirNamesAndLookedUp)
{
    server_.answer(countriesPath, countriesAnswer);
    service_->fetchCountries();
    ASSERT_TRUE(until([&] { return service_->countries()->size() == 3; }));
    EXPECT_EQ(service_->countryDisplayNames().get(), (std::vector<std::string>{"Canada", "United States", "Germany"}));
    const auto& canada = service_->countries()->at(0);
    EXPECT_EQ(canada.locales, (std::vector<std::string>{"fr_CA", "en_CA"}));
    EXPECT_EQ(canada.defaultLocale, "fr_CA");
    EXPECT_EQ(service_->countries()->at(2).locales, std::vector<std::string>{});
    EXPECT_EQ(service_->countries()->at(2).defaultLocale, "");

    EXPECT_EQ(service_->countryForCode("US")->countryName, "United States");
    EXPECT_EQ(service_->countryForCode("USA")->countryName, "United States");
    EXPECT_FALSE(service_->countryForCode("us"));
    const auto germany = service_->countryForCode("DE").value();
    EXPECT_EQ(lists_.countriesForCodes({"DE", "XX", "DE"}), (std::vector<Country>{germany, germany}));
    EXPECT_EQ(lists_.countryNamesForCodes({"DE", "XX", "CAN"}), (std::vector<std::string>{"Germany", "Canada"}));
    EXPECT_EQ(lists_.countryForLocale("en_CA")->countryCode2L, "CA");
    EXPECT_EQ(lists_.countryWithName("Germany"), germany);
    EXPECT_EQ(lists_.countriesWithNames({"Nowhere", "Germany"}), std::vector<Country>{germany});

    // A failed answer empties both lists, and without countries no store request is made.
    ASSERT_TRUE(until([&] { return server_.count(storesPath) == 1; }));
    server_.answer(countriesPath, "[]", 500);
    service_->fetchCountries();
    ASSERT_TRUE(until([&] {
        return service_->countries()->empty()
            && events_->count("No countries. Fetch the list of countries first.") == 1;
    }));
    EXPECT_TRUE(service_->countryDisplayNames()->empty());
    EXPECT_FALSE(service_->countryForCode("US"));
    settle();
    EXPECT_EQ(server_.count(storesPath), 1u);
}

TEST_F(SystemDataServiceTest, StoresAreGroupedUnderThePublishedCountries)
{
    server_.answer(countriesPath, countriesAnswer);
    server_.answer(storesPath,
        "[" + storeAnswer("R1", "Ottawa", "CA") + "," + storeAnswer("R2", "Olympus", "MA") + ","
            + storeAnswer("S039", "First", "US") + "," + storeAnswer("S039", "Second", "DE") + "]");
    service_->fetchCountries();
    ASSERT_TRUE(until([&] { return service_->stores()->size() == 3; }));
    const auto canada = service_->countryForCode("CA").value();
    const auto& canadian = service_->stores()->at(canada);
    ASSERT_EQ(canadian.size(), 1u);
    EXPECT_EQ(canadian[0].country.countryName, "Canada");
    EXPECT_EQ(canadian[0].country.countryCode3L, "CAN");
    EXPECT_EQ(canadian[0].country.locales, canada.locales);
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"There is no country for code: MA"});
    EXPECT_EQ(Store::defaultStore().storeName, "First");

    // A failed store answer changes nothing.
    server_.answer(storesPath, "oops", 500);
    service_->fetchStores();
    untilFailed(storesPath);
    EXPECT_EQ(service_->stores()->size(), 3u);
    EXPECT_EQ(Store::defaultStore().storeName, "First");

    // No store with a known country: an empty map and the empty store as the default.
    server_.answer(storesPath, "[" + storeAnswer("S039", "Lost", "MA") + "]");
    service_->fetchStores();
    ASSERT_TRUE(until([&] { return service_->stores()->empty(); }));
    EXPECT_EQ(
        foundation::coding::encode(Store::defaultStore()).value(), foundation::coding::encode(Store::empty()).value());
}

TEST_F(SystemDataServiceTest, HierarchyFillsItsCountryAndTheUnitedStatesLists)
{
    const std::string phones
        = R"({"geo":"US","products":[{"title":"class","value":"Phone","code":"P","dictionaries":[)"
          R"({"title":"sub","value":"A","code":"PA","dictionaries":[{"title":"leaf","value":"X","code":"PAX"}]},)"
          R"({"title":"sub","value":"B","code":"PB"}]},{"title":"class","value":"Pad","code":"D"}]})";
    server_.answer("/api/v1/products/hierarchy/US", phones);
    server_.answer("/api/v1/products/hierarchy/CA", R"({"products":[{"title":"class","value":"Watch","code":"W"}]})");
    const auto& us = Country::unitedStates();
    const Country canada{"Canada", "CA", "CAN", std::nullopt, std::nullopt};

    lists_.fetchProductHierarchy(us);
    ASSERT_TRUE(until([&] { return service_->productFamilyNamesForUS()->size() == 2; }));
    EXPECT_EQ(service_->productFamilyNamesForUS().get(), (std::vector<std::string>{"Phone", "Pad"}));
    EXPECT_EQ(service_->productFamilyDeviceTypesForUS().get(),
        (std::vector<DeviceType>{DeviceType{"P", "Phone"}, DeviceType{"D", "Pad"}}));
    const auto& families = service_->productFamilies()->at(us);
    ASSERT_EQ(families[0].subclasses.size(), 2u);
    EXPECT_EQ(families[0].subclasses[0].subclasses.size(), 1u);
    EXPECT_TRUE(families[0].subclasses[1].subclasses.empty());

    lists_.fetchProductHierarchy(canada);
    ASSERT_TRUE(until([&] { return service_->productFamilies()->size() == 2; }));
    EXPECT_EQ(service_->productFamilies()->at(canada).at(0).name, "Watch");
    EXPECT_EQ(service_->productFamilyNamesForUS()->size(), 2u);

    server_.answer("/api/v1/products/hierarchy/US", R"({"products":[]})");
    lists_.fetchProductHierarchy(us);
    ASSERT_TRUE(until([&] { return service_->productFamilyNamesForUS()->empty(); }));
    EXPECT_TRUE(service_->productFamilyDeviceTypesForUS()->empty());
    EXPECT_TRUE(service_->productFamilies()->at(us).empty());
    EXPECT_EQ(service_->productFamilies()->size(), 2u);

    // A bad answer leaves everything.
    server_.answer("/api/v1/products/hierarchy/CA", R"({"products":[{"title":"class","value":"Watch","code":5}]})");
    lists_.fetchProductHierarchy(canada);
    untilFailed("/api/v1/products/hierarchy/CA");
    EXPECT_EQ(service_->productFamilies()->at(canada).size(), 1u);
}

TEST_F(SystemDataServiceTest, ProjectsUniteTheirProductsAndAFailureEmptiesThem)
{
    server_.answer("/api/v1/products/projects",
        R"([{"description":"d","localesWithProducts":{"en_US":["B","A"],"fr_FR":["A","C"]},"id":7,"name":"Spring",)"
        R"("group":{"id":1,"name":"G"},"source":"QUELM"},{"description":"","localesWithProducts":{},"id":7,)"
        R"("name":"Twin","group":{"id":1,"name":"G"},"source":"KYCMS"}])");
    lists_.fetchQuelmProjects();
    ASSERT_TRUE(until([&] { return service_->quelmProjects()->size() == 2; }));
    EXPECT_EQ(service_->quelmProjects()->at(0)->products(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(service_->quelmProjectWithID(7), service_->quelmProjects()->at(0));
    EXPECT_EQ(service_->quelmProjectWithID(8), nullptr);

    server_.answer("/api/v1/products/projects",
        R"([{"description":"d","localesWithProducts":{},"id":7,"name":"Spring","source":"QUELM"}])");
    lists_.fetchQuelmProjects();
    ASSERT_TRUE(until([&] { return service_->quelmProjects()->empty(); }));
    EXPECT_EQ(service_->quelmProjectWithID(7), nullptr);
}

TEST_F(SystemDataServiceTest, CatalogueListsAndTheirFailures)
{
    server_.answer("/api/v1/builder/package/types", R"(["Hero","Accessory"])");
    server_.answer("/api/v1/builder/experience/types", R"([])");
    server_.answer("/api/v1/builder/experiences", R"([{"expId":"e","name":"E","leadWithAccessory":true}])");
    server_.answer("/api/v1/zmm/zmm-device-type", R"({"zmmDeviceType":["Phone"]})");
    server_.answer("/api/v1/products/supported", R"([{"title":"Phone"},{"title":"Pad","customClassCode":"C"}])");
    lists_.fetchPackageTypes();
    lists_.fetchExperienceTypes();
    lists_.fetchExperiences();
    lists_.fetchZMMDeviceTypes();
    lists_.fetchSupportedHeroProducts();
    ASSERT_TRUE(until([&] {
        return !service_->packageTypes()->empty() && !service_->experienceTypes()->empty()
            && !service_->experiences()->empty() && !service_->availableZMMDeviceTypes()->empty()
            && !service_->supportedHeroProducts()->empty();
    }));
    EXPECT_EQ(service_->packageTypes().get(), (std::vector<std::string>{"", "Hero", "Accessory"}));
    EXPECT_EQ(service_->experienceTypes().get(), std::vector<std::string>{""});
    EXPECT_EQ(service_->experiences().get(), (std::vector<Experience>{Experience{"e", "E", true}}));
    EXPECT_EQ(service_->supportedHeroProducts().get(),
        (std::vector<Product>{Product{"Phone", "", "", "", ""}, Product{"Pad", "", "C", "", ""}}));

    server_.answer("/api/v1/builder/package/types", R"({"types":[]})");
    server_.answer("/api/v1/zmm/zmm-device-type", R"({"zmm":[]})");
    lists_.fetchPackageTypes();
    lists_.fetchZMMDeviceTypes();
    untilFailed("/api/v1/builder/package/types");
    untilFailed("/api/v1/zmm/zmm-device-type");
    EXPECT_EQ(service_->packageTypes()->size(), 3u);
    EXPECT_EQ(service_->availableZMMDeviceTypes().get(), std::vector<std::string>{"Phone"});
    EXPECT_EQ(events_->count("Failed to decode ZMM Device Types from server response"), 1u);
}

TEST_F(SystemDataServiceTest, AllHeroFailuresReachTheHandlerOnlyFromTheCutOff)
{
    using namespace std::chrono;
    platform::ManualClock clock(sys_days(year(2022) / June / 15));
    const platform::ScopedClock installed(clock);
    server_.answer("/api/v1/products/supported/all", "[]", 500);
    server_.answer("/api/v1/products/supported", "[]", 500);

    lists_.fetchAllHeroProducts();
    ASSERT_TRUE(
        until([&] { return events_->count("Failed to decode all hero products list from server response") == 1; }));
    lists_.fetchSupportedHeroProducts();
    ASSERT_TRUE(until(
        [&] { return events_->count("Failed to decode supported hero products list from server response") == 1; }));
    EXPECT_EQ(handler_->paths(), std::vector<std::string>{"GET: /api/v1/products/supported"});

    clock.setNow(sys_days(year(2022) / June / 17));
    lists_.fetchAllHeroProducts();
    untilFailed("/api/v1/products/supported/all");
    EXPECT_EQ(events_->count("Failed to decode all hero products list from server response"), 2u);
    EXPECT_TRUE(service_->allHeroProducts()->empty());
}

TEST_F(SystemDataServiceTest, AnswersPublishOnTheMainThreadWhileOtherThreadsLookUp)
{
    server_.answer(countriesPath, countriesAnswer);
    server_.answer(
        storesPath, "[" + storeAnswer("S039", "Downtown", "US") + "," + storeAnswer("R1", "Ottawa", "CA") + "]");
    server_.answer("/api/v1/products/projects",
        R"([{"description":"d","localesWithProducts":{"en_US":["A"]},"id":7,"name":"Spring","group":{"id":1,"name":"G"},"source":"QUELM"}])");

    std::atomic<int> offMain{0};
    std::atomic<int> storeAnswers{0};
    auto countries = service_->countries().publisher().sink(
        [&](const auto&) { offMain += platform::DispatchQueue::isMainThread() ? 0 : 1; });
    auto stores = service_->stores().publisher().sink([&](const auto&) {
        offMain += platform::DispatchQueue::isMainThread() ? 0 : 1;
        ++storeAnswers;
    });
    auto projects = service_->quelmProjects().publisher().sink(
        [&](const auto&) { offMain += platform::DispatchQueue::isMainThread() ? 0 : 1; });

    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const auto found = lists_.countriesForCodes({"US", "CA", "DE"});
                EXPECT_TRUE(found.empty() || found.size() == 3);
                const auto store = Store::defaultStore();
                EXPECT_TRUE(store.storeNumber.empty() || store.storeName == "Downtown");
                if (const auto project = service_->quelmProjectWithID(7)) {
                    EXPECT_EQ(project->name(), "Spring");
                }
            }
        });
    }
    constexpr int rounds = 15;
    for (int i = 0; i < rounds; ++i) {
        service_->fetchCountries();
        lists_.fetchQuelmProjects();
    }
    // The first delivery is the subscription's own.
    const bool finished = until([&] { return storeAnswers.load() == rounds + 1; });
    done = true;
    for (auto& reader : readers)
        reader.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_EQ(service_->stores()->size(), 2u);
    EXPECT_EQ(Store::defaultStore().storeName, "Downtown");
}

} // namespace
