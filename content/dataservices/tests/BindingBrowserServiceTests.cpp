#include <gtest/gtest.h>

#include <httplib.h>

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "content/assets/ImageService.h"
#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/builder/BindingBrowserBindings.h"
#include "content/builder/BindingBrowserQueries.h"
#include "content/builder/ContentStatusCheck.h"
#include "content/builder/InspectorContent.h"
#include "content/builder/StoredContent.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/support/ActivityProgress.h"
#include "foundation/coding/Coding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::core;
using foundation::coding::decode;

namespace {

constexpr auto browserContentPath = "/api/v1/products/content";
constexpr auto browserTagPath = "/api/v1/products/content/tag";
constexpr auto browserAccessoryPath = "/api/v1/products/content/accessories";

// One answer of the content server.
struct BrowserAnswer {
    int status = 200;
    std::string body = "[]";
    std::string tagHeader; // header name; none when empty
    std::string tagValue;
    // The answer waits (at most 10 s) until this holds.
    std::function<bool()> gate;
};

// The content back end on 127.0.0.1: answers per path and geography ("" for any), requests
// recorded as "<path> <geo>".
class BrowserContentServer {
public:
    BrowserContentServer()
    {
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::string geo;
            for (const auto& [key, value] : request.params)
                if (key.starts_with("geo"))
                    geo = value;
            if (request.method == "POST")
                geo = boost::json::serialize(boost::json::parse(request.body));
            BrowserAnswer answer;
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(request.path + " " + geo);
                auto found = answers_.find({request.path, geo});
                if (found == answers_.end())
                    found = answers_.find({request.path, ""});
                if (found == answers_.end()) {
                    response.status = 404;
                    return;
                }
                answer = found->second;
            }
            if (answer.gate) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!answer.gate() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            response.status = answer.status;
            if (!answer.tagHeader.empty())
                response.set_header(answer.tagHeader, answer.tagValue);
            response.set_content(answer.body, "application/json");
        };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BrowserContentServer()
    {
        server_.stop();
        thread_.join();
    }

    void answer(const std::string& path, const std::string& geo, BrowserAnswer answer)
    {
        const std::lock_guard lock(mutex_);
        answers_[{path, geo}] = std::move(answer);
    }
    std::vector<std::string> requests() const
    {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, BrowserAnswer> answers_;
    std::vector<std::string> requests_;
};

class BrowserLoopbackAdapter final : public EndpointAdapting {
public:
    explicit BrowserLoopbackAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

std::string productAnswer(const std::string& locale, const std::string& entry)
{
    return R"({"locale":")" + locale
        + R"(","products":[{"title":"p","identifier":"p","entries":[{"type":"public.text",)" + R"("identifier":")"
        + entry + R"(","value":"v"}]}]})";
}

Country browserCountry(std::string name, std::string code2, std::string code3)
{
    Country country = Country::unitedStates();
    country.countryName = std::move(name);
    country.countryCode2L = std::move(code2);
    country.countryCode3L = std::move(code3);
    return country;
}

QVXContentRequest geoRequest(const std::string& geo)
{
    QVXContentRequest request;
    request.geo = {geo};
    return request;
}

// Counts the calls of a completion and where they ran.
struct BrowserCompletionProbe {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    BindingBrowserService::Completion completion()
    {
        return [calls = calls] { ++*calls; };
    }
};

class BindingBrowserServiceTest : public ::testing::Test {
protected:
    BindingBrowserServiceTest()
    {
        service_->configure(
            NetworkRequestManager::make(std::make_shared<BrowserLoopbackAdapter>(server_.baseURL()), 20), nullptr);
        package_->setCurrentLocale("en_US");
    }

    static bool until(const std::function<bool()>& condition)
    {
        return testsupport::runMainLoopUntil(condition, std::chrono::seconds(20));
    }
    // Lets what is queued on the response queue and the main queue run.
    static void settle()
    {
        networkResponseHandlerQueue().sync([] {});
        testsupport::drainMainLoop();
    }

    void answerCountry(
        const std::string& geo, const std::string& body, std::string tagHeader = "", std::string tagValue = "")
    {
        server_.answer(
            browserContentPath, geo, BrowserAnswer{200, body, std::move(tagHeader), std::move(tagValue), {}});
    }

    BrowserContentServer server_;
    std::shared_ptr<BindingBrowserService> service_ = std::make_shared<BindingBrowserService>();
    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<ActivityProgress> progress_ = ActivityProgress::make();
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::errors();
};

TEST_F(BindingBrowserServiceTest, NewServiceStartsFromItsDefaults)
{
    const auto fresh = std::make_shared<BindingBrowserService>();
    EXPECT_EQ(fresh->countriesToUse().get(), std::vector<std::string>{"United States"});
    EXPECT_FALSE(fresh->contentData().get().has_value());
    EXPECT_FALSE(fresh->contentFetched().get());
    EXPECT_EQ(fresh->networkManager(), nullptr);
    EXPECT_EQ(fresh->contentArchiveService(), nullptr);
    EXPECT_TRUE(contentArchives(*fresh).empty());
    EXPECT_TRUE(fresh->fetchedProducts().empty());
    for (const auto* list : {&fresh->productFamilies(), &fresh->accessories(), &fresh->quelmProductsToUse(),
             &fresh->productFamiliesToUse(), &fresh->accessoriesToUse()})
        EXPECT_TRUE(list->get().empty());
    const auto& active = fresh->activeContent().get();
    EXPECT_EQ(active.locale, "");
    EXPECT_TRUE(active.labelsDictionaries && active.labelsDictionaries->empty());
    EXPECT_TRUE(active.assetArchives && active.assetArchives->empty());
    EXPECT_FALSE(active.accessories3PP.has_value());
    EXPECT_FALSE(active.offers || active.tradeInDevices || active.offerLookup || active.defaultTradeInLookup);
    EXPECT_FALSE(active.eTag.has_value());
    EXPECT_TRUE(active.config.flags.defaultToMonthlyOffers && active.config.flags.showOfferGroupNames
        && active.config.flags.showMonthlyAndInFullOfferSeparately);
    // One shared service, registered for the packages.
    EXPECT_EQ(BindingBrowserService::shared(), BindingBrowserService::shared());
    EXPECT_EQ(BindingBrowserServicing::shared(), BindingBrowserService::shared());
}

TEST_F(BindingBrowserServiceTest, CountriesBindingKeepsTheUnitedStatesFirst)
{
    struct Case {
        std::vector<std::string> set;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {{}, {"United States"}},
        {{"Canada"}, {"United States", "Canada"}},
        {{"Canada", "United States"}, {"Canada", "United States"}},
        {{"united states"}, {"United States", "united states"}},
    };
    const auto binding = countriesToUseBinding(service_);
    for (const auto& c : cases) {
        binding.set(c.set);
        EXPECT_EQ(service_->countriesToUse().get(), c.expected);
        EXPECT_EQ(binding.get(), c.expected);
    }
    // The insertion is a second change.
    std::vector<std::vector<std::string>> seen;
    auto watch = service_->countriesToUse().publisher().sink([&](const auto& names) { seen.push_back(names); });
    seen.clear();
    binding.set({"Canada"});
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"Canada"}, {"United States", "Canada"}}));
    // A direct assignment inserts nothing.
    service_->setCountriesToUse({"Canada"});
    EXPECT_EQ(service_->countriesToUse().get(), std::vector<std::string>{"Canada"});
}

TEST_F(BindingBrowserServiceTest, ListBindingsReadAndAssignTheirLists)
{
    accessoriesToUseBinding(service_).set({"A"});
    quelmProductsToUseBinding(service_).set({"Q"});
    productFamiliesToUseBinding(service_).set({"F"});
    EXPECT_EQ(service_->accessoriesToUse().get(), std::vector<std::string>{"A"});
    EXPECT_EQ(quelmProductsToUseBinding(service_).get(), std::vector<std::string>{"Q"});
    EXPECT_EQ(service_->productFamiliesToUse().get(), std::vector<std::string>{"F"});
}

TEST_F(BindingBrowserServiceTest, AccessoryDictionariesMatchPartNumberAndExactTitle)
{
    EXPECT_TRUE(accessoryContentDictionaries(*package_).empty());
    auto content = std::make_shared<ContentData>();
    const auto dictionary = [](std::string identifier, std::string title) {
        ContentDataDictionary made;
        made.identifier = std::move(identifier);
        made.title = std::move(title);
        return made;
    };
    content->contentDataDictionaries = {dictionary("A1", "Accessory"), dictionary("A1", "accessory"),
        dictionary("B2", "accessories"), dictionary("C3", "accessory"), dictionary("C3", "accessory")};
    package_->contentDataForAllLocales()["en_US"] = content;
    const auto product = [](std::string partNumber) {
        Product made;
        made.manufacturerPartNumber = std::move(partNumber);
        return made;
    };
    package_->setAccessories({product("C3"), product("B2"), product("A1"), product("Z9")});
    const auto found = accessoryContentDictionaries(*package_);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].identifier, "C3");
    EXPECT_EQ(found[1].identifier, "A1");
    EXPECT_EQ(found[1].title, "accessory");
}

TEST_F(BindingBrowserServiceTest, PackageFetchPublishesInOrderAndUpdatesThePackage)
{
    answerCountry("US", "[" + productAnswer("en_US", "us.entry") + "," + productAnswer("EN_us", "case.entry") + "]");
    answerCountry("CA", "[" + productAnswer("fr_CA", "ca.entry") + "]");
    std::vector<std::string> order;
    auto dataWatch = service_->contentData().publisher().sink([&](const auto& data) {
        if (data)
            order.push_back("contentData");
    });
    auto fetchedWatch = service_->contentFetched().publisher().sink([&](bool fetched) {
        EXPECT_TRUE(platform::DispatchQueue::isMainThread());
        order.push_back(fetched ? "fetched" : "cleared");
    });
    auto activeWatch = service_->activeContent().publisher().sink([&](const auto&) { order.push_back("active"); });
    order.clear();
    BrowserCompletionProbe probe;
    service_->fetchPackageContent(package_,
        {browserCountry("United States", "US", "USA"), browserCountry("Canada", "CA", "CAN")}, false, std::nullopt,
        false, false, progress_, probe.completion());
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    settle();
    EXPECT_EQ(*probe.calls, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"cleared", "contentData", "fetched", "active"}));
    ASSERT_TRUE(service_->contentData().get());
    EXPECT_EQ(service_->contentData().get()->size(), 3u);
    // Only the exact locale becomes active.
    EXPECT_EQ(service_->activeContent().get().locale, "en_US");
    EXPECT_TRUE(package_->contentDataForAllLocales().contains("en_US"));
    EXPECT_TRUE(package_->contentDataForAllLocales().contains("fr_CA"));
    EXPECT_TRUE(package_->contentData("en_US")->entriesByID.contains("us.entry"));
    // accessories3PP is rewritten to one dictionary holding the accessories.
    const auto& thirdParty = service_->contentData().get()->front().accessories3PP;
    ASSERT_TRUE(thirdParty && thirdParty->size() == 1u);
    EXPECT_EQ(thirdParty->front().identifier, "accessories3PP");
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(BindingBrowserServiceTest, PackageFetchWithoutCountriesHandsOnAnEmptyList)
{
    BrowserCompletionProbe probe;
    service_->fetchPackageContent(package_, {}, false, std::nullopt, true, false, progress_, probe.completion());
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    EXPECT_TRUE(server_.requests().empty());
    ASSERT_TRUE(service_->contentData().get().has_value());
    EXPECT_TRUE(service_->contentData().get()->empty());
    EXPECT_TRUE(service_->contentFetched().get());
    EXPECT_EQ(service_->activeContent().get().locale, "");
}

TEST_F(BindingBrowserServiceTest, FilterKeysTurnMergingOn)
{
    struct Case {
        std::optional<std::vector<std::string>> keys;
        bool kept;
    };
    for (const auto& c : std::vector<Case>{
             {std::nullopt, false}, {std::vector<std::string>{}, false}, {std::vector<std::string>{"k"}, true}}) {
        auto existing = std::make_shared<ContentData>();
        ContentDataEntry entry;
        entry.type = "public.text";
        entry.identifier = "earlier.entry";
        existing->entriesByID["earlier.entry"] = entry;
        package_->contentDataForAllLocales()["en_US"] = existing;
        answerCountry("US", "[" + productAnswer("en_US", "us.entry") + "]");
        BrowserCompletionProbe probe;
        service_->fetchPackageContent(package_, {browserCountry("United States", "US", "USA")}, false, c.keys, false,
            false, progress_, probe.completion());
        ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
        const auto content = package_->contentData("en_US");
        EXPECT_EQ(content->entriesByID.contains("earlier.entry"), c.kept) << c.kept;
        EXPECT_TRUE(content->entriesByID.contains("us.entry"));
    }
}

TEST_F(BindingBrowserServiceTest, EntityTagsFollowTheMainAnswers)
{
    const auto us = browserCountry("United States", "US", "USA");
    const auto ca = browserCountry("Canada", "CA", "CAN");
    // The key of a request is its geography and project; the package's project is the empty one.
    const QVXContentRequest usRequest(*package_, us, false, {}, false, false);
    const QVXContentRequest caRequest(*package_, ca, false, {}, false, false);
    service_->contentEntityTagMap().setETag("stale", caRequest);
    answerCountry("US", "[" + productAnswer("en_US", "a") + "," + productAnswer("en_GB", "b") + "]", "ETag", "t-1");
    answerCountry("CA", "[" + productAnswer("fr_CA", "c") + "]");
    BrowserCompletionProbe probe;
    service_->fetchPackageContent(package_, {us, ca}, false, std::nullopt, false, false, progress_, probe.completion());
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    EXPECT_EQ(service_->contentEntityTagMap().eTag(usRequest), "t-1");
    // No tag removes the key's entry.
    EXPECT_FALSE(service_->contentEntityTagMap().eTag(caRequest).has_value());
    for (const auto& response : *service_->contentData().get())
        EXPECT_EQ(response.eTag, response.locale == "fr_CA" ? std::nullopt : std::optional<std::string>("t-1"));

    // A three-letter geography changes nothing.
    answerCountry("USA", "[" + productAnswer("en_US", "a") + "]", "Etag", "t-2");
    BrowserCompletionProbe second;
    service_->fetchPackageContent(package_, {browserCountry("United States", "USA", "USA")}, false, std::nullopt, false,
        false, progress_, second.completion());
    ASSERT_TRUE(until([&] { return *second.calls == 1; }));
    EXPECT_EQ(service_->contentEntityTagMap().eTag(usRequest), "t-1");
}

TEST_F(BindingBrowserServiceTest, OneFailingChildEndsTheFetchAndKeepsRecordedTags)
{
    const testsupport::LogRecorder logs;
    const auto us = browserCountry("United States", "US", "USA");
    const QVXContentRequest usRequest(*package_, us, false, {}, false, false);
    answerCountry("US", "[" + productAnswer("en_US", "a") + "]", "etag", "kept");
    // Canada fails, once the US tag has been recorded.
    server_.answer(browserContentPath, "CA",
        BrowserAnswer{500, "{}", "", "", [&] { return service_->contentEntityTagMap().eTag(usRequest).has_value(); }});
    BrowserCompletionProbe probe;
    service_->fetchPackageContent(package_, {us, browserCountry("Canada", "CA", "CAN")}, false, std::nullopt, false,
        false, progress_, probe.completion());
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    settle();
    EXPECT_EQ(*probe.calls, 1);
    EXPECT_EQ(service_->contentEntityTagMap().eTag(usRequest), "kept");
    // Nothing was handled.
    EXPECT_FALSE(service_->contentData().get().has_value());
    EXPECT_FALSE(service_->contentFetched().get());
    std::size_t failures = 0;
    for (const auto& message : logs.messages())
        failures += message.starts_with("Fetching package content: ") ? 1 : 0;
    EXPECT_EQ(failures, 1u);
}

TEST_F(BindingBrowserServiceTest, AccessoryRequestsAreSentOnlyForPartNumbers)
{
    answerCountry("US", "[" + productAnswer("en_US", "a") + "]", "Etag", "main");
    server_.answer(
        browserAccessoryPath, "", BrowserAnswer{200, "[" + productAnswer("en_US", "acc") + "]", "Etag", "ignored", {}});
    auto request = geoRequest("US");
    request.accessories = {"", ""};
    auto none = service_->fetchAccessoryContent(request, package_, false, service_->networkManager(), progress_)
                    .wait(platform::DispatchTime::inSeconds(10));
    ASSERT_TRUE(none && none->isSuccess());
    EXPECT_TRUE(none->value().empty());
    EXPECT_TRUE(progress_->children().wait(platform::DispatchTime::inSeconds(10))->empty());
    request.accessories = {"", " "};
    std::atomic<bool> shown{false};
    server_.answer(browserAccessoryPath, "",
        BrowserAnswer{200, "[" + productAnswer("en_US", "acc") + "]", "Etag", "ignored", [&] {
                          const auto children = progress_->children().wait(platform::DispatchTime::inSeconds(10));
                          shown = children && children->size() == 1
                              && *children->front()->description().wait(platform::DispatchTime::inSeconds(10))
                                  == "Getting accessory data";
                          return true;
                      }});
    auto some = service_->fetchAccessoryContent(request, package_, false, service_->networkManager(), progress_)
                    .wait(platform::DispatchTime::inSeconds(10));
    ASSERT_TRUE(some && some->isSuccess());
    ASSERT_EQ(some->value().size(), 1u);
    EXPECT_FALSE(some->value().front().eTag.has_value());
    EXPECT_TRUE(shown);
    EXPECT_EQ(server_.requests(),
        std::vector<std::string>{std::string(browserAccessoryPath) + R"( {"geo":["US"],"accessories":[" "]})"});
}

TEST_F(BindingBrowserServiceTest, MainAnswerThatIsNoListFailsAndRemovesItsNode)
{
    // The answer waits until the request shows as "Getting content".
    std::atomic<bool> mainShown{false};
    const auto showing = [this](const std::string& description) {
        const auto children = progress_->children().wait(platform::DispatchTime::inSeconds(10));
        return children && children->size() == 1
            && *children->front()->description().wait(platform::DispatchTime::inSeconds(10)) == description;
    };
    server_.answer(browserContentPath, "US",
        BrowserAnswer{200, R"({"locale":"en_US"})", "", "", [&] { return mainShown = showing("Getting content"); }});
    const auto result
        = service_->fetchMainContent(geoRequest("US"), package_, false, service_->networkManager(), progress_)
              .wait(platform::DispatchTime::inSeconds(10));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isFailure());
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(until([&] { return progress_->children().wait(platform::DispatchTime::inSeconds(10))->empty(); }));
}

TEST_F(BindingBrowserServiceTest, ContentStatusReadsTheTagWhateverTheHeaderCase)
{
    struct Case {
        std::string header;
        std::optional<std::string> expected;
    };
    for (const auto& c : std::vector<Case>{{"Etag", "v1"}, {"ETag", "v1"}, {"etag", "v1"}, {"", std::nullopt}}) {
        server_.answer(browserTagPath, "", BrowserAnswer{200, "", c.header, "v1", {}});
        const auto awaited
            = checkContentStatus(*service_, geoRequest("US")).wait(platform::DispatchTime::inSeconds(10));
        ASSERT_TRUE(awaited);
        EXPECT_EQ(*awaited, c.expected) << c.header;
        std::optional<std::optional<std::string>> called;
        std::mutex mutex;
        checkContentStatus(*service_, geoRequest("US"), [&](std::optional<std::string> tag) {
            const std::lock_guard lock(mutex);
            called = tag;
        });
        ASSERT_TRUE(until([&] {
            const std::lock_guard lock(mutex);
            return called.has_value();
        }));
        EXPECT_EQ(*called, c.expected) << c.header;
    }
    // A failed request gives nothing.
    server_.answer(browserTagPath, "", BrowserAnswer{500, "", "Etag", "v1", {}});
    EXPECT_EQ(
        *checkContentStatus(*service_, geoRequest("US")).wait(platform::DispatchTime::inSeconds(10)), std::nullopt);
}

TEST_F(BindingBrowserServiceTest, UnconfiguredOperationsReportAndComplete)
{
    const testsupport::LogRecorder logs;
    const auto fresh = std::make_shared<BindingBrowserService>();
    BrowserCompletionProbe packageProbe;
    fresh->fetchPackageContent(
        package_, {Country::unitedStates()}, false, std::nullopt, false, false, progress_, packageProbe.completion());
    EXPECT_EQ(*packageProbe.calls, 1);
    // A caller waiting for the single-request fetch is told too.
    BrowserCompletionProbe contentProbe;
    fetchContent(*fresh, geoRequest("US"), package_, false, progress_, contentProbe.completion());
    EXPECT_EQ(*contentProbe.calls, 1);
    std::optional<std::optional<std::string>> status;
    checkContentStatus(*fresh, geoRequest("US"), [&](std::optional<std::string> tag) { status = tag; });
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->has_value());
    EXPECT_FALSE(checkContentStatus(*fresh, geoRequest("US")).wait(platform::DispatchTime::inSeconds(1))->has_value());
    EXPECT_EQ(events_->count("The Binding Browser Service is not configured."), 4u);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(BindingBrowserServiceTest, SingleRequestFetchClearsTheFlagOnTheMainQueue)
{
    service_->setContentFetched(true);
    answerCountry("", "[" + productAnswer("en_US", "a") + "]");
    std::atomic<int> offMain{0};
    std::atomic<int> changes{0};
    auto watch = service_->contentFetched().publisher().sink([&](bool) {
        ++changes;
        if (!platform::DispatchQueue::isMainThread())
            ++offMain;
    });
    BrowserCompletionProbe probe;
    std::thread caller(
        [&] { fetchContent(*service_, geoRequest("US"), package_, false, progress_, probe.completion()); });
    caller.join();
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    EXPECT_EQ(offMain, 0);
    EXPECT_GE(changes, 3);
    EXPECT_TRUE(service_->contentFetched().get());
}

TEST_F(BindingBrowserServiceTest, AssetStepsFollowThePublicationAndComplete)
{
    // With and without a request manager (no inventory then), for fresh content and not.
    for (const bool configured : {false, true}) {
        for (const bool fresh : {false, true}) {
            const auto service = configured ? service_ : std::make_shared<BindingBrowserService>();
            auto response = decode<QVXContentResponse>(productAnswer("en_US", "e")).value();
            response.accessories = response.products;
            BrowserCompletionProbe probe;
            service->handleRawContent(
                package_, {Country::unitedStates()}, {response}, false, true, fresh, progress_, probe.completion());
            ASSERT_TRUE(until([&] { return *probe.calls == 1; })) << configured << fresh;
            settle();
            EXPECT_EQ(*probe.calls, 1);
            EXPECT_TRUE(service->contentFetched().get());
            EXPECT_EQ(service->activeContent().get().locale, "en_US");
        }
    }
}

TEST_F(BindingBrowserServiceTest, InspectorRequestFollowsTheFilter)
{
    package_->dataInspectorFilter()->setFilteredCountries(browserCountry("Canada", "CA", "CAN"));
    package_->dataInspectorFilter()->setFilteredAccessoryMPNs({"MPN1"});
    package_->setPreviewPackageID(foundation::UUID::random());
    auto request = inspectorRequest(*package_, std::vector<std::string>{"k"});
    EXPECT_EQ(request.geo, std::vector<std::string>{"CA"});
    EXPECT_EQ(request.accessories, std::vector<std::string>{"MPN1"});
    EXPECT_EQ(request.filterKeys, std::vector<std::string>{"k"});
    EXPECT_EQ(request.packageId, "");
    EXPECT_FALSE(request.preview);

    answerCountry("CA", "[" + productAnswer("fr_CA", "ca") + "]");
    server_.answer(browserAccessoryPath, "", BrowserAnswer{200, "[" + productAnswer("fr_CA", "acc") + "]", "", "", {}});
    BrowserCompletionProbe probe;
    fetchInspectorContent(*service_, package_, std::nullopt, false, progress_, probe.completion());
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    EXPECT_EQ(service_->contentData().get()->size(), 2u);
}

TEST_F(BindingBrowserServiceTest, StoredContentIsHandledAndEveryStopCompletes)
{
    const testsupport::LogRecorder logs;
    const testsupport::TempFolder folder("browser");
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: the package has no folder; "": no file
        bool handled;
    };
    const std::vector<Case> cases{{"no folder", std::nullopt, false}, {"no file", "", false},
        {"not a list", R"({"locale":"en_US"})", false},
        {"stored", "[" + productAnswer("en_US", "stored.entry") + "]", true}};
    for (const auto& c : cases) {
        auto package = Package::make();
        if (c.file) {
            package->url = folder.path();
            std::filesystem::remove(folder.path() / "data.json");
            if (!c.file->empty())
                std::ofstream(folder.path() / "data.json") << *c.file;
        }
        const auto service = std::make_shared<BindingBrowserService>();
        BrowserCompletionProbe probe;
        loadStoredContent(*service, package, progress_, probe.completion());
        ASSERT_TRUE(until([&] { return *probe.calls >= 1; })) << c.name;
        settle();
        EXPECT_EQ(*probe.calls, 1) << c.name;
        EXPECT_EQ(service->contentFetched().get(), c.handled) << c.name;
        if (c.handled) {
            EXPECT_TRUE(package->contentData("en_US")->entriesByID.contains("stored.entry"));
        }
    }
    std::size_t stops = 0;
    for (const auto& message : logs.messages())
        stops += message.starts_with("Loading stored content: ") ? 1 : 0;
    EXPECT_EQ(stops, 3u);
}

struct BrowserArchiveError {
    std::string description() const { return "archive refused"; }
};

// Archives come from a service of the test's own: the downloads and locations it was asked for.
class BrowserArchiveService final : public ContentArchiveService {
public:
    foundation::Future<ArchiveDownload> downloadArchive(
        std::string fileName, std::string url, std::string, std::shared_ptr<ActivityProgress> progress) override
    {
        const std::lock_guard lock(mutex);
        downloads.push_back(fileName + " " + url);
        node = progress;
        if (fileName == failingDownload)
            return foundation::Future<ArchiveDownload>::withValue(
                ArchiveDownload::failure(foundation::AnyError(BrowserArchiveError{})));
        return foundation::Future<ArchiveDownload>::withValue(ArchiveDownload::success({}));
    }
    foundation::Future<ArchiveLocation> localArchiveURL(std::string fileName, std::string, std::string) override
    {
        if (fileName == failingLocation)
            return foundation::Future<ArchiveLocation>::withValue(
                ArchiveLocation::failure(foundation::AnyError(BrowserArchiveError{})));
        if (fileName.starts_with("missing"))
            return foundation::Future<ArchiveLocation>::withValue(ArchiveLocation::success(std::nullopt));
        return foundation::Future<ArchiveLocation>::withValue(
            ArchiveLocation::success(std::filesystem::path("/archives") / fileName));
    }
    foundation::Future<std::optional<std::filesystem::path>> localURL(std::string) override
    {
        return foundation::Future<std::optional<std::filesystem::path>>::withValue(std::nullopt);
    }

    std::mutex mutex;
    std::vector<std::string> downloads;
    std::shared_ptr<ActivityProgress> node;
    std::string failingDownload;
    std::string failingLocation;
};

QVXAssetArchive browserArchive(std::string fileName, std::string url, std::string checkSum)
{
    return QVXAssetArchive{std::move(fileName), std::move(url), std::move(checkSum)};
}

TEST_F(BindingBrowserServiceTest, ArchivesAreDownloadedOncePerChecksum)
{
    const auto archives = std::make_shared<BrowserArchiveService>();
    service_->configure(service_->networkManager(), archives);
    QVXContentResponse first;
    first.locale = "en_US";
    first.assetArchives = std::vector<QVXAssetArchive>{
        browserArchive("early.zip", "https://cdn.example/early", "c1"), browserArchive("bad.zip", "not a url", "c2")};
    QVXContentResponse second;
    second.locale = "fr_CA";
    second.assetArchives = std::vector<QVXAssetArchive>{browserArchive("late.zip", "https://cdn.example/late", "c1")};
    BrowserCompletionProbe probe;
    service_->handleRawContent(
        package_, {Country::unitedStates()}, {first, second}, false, false, false, progress_, probe.completion());
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    EXPECT_EQ(archives->downloads, std::vector<std::string>{"late.zip https://cdn.example/late"});
    ASSERT_TRUE(archives->node);
    const auto state = archives->node->state().wait(platform::DispatchTime::inSeconds(10));
    EXPECT_EQ(state->totalUnitCount, 2);
    EXPECT_EQ(state->completedUnitCount, 1);
    EXPECT_EQ(state->description, "Get Content Archives");
    EXPECT_TRUE(until([&] { return progress_->children().wait(platform::DispatchTime::inSeconds(10))->empty(); }));
    EXPECT_EQ(contentArchiveURLs(*package_), std::vector<std::filesystem::path>{"/archives/late.zip"});
    EXPECT_TRUE(service_->contentFetched().get());
}

TEST_F(BindingBrowserServiceTest, FailingArchiveDownloadPublishesNothing)
{
    const testsupport::LogRecorder logs;
    const auto archives = std::make_shared<BrowserArchiveService>();
    archives->failingDownload = "broken.zip";
    service_->configure(service_->networkManager(), archives);
    QVXContentResponse response;
    response.assetArchives = std::vector<QVXAssetArchive>{browserArchive("broken.zip", "https://cdn.example/b", "c")};
    BrowserCompletionProbe probe;
    service_->handleRawContent(
        package_, {Country::unitedStates()}, {response}, false, false, false, progress_, probe.completion());
    ASSERT_TRUE(until([&] { return *probe.calls == 1; }));
    settle();
    EXPECT_FALSE(service_->contentData().get().has_value());
    EXPECT_FALSE(service_->contentFetched().get());
    EXPECT_TRUE(logs.contains("Error in handleRawContent: "));
}

TEST_F(BindingBrowserServiceTest, LocalArchivesKeepTheEarlierEntryOnFailure)
{
    const auto archives = std::make_shared<BrowserArchiveService>();
    const auto key = package_->manifest.identifier.uuidString();
    const auto resolve = [&](std::vector<QVXAssetArchive> list) {
        return BindingBrowserService::resolveLocalContentArchives(std::move(list), package_, archives)
            .wait(platform::DispatchTime::inSeconds(10))
            .value();
    };
    EXPECT_FALSE(resolve({browserArchive("a.zip", "https://cdn.example/a", "1"),
                             browserArchive("missing.zip", "https://cdn.example/m", "2"),
                             browserArchive("b.zip", "https://cdn.example/b", "3"), browserArchive("x.zip", "::", "4")})
                     .has_value());
    const std::vector<std::filesystem::path> found{"/archives/a.zip", "/archives/b.zip"};
    EXPECT_EQ(contentArchiveURLs(*package_), found);
    // They are the shared service's: another instance records none.
    EXPECT_TRUE(contentArchives(*std::make_shared<BindingBrowserService>()).empty());

    archives->failingLocation = "c.zip";
    EXPECT_TRUE(resolve(
        {browserArchive("d.zip", "https://cdn.example/d", "1"), browserArchive("e.zip", "https://cdn.example/e", "2"),
            browserArchive("c.zip", "https://cdn.example/c", "3")})
                    .has_value());
    EXPECT_EQ(contentArchiveURLs(*package_), found);
    // An empty result records nothing; a new one replaces the list.
    EXPECT_FALSE(resolve({browserArchive("missing2.zip", "https://cdn.example/m", "5")}).has_value());
    EXPECT_EQ(contentArchiveURLs(*package_), found);
    EXPECT_FALSE(resolve({browserArchive("f.zip", "https://cdn.example/f", "6")}).has_value());
    EXPECT_EQ(contentArchiveURLs(*package_), std::vector<std::filesystem::path>{"/archives/f.zip"});
    EXPECT_TRUE(contentArchives(*BindingBrowserService::shared()).contains(key));
}

} // namespace
