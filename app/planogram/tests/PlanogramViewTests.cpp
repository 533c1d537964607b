// The planogram sync sheet, its sync screen and its details page, laid out, tapped and painted
// headless over the sync model with a scripted Bluetooth central and peer transport and the test
// content server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/bootstrap/PackageDownloadManager.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/planogram/PlanogramDemoContent.h"
#include "app/planogram/PlanogramAnimatedSyncView.h"
#include "app/planogram/PlanogramDetailView.h"
#include "app/planogram/PlanogramViewSyncData.h"
#include "app/planogram/PlanogramViewZud.h"
#include "app/planogram/tests/PlanogramTestSupport.h"
#include "app/session/Session.h"
#include "platform/accessibility/Announcer.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace std::chrono_literals;
using namespace platform::ui;
using planogram_tests::BeamingCentral;
using planogram_tests::RecordingPeerService;
using planogram_tests::syncPath;
using platform::AnnouncementPriority;
using platform::RecordingAnnouncer;
using testsupport::ui::advanceClock;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;
using testsupport::ui::tapAt;
using vitrane::app::PlanogramAnimatedSyncView;
using vitrane::app::PlanogramDetailView;
using vitrane::app::PlanogramViewInputs;
using vitrane::app::PlanogramViewSyncData;
using vitrane::app::PlanogramViewZud;
using vitrane::app::PlanoState;
using vitrane::app::PlanoSyncError;
using Screen = PlanogramAnimatedSyncView;
using Details = PlanogramDetailView;

namespace {

// A flag the views write, as the content tab keeps its sheet flag.
struct Flag : platform::ObservableObject {
    platform::Published<bool> value{this, true};
    Binding<bool> binding() { return bind(value); }
};

// A hero and two accessories.
std::string twoAccessoriesBody(const std::string& planogramID)
{
    return R"({"heroProduct":{"name":"Orvek Pro","locale":"de_CH","partNumber":"HERO1","imageUrl":"https://x/h.png"},)"
           R"("familyName":"Orvek","otherProducts":[)"
           R"({"name":"Case","locale":"de_CH","partNumber":"ACC1","imageUrl":"https://x/a.png"},)"
           R"({"name":"Pencil","locale":"de_CH","partNumber":"ACC2","imageUrl":"https://x/b.png"}],)"
           R"("planogramID":")"
        + planogramID + R"(","packageID":"PKG-9","isLindrel":false,"apps":[]})";
}

std::string noAccessoriesBody()
{
    return R"({"heroProduct":{"name":"Orvek Pro","locale":"de_CH","partNumber":"HERO1","imageUrl":"https://x/h.png"},)"
           R"("familyName":"Orvek","otherProducts":[],"planogramID":"77","packageID":"PKG-9","isLindrel":false,"apps":[]})";
}

// A 2xx body that is no product set.
constexpr const char* notAProductSet = R"({"unexpected":true})";

class PlanogramViewTest : public planogram_tests::PlanogramFixture {
protected:
    void SetUp() override
    {
        PlanogramFixture::SetUp();
        installSymbolCatalogue();
        standard_->set("storeNumber", std::string("R123"));
        store_.storeNumber = "R123";
        store_.storeName = "Bahnhofstrasse";
    }
    void TearDown() override
    {
        models_.clear();
        testsupport::drainMainLoop();
        PlanogramFixture::TearDown();
    }

    std::shared_ptr<PlanogramViewSyncData> makeModel(
        std::shared_ptr<vitrane::app::PackageDownloadManager> bootstrap = nullptr)
    {
        PlanogramViewSyncData::Collaborators collaborators;
        collaborators.session = session_;
        collaborators.downloadManager = std::move(bootstrap);
        collaborators.makeSettings = [] { return std::shared_ptr<vitrane::app::PlanogramDemoContent>(); };
        collaborators.makeCommunicator = [] {
            return vitrane::app::SKRBluetoothCommunicator::make(
                [](auto delegate, const platform::DispatchQueue& queue) {
                    return std::make_unique<BeamingCentral>(std::move(delegate), queue);
                },
                [](auto, const platform::DispatchQueue&) {
                    return std::unique_ptr<platform::bluetooth::PeripheralManager>();
                });
        };
        collaborators.makePeerSession = [] {
            return vitrane::app::SKRMultipeerSession::initAsAdvertiserWithDiscoveryInfo(
                {}, [](platform::peers::PeerServiceOptions, auto delegate) {
                    return std::make_unique<RecordingPeerService>(std::move(delegate));
                });
        };
        collaborators.startRegistration = [this](bool isRetry) { registrations_.push_back(isRetry); };
        collaborators.productRequests = productRequests();
        auto model = PlanogramViewSyncData::make(std::move(collaborators));
        models_.push_back(model);
        return model;
    }

    PlanogramViewInputs inputs()
    {
        PlanogramViewInputs inputs;
        inputs.makeModel = [this] { return makeModel(); };
        inputs.hasInstalledProfiles = [this] { return profiles_; };
        inputs.removeDemoContent = [this] { ++removals_; };
        inputs.announcer = announcer_;
        inputs.notificationCenter = &center_;
        return inputs;
    }

    // The sheet's content alone, as the content tab's sheet shows it.
    std::unique_ptr<ViewHost> hostSheet()
    {
        auto host = std::make_unique<ViewHost>(makeView<PlanogramViewZud>(store_, flag_.binding(), inputs()), size_);
        pumpUntilIdle(*host);
        return host;
    }
    const std::shared_ptr<PlanogramViewSyncData>& model() const { return models_.back(); }

    // Asks for the details of `identifier` and waits for the server's answer and the views.
    void answer(const std::shared_ptr<PlanogramViewSyncData>& model, ViewHost* host, const std::string& identifier,
        const testsupport::ScriptedAnswer& reply)
    {
        server_.script("GET", syncPath, reply);
        model->requestPlanogramDetails(identifier);
        waitForAnswer(model, host);
    }
    void waitForAnswer(const std::shared_ptr<PlanogramViewSyncData>& model, ViewHost* host)
    {
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return model->planogramDetailsDidRespond(); }, 30s));
        testsupport::drainMainLoop();
        if (host)
            settle(*host);
    }
    static void settle(ViewHost& host)
    {
        pumpUntilIdle(host);
        advanceClock(host, 1s);
        pumpUntilIdle(host);
    }
    static bool shows(const ViewHost& host, const std::string& text)
    {
        const std::string description = host.description();
        const std::string opening = "Text(\"" + text + "\"";
        return description.find(opening + ")") != std::string::npos
            || description.find(opening + ",") != std::string::npos;
    }
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    platform::ScopedClock scopedClock_{testsupport::ui::manualClock()};
    Size size_{800, 900};
    vitrane::core::Store store_;
    Flag flag_;
    bool profiles_ = true;
    int removals_ = 0;
    std::vector<bool> registrations_;
    std::shared_ptr<RecordingAnnouncer> announcer_ = std::make_shared<RecordingAnnouncer>();
    platform::NotificationCenter center_;
    std::vector<std::shared_ptr<PlanogramViewSyncData>> models_;
};

// ---- The sync screen.

TEST_F(PlanogramViewTest, EachStateShowsItsImageTitleLinkAndForm)
{
    enum class Step { waiting, beaming, doneWithSet, doneWithoutSet };
    const struct {
        Step step;
        bool profiles;
        const char* title;
        bool ring;
        bool next;
        bool form;
    } cases[] = {
        {Step::waiting, true, "Hold Plano Tavisk Nearby", true, false, true},
        {Step::beaming, true, "Loading Plano Data\u2026", true, false, true},
        {Step::doneWithSet, true, "Done", false, true, false},
        {Step::doneWithoutSet, true, "Done", false, false, true},
        {Step::waiting, false, "Hold Plano Tavisk Nearby", true, false, false},
        {Step::beaming, false, "Loading Plano Data\u2026", true, false, false},
        {Step::doneWithSet, false, "Done", false, true, false},
        {Step::doneWithoutSet, false, "Done", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.profiles ? " with profiles" : " without profiles"));
        profiles_ = c.profiles;
        auto host = hostSheet();
        const auto data = model();
        switch (c.step) {
        case Step::waiting:
            break;
        case Step::beaming:
            server_.script("GET", syncPath, testsupport::ScriptedAnswer{.body = "{}", .held = true});
            data->receiveBeamedPlanogramID("0123");
            ASSERT_EQ(data->syncState.get(), PlanoState::beaming);
            settle(*host);
            break;
        case Step::doneWithSet:
            answer(data, host.get(), "0123", {.body = twoAccessoriesBody("0123")});
            break;
        case Step::doneWithoutSet:
            answer(data, host.get(), "0123", {.body = notAProductSet});
            break;
        }
        EXPECT_TRUE(shows(*host, c.title));
        EXPECT_TRUE(host->frame(Screen::titleId));
        EXPECT_EQ(host->frame(Screen::ringId).has_value(), c.ring);
        EXPECT_EQ(host->frame(Screen::tabletId).has_value(), c.ring);
        EXPECT_EQ(host->frame(Screen::checkmarkId).has_value(), !c.ring);
        EXPECT_EQ(host->frame(Screen::nextLinkId).has_value(), c.next);
        EXPECT_EQ(shows(*host, "Next"), c.next);
        // The close button, 12 points in from the top-leading corner, until done.
        if (c.ring) {
            ASSERT_TRUE(host->frame(PlanogramViewZud::closeButtonId));
            EXPECT_EQ(host->frame(PlanogramViewZud::closeButtonId)->origin, (Point{12, 12}));
        } else {
            EXPECT_FALSE(host->frame(PlanogramViewZud::closeButtonId));
        }
        EXPECT_EQ(host->frame(Screen::manualFieldId).has_value(), c.form);
        EXPECT_EQ(host->frame(Screen::confirmButtonId).has_value(), c.form);
        if (c.ring) {
            EXPECT_EQ(host->frame(Screen::ringId)->size, (Size{300, 200}));
            EXPECT_EQ(host->frame(Screen::tabletId)->width(), 100);
            EXPECT_EQ(centerOf(*host->frame(Screen::tabletId)), centerOf(*host->frame(Screen::ringId)));
        } else {
            EXPECT_EQ(host->frame(Screen::checkmarkId)->size, (Size{100, 100}));
        }
        if (c.next) {
            EXPECT_EQ(host->frame(Screen::nextLinkId)->height(), 80);
        }
        server_.release("GET", syncPath);
        testsupport::drainMainLoop();
    }
}

TEST_F(PlanogramViewTest, TheRingPulsesAroundTheTabletAndTheCheckMarkIsDrawnWhereItsFrameIs)
{
    auto host = hostSheet();
    const Rect ring = *host->frame(Screen::ringId);
    const Point c = centerOf(ring);
    const Color accent = Color::accentColor();
    // At rest the circle 200 across is stroked 6 wide just inside its bounds.
    const Bitmap atShow = host->render();
    EXPECT_TRUE(sameColor(atShow.pixel(int(c.x + 97), int(c.y)), accent, 0.1));
    EXPECT_TRUE(sameColor(atShow.pixel(int(c.x - 97), int(c.y)), accent, 0.1));
    EXPECT_FALSE(sameColor(atShow.pixel(int(c.x + 116), int(c.y)), accent, 0.1));
    // The tablet's outline lies over the centre, 100 wide; its middle is hollow.
    EXPECT_TRUE(sameColor(atShow.pixel(int(c.x - 50 + 6), int(c.y)), Color::black(), 0.2));
    EXPECT_FALSE(sameColor(atShow.pixel(int(c.x), int(c.y)), Color::black(), 0.2));

    // Half a cycle on it is 1.2 times as large; a cycle on it is back at rest.
    advanceClock(*host, 1s);
    const Bitmap pulsed = host->render();
    EXPECT_TRUE(sameColor(pulsed.pixel(int(c.x + 116), int(c.y)), accent, 0.1));
    EXPECT_FALSE(sameColor(pulsed.pixel(int(c.x + 97), int(c.y)), accent, 0.1));
    advanceClock(*host, 1s);
    const Bitmap back = host->render();
    EXPECT_TRUE(sameColor(back.pixel(int(c.x + 97), int(c.y)), accent, 0.1));
    EXPECT_FALSE(sameColor(back.pixel(int(c.x + 116), int(c.y)), accent, 0.1));
    EXPECT_EQ(*host->frame(Screen::ringId), ring); // the pulse is drawing only: nothing moves

    answer(model(), host.get(), "0123", {.body = twoAccessoriesBody("0123")});
    const Rect check = *host->frame(Screen::checkmarkId);
    const Bitmap done = host->render();
    EXPECT_TRUE(sameColor(done.pixel(int(check.minX() + 12), int(check.midY())), Color::green(), 0.1));
    EXPECT_TRUE(sameColor(done.pixel(int(check.maxX() - 12), int(check.midY())), Color::green(), 0.1));
    EXPECT_FALSE(sameColor(done.pixel(int(check.minX() - 4), int(check.midY())), Color::green(), 0.1));

    // Back to waiting, the ring pulses again from its resting size.
    model()->syncState = PlanoState::holdPlanoDeviceNearby;
    pumpUntilIdle(*host);
    ASSERT_EQ(*host->frame(Screen::ringId), ring);
    EXPECT_TRUE(sameColor(host->render().pixel(int(c.x + 97), int(c.y)), accent, 0.1));
    advanceClock(*host, 1s);
    EXPECT_TRUE(sameColor(host->render().pixel(int(c.x + 116), int(c.y)), accent, 0.1));
}

TEST_F(PlanogramViewTest, TheManualFieldKeepsDigitsOnlyAndConfirmAsksForItsIdentifier)
{
    auto host = hostSheet();
    const auto data = model();
    const auto confirm = [&] { return tapAt(*host, centerOf(*host->frame(Screen::confirmButtonId))); };
    ASSERT_TRUE(tapAt(*host, centerOf(*host->frame(Screen::manualFieldId))));

    // Pasted text without digits leaves the field empty and Confirm disabled.
    host->insertText("abc");
    pumpUntilIdle(*host);
    EXPECT_FALSE(data->isManualEntry);
    EXPECT_FALSE(data->planogramID);
    EXPECT_FALSE(confirm());

    // Typed one by one, the letter is dropped.
    ASSERT_TRUE(tapAt(*host, centerOf(*host->frame(Screen::manualFieldId))));
    for (const char* typed : {"1", "2", "a", "3"}) {
        EXPECT_TRUE(host->insertText(typed)) << typed;
        pumpUntilIdle(*host);
    }
    EXPECT_EQ(data->planogramID, "123");
    EXPECT_TRUE(data->isManualEntry);
    EXPECT_NE(host->description().find("123"), std::string::npos);
    EXPECT_EQ(host->description().find("12a3"), std::string::npos);

    // Each identifier the field holds is the model's; emptying the field ends the manual entry
    // and keeps the last one.
    for (const char* left : {"12", "1"}) {
        host->keyDown({"BackSpace"});
        pumpUntilIdle(*host);
        EXPECT_EQ(data->planogramID, left);
        EXPECT_TRUE(data->isManualEntry);
    }
    host->keyDown({"BackSpace"});
    pumpUntilIdle(*host);
    EXPECT_FALSE(data->isManualEntry);
    EXPECT_EQ(data->planogramID, "1");
    EXPECT_FALSE(confirm());
    EXPECT_TRUE(server_.requests(syncPath).empty());

    // Confirm asks for the field's identifier; the state waits for the answer.
    ASSERT_TRUE(tapAt(*host, centerOf(*host->frame(Screen::manualFieldId))));
    host->insertText("45x67");
    pumpUntilIdle(*host);
    server_.script("GET", syncPath, testsupport::ScriptedAnswer{.body = twoAccessoriesBody("4567"), .held = true});
    EXPECT_TRUE(confirm());
    ASSERT_TRUE(server_.waitForRequests(1, syncPath));
    EXPECT_EQ(server_.requests(syncPath)[0].parameter("planoID"), "4567");
    settle(*host);
    EXPECT_EQ(data->syncState.get(), PlanoState::holdPlanoDeviceNearby);
    EXPECT_TRUE(shows(*host, "Hold Plano Tavisk Nearby"));
    server_.release("GET", syncPath);
    waitForAnswer(data, host.get());
    EXPECT_EQ(data->syncState.get(), PlanoState::done);
    EXPECT_EQ(data->selectedProductSet()->planogramID, "4567");
    EXPECT_TRUE(host->frame(Screen::nextLinkId));
    EXPECT_FALSE(host->frame(Screen::manualFieldId));
}

TEST_F(PlanogramViewTest, EachFailurePresentsTheAlertOnceAndRetryClearsTheError)
{
    auto host = hostSheet();
    const auto data = model();
    const auto alerts = [&] { return count(host->description(), "Text(\"Plano Fetch Failed\")"); };
    EXPECT_EQ(alerts(), 0u);

    for (int failure = 0; failure < 2; ++failure) {
        SCOPED_TRACE(failure);
        // A beamed identifier the server refuses, then a typed one.
        server_.script("GET", syncPath, testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
        if (failure == 0)
            data->receiveBeamedPlanogramID("0123");
        else
            data->requestPlanogramDetails("0456");
        waitForAnswer(data, host.get());
        EXPECT_EQ(data->planoError(), PlanoSyncError::retry);
        EXPECT_EQ(data->syncState.get(), PlanoState::holdPlanoDeviceNearby);
        EXPECT_EQ(alerts(), 1u);
        EXPECT_TRUE(shows(*host, "Please sync to Plano again. If the issue persists, raise a Tessival incident."));
        ASSERT_TRUE(host->frame(Screen::retryButtonId));
        EXPECT_TRUE(tapAt(*host, centerOf(*host->frame(Screen::retryButtonId))));
        EXPECT_FALSE(data->planoError());
        EXPECT_FALSE(data->planogramErrorMessage());
        settle(*host);
        EXPECT_EQ(alerts(), 0u);
    }

    // A beam that fails while the alert still shows leaves it showing, once.
    answer(data, host.get(), "0789", {.status = 500, .body = "{}"});
    EXPECT_EQ(alerts(), 1u);
    server_.script("GET", syncPath, testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    data->receiveBeamedPlanogramID("0123");
    waitForAnswer(data, host.get());
    EXPECT_EQ(data->planoError(), PlanoSyncError::retry);
    EXPECT_EQ(alerts(), 1u);
}

// ---- The sheet.

TEST_F(PlanogramViewTest, EachPresentationHasAModelOfItsOwnAndTheCloseButtonGoesOnlyWhenDone)
{
    const auto inputs = this->inputs();
    const auto store = store_;
    ViewHost host(testsupport::ui::bodyView([&](BodyContext& context) {
        context.dependOn(flag_.value);
        return View(Color::white()).sheet(flag_.binding(), [&, inputs, store] {
            return makeView<PlanogramViewZud>(store, flag_.binding(), inputs);
        });
    }),
        size_);
    settle(host);
    ASSERT_EQ(models_.size(), 1u);
    const auto first = models_[0];
    EXPECT_EQ(first->selectedStore->storeNumber, "R123");

    // Shown at the top-leading corner, 12 points in, while waiting.
    const auto close = host.frame(PlanogramViewZud::closeButtonId);
    ASSERT_TRUE(close);
    answer(first, &host, "0123", {.body = twoAccessoriesBody("0123")});
    EXPECT_FALSE(host.frame(PlanogramViewZud::closeButtonId));
    first->syncState = PlanoState::holdPlanoDeviceNearby;
    settle(host);
    EXPECT_EQ(host.frame(PlanogramViewZud::closeButtonId), close);
    first->syncState = PlanoState::beaming;
    settle(host);
    EXPECT_TRUE(host.frame(PlanogramViewZud::closeButtonId));

    // The close button only closes the sheet: neither the session's store nor the saved store
    // number of the content tab's selection changes.
    EXPECT_TRUE(tapAt(host, centerOf(*close)));
    EXPECT_FALSE(flag_.value.get());
    EXPECT_FALSE(session_->selectedStore.get());
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "R123");
    settle(host);
    EXPECT_FALSE(host.frame(PlanogramViewZud::closeButtonId));

    // The next presentation starts afresh with a model of its own.
    flag_.value = true;
    settle(host);
    ASSERT_EQ(models_.size(), 2u);
    EXPECT_NE(models_[1], first);
    EXPECT_EQ(models_[1]->syncState.get(), PlanoState::holdPlanoDeviceNearby);
    EXPECT_FALSE(models_[1]->selectedProductSet());
    EXPECT_FALSE(models_[1]->planogramID);
    EXPECT_EQ(models_[1]->selectedStore->storeNumber, "R123");
    EXPECT_TRUE(shows(host, "Hold Plano Tavisk Nearby"));
    EXPECT_TRUE(host.frame(PlanogramViewZud::closeButtonId));
}

// ---- The details page.

TEST_F(PlanogramViewTest, NextLeadsToTheDetailsWithTheHeroAndTheAccessoriesInTheirRows)
{
    auto host = hostSheet();
    answer(model(), host.get(), "0123", {.body = twoAccessoriesBody("0123")});
    EXPECT_TRUE(tapAt(*host, centerOf(*host->frame(Screen::nextLinkId))));
    settle(*host);
    ASSERT_TRUE(host->frame(Details::installButtonId)) << testsupport::ui::framesById(*host);
    EXPECT_FALSE(host->frame("navigationBack"));
    EXPECT_TRUE(shows(*host, "Product Details"));

    const Rect id = *host->frame(Details::planogramIDRowId);
    const Rect heroHeader = *host->frame(Details::heroHeaderId);
    const Rect hero = *host->frame(Details::heroRowId);
    const Rect accessories = *host->frame(Details::accessoriesHeaderId);
    const Rect first = *host->frame(std::string(Details::accessoryRowPrefix) + "ACC1");
    const Rect second = *host->frame(std::string(Details::accessoryRowPrefix) + "ACC2");
    const std::vector<Rect> rows{id, heroHeader, hero, accessories, first, second};
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].maxY(), rows[i].minY()) << i;
    EXPECT_FALSE(host->frame(Details::noAccessoriesRowId));
    for (const char* text : {"Plano ID", "0123", "Hero Product", "Orvek Pro", "Accessories", "Case", "Pencil"})
        EXPECT_TRUE(shows(*host, text)) << text;

    // Each row's name is drawn inside it: dark text at the leading side of the row.
    const Bitmap page = host->render();
    const auto inked = [&](const Rect& row) {
        int dark = 0;
        for (int y = int(row.minY()); y < int(row.maxY()); ++y)
            for (int x = int(row.minX()); x < int(row.minX() + 120); ++x)
                dark += page.pixel(x, y).r < 0.4 ? 1 : 0;
        return dark;
    };
    for (const Rect& row : {hero, first, second})
        EXPECT_GT(inked(row), 20);
    // The Install and Cancel buttons sit at the bottom trailing corner.
    EXPECT_LT(host->frame(Details::cancelButtonId)->maxX(), host->frame(Details::installButtonId)->minX());
    EXPECT_NEAR(host->frame(Details::installButtonId)->maxX(), size_.width - 12, 1);
}

TEST_F(PlanogramViewTest, TheDetailsRowsFollowTheProductSetAndTheDevice)
{
    enum class Body { twoAccessories, noAccessories, notASet };
    const struct {
        const char* name;
        Body body;
        bool profiles;
        bool planoIDRow;
        bool hero;
        int accessories;
    } cases[] = {
        {"hero and two accessories", Body::twoAccessories, true, true, true, 2},
        {"without profiles", Body::twoAccessories, false, false, true, 2},
        {"empty accessories", Body::noAccessories, true, true, true, 0},
        {"no product set", Body::notASet, true, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        profiles_ = c.profiles;
        const auto data = makeModel();
        answer(data, nullptr, "0123",
            {.body = c.body == Body::twoAccessories ? twoAccessoriesBody("0123")
                    : c.body == Body::noAccessories ? noAccessoriesBody()
                                                    : std::string(notAProductSet)});
        data->selectedStore = store_;
        ViewHost host(makeView<PlanogramDetailView>(data, flag_.binding(), inputs()), size_);
        pumpUntilIdle(host);
        EXPECT_EQ(host.frame(Details::planogramIDRowId).has_value(), c.planoIDRow);
        EXPECT_EQ(shows(host, "Plano ID"), c.planoIDRow);
        EXPECT_EQ(shows(host, "Orvek Pro"), c.hero);
        EXPECT_EQ(shows(host, "No Hero Product Found"), !c.hero);
        const auto description = host.description();
        EXPECT_EQ(count(description, "Text(\"No Accessories\")"), c.accessories == 0 ? 1u : 0u);
        EXPECT_EQ(host.frame(Details::noAccessoriesRowId).has_value(), c.accessories == 0);
        EXPECT_EQ(host.frame(std::string(Details::accessoryRowPrefix) + "ACC2").has_value(), c.accessories == 2);

        // Install does something only with a hero product.
        EXPECT_TRUE(tapAt(host, centerOf(*host.frame(Details::installButtonId))) == c.hero);
        pumpUntilIdle(host);
        EXPECT_EQ(host.frame(Details::progressId).has_value(), c.hero);
        EXPECT_EQ(removals_, c.hero ? 1 : 0);
        removals_ = 0;
        registrations_.clear();
    }
}

TEST_F(PlanogramViewTest, InstallWithoutAStoreDoesNothing)
{
    const auto data = makeModel();
    answer(data, nullptr, "0123", {.body = twoAccessoriesBody("0123")});
    ViewHost host(makeView<PlanogramDetailView>(data, flag_.binding(), inputs()), size_);
    pumpUntilIdle(host);
    tapAt(host, centerOf(*host.frame(Details::installButtonId)));
    pumpUntilIdle(host);
    EXPECT_EQ(removals_, 0);
    EXPECT_TRUE(registrations_.empty());
    EXPECT_FALSE(session_->selectedStore.get());
    EXPECT_FALSE(host.frame(Details::progressId));
    EXPECT_TRUE(announcer_->announcements().empty());
}

TEST_F(PlanogramViewTest, InstallRegistersOnceAndTheDisplayedPackageClosesTheSheet)
{
    const auto data = makeModel();
    answer(data, nullptr, "0123", {.body = twoAccessoriesBody("0123")});
    data->selectedStore = store_;
    ViewHost host(makeView<PlanogramDetailView>(data, flag_.binding(), inputs()), size_);
    pumpUntilIdle(host);
    const Point install = centerOf(*host.frame(Details::installButtonId));

    // A package displayed before Install changes nothing.
    center_.post(std::string(vitrane::app::LifecycleNotificationName::packageChanged));
    pumpUntilIdle(host);
    EXPECT_TRUE(flag_.value.get());
    EXPECT_TRUE(announcer_->announcements().empty());

    EXPECT_TRUE(tapAt(host, install));
    pumpUntilIdle(host);
    EXPECT_EQ(removals_, 1);
    EXPECT_EQ(registrations_, std::vector<bool>{false});
    EXPECT_EQ(session_->selectedStore.get()->storeNumber, "R123");
    EXPECT_EQ(session_->selectedProductSet.get()->planogramID, "0123");
    ASSERT_TRUE(host.frame(Details::progressId));
    EXPECT_TRUE(shows(host, "Downloading Demo Content"));
    EXPECT_EQ(announcer_->announcements(),
        (std::vector<RecordingAnnouncer::Announcement>{{"Downloading Demo Content", AnnouncementPriority::high}}));
    // Install is disabled while installing: a second press registers nothing.
    EXPECT_FALSE(tapAt(host, install));
    pumpUntilIdle(host);
    EXPECT_EQ(registrations_.size(), 1u);
    EXPECT_EQ(removals_, 1);

    center_.post(std::string(vitrane::app::LifecycleNotificationName::packageChanged));
    pumpUntilIdle(host);
    EXPECT_FALSE(flag_.value.get());
    EXPECT_FALSE(host.frame(Details::progressId));
    ASSERT_EQ(announcer_->announcements().size(), 2u);
    EXPECT_EQ(announcer_->announcements()[1],
        (RecordingAnnouncer::Announcement{"Demo Content Installed Successfully", AnnouncementPriority::high}));
    EXPECT_EQ(static_cast<int>(announcer_->announcements()[1].priority), 90);
    // The indicator has gone, and with it the subscription.
    flag_.value = true;
    center_.post(std::string(vitrane::app::LifecycleNotificationName::packageChanged));
    pumpUntilIdle(host);
    EXPECT_TRUE(flag_.value.get());
    EXPECT_EQ(announcer_->announcements().size(), 2u);
}

// Nothing tries a failed registration or download again: the installing page keeps its indicator
// and its Cancel, and says beside them that the download failed and that Cancel starts over.
TEST_F(PlanogramViewTest, AFailedDownloadIsSaidBesideTheIndicatorAndCancelStartsOver)
{
    using State = vitrane::app::PackageDownloadManager::DownloadState;
    const auto bootstrap
        = std::make_shared<vitrane::app::PackageDownloadManager>(vitrane::app::PackageDownloadManager::Collaborators{});
    const auto data = makeModel(bootstrap);
    answer(data, nullptr, "0123", {.body = twoAccessoriesBody("0123")});
    data->selectedStore = store_;
    ViewHost host(makeView<PlanogramDetailView>(data, flag_.binding(), inputs()), size_);
    pumpUntilIdle(host);
    // A failure before Install is not this installation's.
    bootstrap->state = State::failed;
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame(Details::downloadFailedId));
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame(Details::installButtonId))));
    bootstrap->state = State::registration;
    pumpUntilIdle(host);
    EXPECT_EQ(registrations_, std::vector<bool>{false});
    EXPECT_FALSE(host.frame(Details::downloadFailedId));

    bootstrap->state = State::package;
    bootstrap->state = State::failed;
    pumpUntilIdle(host);
    ASSERT_TRUE(host.frame(Details::downloadFailedId)) << host.description();
    EXPECT_TRUE(shows(host, Details::downloadFailedText));
    EXPECT_TRUE(host.frame(Details::progressId));
    EXPECT_EQ(announcer_->announcements().back(),
        (RecordingAnnouncer::Announcement{Details::downloadFailedText, AnnouncementPriority::high}));
    EXPECT_TRUE(flag_.value.get());

    EXPECT_TRUE(tapAt(host, centerOf(*host.frame(Details::cancelButtonId))));
    pumpUntilIdle(host);
    EXPECT_EQ(data->syncState.get(), PlanoState::holdPlanoDeviceNearby);
    EXPECT_FALSE(flag_.value.get());
    EXPECT_EQ(registrations_.size(), 1u);
}

TEST_F(PlanogramViewTest, CancelReturnsToListeningAndClosesWhileTheRegistrationRunsOn)
{
    for (const bool installing : {false, true}) {
        SCOPED_TRACE(installing);
        flag_.value = true;
        registrations_.clear();
        const auto data = makeModel();
        answer(data, nullptr, "0123", {.body = twoAccessoriesBody("0123")});
        data->selectedStore = store_;
        ViewHost host(makeView<PlanogramDetailView>(data, flag_.binding(), inputs()), size_);
        pumpUntilIdle(host);
        if (installing) {
            EXPECT_TRUE(tapAt(host, centerOf(*host.frame(Details::installButtonId))));
            pumpUntilIdle(host);
        }
        EXPECT_TRUE(tapAt(host, centerOf(*host.frame(Details::cancelButtonId))));
        pumpUntilIdle(host);
        EXPECT_EQ(data->syncState.get(), PlanoState::holdPlanoDeviceNearby);
        EXPECT_FALSE(flag_.value.get());
        EXPECT_EQ(registrations_.size(), installing ? 1u : 0u);
        // Cancel hands the session's store and set on untouched.
        if (installing) {
            EXPECT_TRUE(session_->selectedProductSet.get());
        }
    }
}

} // namespace
