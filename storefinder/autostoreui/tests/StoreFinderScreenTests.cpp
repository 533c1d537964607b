// The store finder's screen on the real UI runtime: the nearby list and its buttons, the
// closest-store card, the result view's loading and selection, the reset button and the screen.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "platform/location/FixedLocationProvider.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "storefinder/autostore/StoreManager.h"
#include "storefinder/autostoreui/ClosestStoreView.h"
#include "storefinder/autostoreui/NearbyStores.h"
#include "storefinder/autostoreui/ResultView.h"
#include "storefinder/autostoreui/StoresView.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using vendrel::autostore::Store;
using vendrel::autostore::StoreManager;
using vendrel::autostore::StoreSearchConfiguration;
using vendrel::autostore::StoreSearchResponse;
using vendrel::autostoreui::NearbyStoreView;
using Response = std::optional<StoreSearchResponse>;

namespace {

// A response and a selected store kept by the test, with bindings to them.
struct Screen {
    Response response;
    std::optional<Store> selected;
    int writes = 0;

    Binding<Response> responseBinding()
    {
        return Binding<Response>([this] { return response; },
            [this](Response value) {
                ++writes;
                response = std::move(value);
            });
    }
    Binding<std::optional<Store>> selectedBinding()
    {
        return Binding<std::optional<Store>>(
            [this] { return selected; }, [this](std::optional<Store> s) { selected = s; });
    }
};

std::vector<std::string> storeNames(const Response& response)
{
    std::vector<std::string> names;
    if (response && response->otherStoresWithinRadius) {
        for (const auto& store : *response->otherStoresWithinRadius) {
            names.push_back(store.storeName());
        }
    }
    return names;
}

constexpr platform::Coordinate kHere{10, 20};

std::shared_ptr<const Store> candidateAt(const std::string& name, double feet)
{
    const double latitude = kHere.latitude + feet * 0.3048 / platform::earthMeanRadiusMetres * 180 / M_PI;
    return std::make_shared<Store>(name, latitude, kHere.longitude, std::nullopt, "Lyon", "FR");
}

std::shared_ptr<platform::FixedLocationProvider> deviceHere()
{
    return std::make_shared<platform::FixedLocationProvider>(
        platform::Location{kHere, 5, std::chrono::system_clock::now()},
        platform::LocationAuthorizationStatus::authorizedWhenInUse);
}

bool settle(ViewHost& host, const std::function<bool()>& done)
{
    return testsupport::runMainLoopUntil([&] {
        testsupport::ui::pumpUntilIdle(host, std::chrono::milliseconds(200));
        return done();
    });
}

} // namespace

TEST(NearbyStoresList, SelectingAStoreSwapsItWithTheClosest)
{
    Store x("X", 0, 0), a("A", 0, 0), b("B", 0, 0), c("C", 0, 0);
    struct Row {
        std::vector<Store> others;
        Store chosen;
        const char* closest;
        std::vector<std::string> after;
    };
    Store twin = a;
    for (const Row& row : {
             Row{{a, b, c}, b, "B", {"X", "A", "C"}}, Row{{a, b}, a, "A", {"X", "B"}},
             Row{{a, twin, b}, twin, "A", {"X", "A", "B"}}, // equal entries: the first goes
         }) {
        Screen screen;
        screen.response = StoreSearchResponse{row.others, x};
        NearbyStoreView(screen.responseBinding(), row.chosen).selectStore();
        EXPECT_EQ(screen.response->closestStore->storeName(), row.closest);
        EXPECT_EQ(storeNames(screen.response), row.after);
        EXPECT_EQ(screen.writes, 3) << "three writes through the binding";
    }
    for (Response response : {Response(StoreSearchResponse{std::vector<Store>{a}, std::nullopt}),
             Response(StoreSearchResponse{std::nullopt, x}), Response(std::nullopt),
             Response(StoreSearchResponse{std::vector<Store>{b}, x})}) {
        Screen screen;
        screen.response = response;
        testing::internal::CaptureStdout();
        NearbyStoreView(screen.responseBinding(), a).selectStore();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Attempting to select new Store with no storeResponse\n");
        EXPECT_EQ(screen.response, response);
        EXPECT_EQ(screen.writes, 0);
    }
}

TEST(NearbyStoresList, HeadingAndLinesFollowTheResponse)
{
    Store x("X", 0, 0);
    Store lone("Lone", 0, 0, "R7", "Lyon", std::nullopt, std::nullopt, "120 ft");
    struct Row {
        Response response;
        bool heading;
    };
    for (const Row& row : {Row{std::nullopt, false}, Row{StoreSearchResponse{std::nullopt, x}, false},
             Row{StoreSearchResponse{std::vector<Store>{}, x}, true}}) {
        ViewHost host(
            makeView<vendrel::autostoreui::NearbyStores>(Binding<Response>::constant(row.response)), {400, 300});
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_EQ(host.description().find("Other Stores Nearby") != std::string::npos, row.heading)
            << host.description();
    }
    ViewHost host(makeView<vendrel::autostoreui::NearbyStores>(
                      Binding<Response>::constant(StoreSearchResponse{std::vector<Store>{lone}, x})),
        {400, 300});
    testsupport::ui::pumpUntilIdle(host);
    const auto text = host.description();
    EXPECT_NE(text.find("\"R7\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"120 ft\""), std::string::npos);
    EXPECT_EQ(text.find("Lyon"), std::string::npos) << "a city without a country shows no location line";
}

TEST(ClosestStoreCard, CoordinatesWithSixDecimalsInAnyLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma where the system has it
    using vendrel::autostoreui::StoreInfo;
    EXPECT_EQ(StoreInfo::coordinateText(48.8566), "48.856600");
    EXPECT_EQ(StoreInfo::coordinateText(2.3522), "2.352200");
    EXPECT_EQ(StoreInfo::coordinateText(-33.8688), "-33.868800");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ClosestStoreCard, TakesNoSpaceWithoutAClosestStore)
{
    for (Response response :
        {Response(std::nullopt), Response(StoreSearchResponse{std::vector<Store>{}, std::nullopt})}) {
        ViewHost host(
            VStack(HorizontalAlignment::center, 0,
                {
                    View(Color::red()).frame(50, 20).id("above"),
                    makeView<vendrel::autostoreui::ClosestStoreView_zudOS>(Binding<Response>::constant(response)),
                    View(Color::blue()).frame(50, 20).id("below"),
                }),
            {400, 300});
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_DOUBLE_EQ(host.frame("below")->minY(), host.frame("above")->maxY());
    }
}

TEST(ClosestStoreCard, TextsTrailWithoutAPhotographAndInfoHeadingAlone)
{
    Store store("Centre", 48.8566, 2.3522, std::nullopt, "Paris", "FR", Store::AdditionalInfo{}, "200 ft");
    ViewHost host(makeView<vendrel::autostoreui::ClosestStoreView_zudOS>(
                      Binding<Response>::constant(StoreSearchResponse{std::vector<Store>{}, store})),
        {600, 400});
    testsupport::ui::pumpUntilIdle(host);
    const auto card = host.frame("closestStore");
    const auto texts = host.frame("closestStore.texts");
    ASSERT_TRUE(card && texts) << host.description();
    EXPECT_NEAR(texts->maxX(), card->maxX(), 0.5) << "pushed to the trailing edge";
    EXPECT_GT(texts->minX(), card->minX() + 100);
    const auto text = host.description();
    for (const char* shown : {"\"Centre\"", "\"200 ft\"", "\"Paris\"", "\"FR\"", "\"48.856600\"", "\"2.352200\"",
             "\"Additional Information\""}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    }
    EXPECT_EQ(text.find("closestStore.progress"), std::string::npos) << "no photograph column";
    EXPECT_EQ(text.find("Spacer", text.find("\"Additional Information\"")), std::string::npos)
        << "nothing after the heading";

    store.setAdditionalInfo(Store::AdditionalInfo{{"floor", "2"}, {"parking", "yes"}});
    ViewHost withInfo(makeView<vendrel::autostoreui::StoreInfo>(store), {400, 400});
    testsupport::ui::pumpUntilIdle(withInfo);
    const auto info = withInfo.description();
    EXPECT_LT(info.find("\"floor: 2\""), info.find("\"parking: yes\"")) << info;
    EXPECT_GT(info.find("\"floor: 2\""), info.find("\"Additional Information\""));
}

TEST(StoreFinderScreen, LoadsSelectsSwapsAndResets)
{
    auto provider = deviceHere();
    Screen caller;
    auto screen = std::make_shared<const vendrel::autostoreui::StoresView>(
        StoreSearchConfiguration({candidateAt("X", 10), candidateAt("B", 200), candidateAt("A", 100)}, 500),
        caller.selectedBinding(), provider);
    auto manager = screen->storeManager();
    testing::internal::CaptureStdout();
    ViewHost host(makeView(screen), {500, 800});
    ASSERT_TRUE(settle(host, [&] { return caller.selected.has_value(); }));
    EXPECT_EQ(caller.selected->storeName(), "X");
    EXPECT_EQ(caller.selected, manager->storeResponse.get()->closestStore);
    auto printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("EmptyView in result view appeared. storeResponse is nil\n"), std::string::npos);
    EXPECT_EQ(printed.find("selectedStore name: "), std::string::npos) << "the first response selects silently";

    // B's button (the list is [A, B]) makes B the selected store.
    const auto b = manager->storeResponse.get()->otherStoresWithinRadius->at(1);
    ASSERT_EQ(b.storeName(), "B");
    auto button = host.frame(NearbyStoreView::buttonId(b));
    ASSERT_TRUE(button) << host.description();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*button)));
    ASSERT_TRUE(settle(host, [&] { return caller.selected && caller.selected->storeName() == "B"; }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "selectedStore name: B\n");

    // Reset searches again: X is closest once more.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*host.frame("reset"))));
    ASSERT_TRUE(settle(host, [&] { return caller.selected && caller.selected->storeName() == "X"; }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "selectedStore name: X\n");

    // A reset that finds nothing clears the selection.
    manager->configuration = StoreSearchConfiguration({}, 500);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*host.frame("reset"))));
    ASSERT_TRUE(settle(host, [&] { return !caller.selected; }));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("selectedStore name: \n"), std::string::npos) << printed;
}

TEST(StoreFinderScreen, ResultWithAResponseDoesNotSearch)
{
    auto manager = StoreManager::make(StoreSearchConfiguration({candidateAt("X", 10)}, 500), deviceHere());
    Screen screen;
    Store kept("Kept", 0, 0);
    screen.response = StoreSearchResponse{std::nullopt, Store("Shown", 0, 0)};
    screen.selected = kept;
    ViewHost host(
        makeView<vendrel::autostoreui::ResultView>(manager, screen.responseBinding(), screen.selectedBinding()),
        {400, 600});
    testsupport::ui::pumpUntilIdle(host);
    testsupport::drainMainLoop();
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_FALSE(manager->storeResponse.get()) << "no search ran";
    EXPECT_EQ(screen.selected, kept);
    EXPECT_EQ(screen.writes, 0);
}

TEST(StoreFinderScreen, ResetWithoutManagerDoesNothing)
{
    Screen screen;
    ViewHost host(makeView<vendrel::autostoreui::ResetButton>(nullptr, screen.responseBinding()), {200, 100});
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*host.frame("reset"))));
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_EQ(screen.writes, 0);
}

TEST(StoreFinderScreen, ResetStaysAtTheTrailingEdge)
{
    for (double width : {600.0, 260.0}) {
        Screen caller;
        auto screen = std::make_shared<const vendrel::autostoreui::StoresView>(
            StoreSearchConfiguration({candidateAt("X", 10)}, 500), caller.selectedBinding(), deviceHere());
        ViewHost host(makeView(screen), {width, 500});
        ASSERT_TRUE(settle(host, [&] { return caller.selected.has_value(); }));
        const auto reset = host.frame("reset");
        const auto row = host.frame("stores.resetRow");
        ASSERT_TRUE(reset && row) << host.description();
        EXPECT_NEAR(row->minX(), 8, 0.5) << "the row spans the width inside the padding";
        EXPECT_NEAR(row->maxX(), width - 8, 0.5);
        EXPECT_NEAR(reset->maxX(), width - 8, 0.5) << "the button trails";
    }
}
