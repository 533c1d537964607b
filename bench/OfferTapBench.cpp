// The road of one tap on an offers page: pay monthly (or pay in full) tapped in the offers
// filter, the offer manager recomputing, the offers display rebuilding its 20 cards from fresh
// template copies, then the frame laid out and drawn (goal: within one frame, 16.7 ms at 60 frames
// a second), against a re-render of the same page that changes nothing (the display evaluated
// again, its cached copies reused).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "PeerRatio.h"
#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/offers/OfferProviderManager.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/host/ViewHost.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::core;
namespace pui = platform::ui;

namespace {

constexpr pui::Size area{1080, 1920};
constexpr int planCount = 20;

void drain()
{
    while (g_main_context_iteration(nullptr, FALSE)) { }
}

OfferPlan plan(const std::string& id, double price, std::int64_t order)
{
    OfferPlan made;
    made.offerId = id;
    made.displayPrice = "$" + std::to_string(static_cast<int>(price));
    made.price = price;
    made.order = order;
    made.groupName = "Carriers";
    made.groupOrder = 1;
    return made;
}

// One phone, one capacity, 20 plans of each payment type, every plan marked in the content.
ContentData offerContent()
{
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries.emplace();
    Offer noTradeIn;
    for (int i = 0; i < planCount; ++i) {
        noTradeIn.payInFullPlans.push_back(plan("F" + std::to_string(i), 900 + i, i));
        noTradeIn.payMonthlyPlans.push_back(plan("M" + std::to_string(i), 30 + i, i));
        for (const auto* prefix : {"F", "M"}) {
            const auto key = "$$" + std::string(prefix) + std::to_string(i) + "$$";
            root.entries->emplace_back("public.plain-text", key, key, std::optional<std::string>("x"), "", false);
        }
    }
    ContentData content;
    content.loadData({root});
    content.offerLookups = std::vector<OfferLookup>{{"PH", "X1", "128", "128GB"}};
    OffersDictionary offers;
    offers.customParameterCode = "PH.X1.128";
    offers.offerWithNoTradeIn = noTradeIn;
    content.offers = std::vector<OffersDictionary>{offers};
    return content;
}

std::string block(const std::string& id, const char* hex, int width, int height)
{
    return R"({"viewType": "vstack", "viewId": ")" + id
        + R"(", "color": {"colorSelection": "Hexadecimal", "hexValue": ")" + hex
        + R"("}, "views": [{"viewType": "vstack", "width": )" + std::to_string(width) + R"(, "height": )"
        + std::to_string(height) + "}]}";
}

std::string card(const char* hex)
{
    return R"({"viewType": "vstack", "spacing": 4, "views": [)" + block("price", hex, 300, 30) + ", "
        + block("label", "EEEEEE", 200, 20) + ", " + block("disclaimer", "DDDDDD", 250, 10) + "]}";
}

std::shared_ptr<vitrane::ui::ViewData> pageNode()
{
    std::string sections;
    for (const char* section : {"trade", "pay", "cap"}) {
        const std::string s(section);
        sections += std::string(sections.empty() ? "" : ", ") + R"({"viewType": "hstack", "views": [)"
            + block(s + ".header", "CCCCCC", 200, 20) + ", " + block(s + ".selected", "00FF00", 120, 40) + ", "
            + block(s + ".unselected", "FF0000", 120, 40) + "]}";
    }
    const auto filter = R"({"viewType": "custom", "content": "offersFilter", "views": [)" + sections + "]}";
    const auto display = R"({"viewType": "custom", "content": "offersDisplay", "views": [)"
        + block("header", "888888", 300, 20) + ", " + card("00AA00") + ", " + card("0000AA") + ", "
        + block("none", "AA0000", 300, 20) + "]}";
    auto decoded
        = vitrane::ui::ViewData::decodeTree(R"({"viewType": "vstack", "views": [)" + filter + ", " + display + "]}");
    return decoded.isSuccess() ? decoded.value() : std::make_shared<vitrane::ui::ViewData>();
}

// A package read from a folder of its own, showing the filter above the display.
struct OfferPageFixture {
    OfferPageFixture()
    {
        folder = std::filesystem::temp_directory_path() / ("offertap-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        auto writer = Package::make();
        writer->contentDataForAllLocales()["en_US"] = std::make_shared<ContentData>(offerContent());
        (void)writer->writeContentData(folder, false);
        package = Package::make();
        package->url = folder;
        Store store = Store::defaultStore();
        store.supportedLocales = {"en_US"};
        store.defaultLocale = "en_US";
        package->setStore(std::move(store));
        package->setHeroProducts({Product{"Phone", "MPN1", "PH", "X1", "PPN"}});
        provider = PackageContentProvider::make(package);
        drain();
        root = pageNode();
        host = std::make_unique<pui::ViewHost>(vitrane::ui::compositeView(root, provider->contentProvider()), area,
            pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(vitrane::ui::CompositeSettings::make()));
        frame();
    }
    ~OfferPageFixture()
    {
        host.reset();
        OfferProviderManager::removeManagers(*package);
        drain();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void frame()
    {
        drain();
        host->update();
        drain();
        host->update();
        benchmark::DoNotOptimize(host->render(1));
    }
    std::size_t count(const std::string& id) const
    {
        std::size_t found = 0;
        for (const auto& [viewId, rect] : host->frames())
            found += viewId == pui::ViewId(id);
        return found;
    }
    std::optional<pui::Rect> unselectedPayment() const
    {
        for (const auto& [id, rect] : host->frames()) {
            if (id == pui::ViewId("pay.unselected"))
                return rect;
        }
        return std::nullopt;
    }

    std::filesystem::path folder;
    std::shared_ptr<Package> package;
    std::shared_ptr<PackageContentProvider> provider;
    std::shared_ptr<vitrane::ui::ViewData> root;
    std::unique_ptr<pui::ViewHost> host;
};

void BM_OfferPaymentTapFrames(benchmark::State& state)
{
    OfferPageFixture page;
    for (auto _ : state) {
        // Each tap picks the other payment type: every card is rebuilt.
        const auto target = page.unselectedPayment();
        if (!target) {
            state.SkipWithError("no payment option to tap");
            break;
        }
        page.host->tap({target->midX(), target->midY()});
        page.frame();
    }
    // What the last frame showed: the cards of the chosen payment type.
    state.counters["cards"] = static_cast<double>(page.count("price"));
}
BENCHMARK(BM_OfferPaymentTapFrames)->Unit(benchmark::kMillisecond);

// The peer: the display evaluated again with nothing changed, its copies taken from its cache.
void BM_OfferUnchangedFrames(benchmark::State& state)
{
    OfferPageFixture page;
    const auto& display = page.root->views()[1];
    bool flip = false;
    for (auto _ : state) {
        display->setName((flip = !flip) ? "a" : "b");
        page.frame();
    }
}
BENCHMARK(BM_OfferUnchangedFrames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_OfferPaymentTapFrames", "BM_OfferUnchangedFrames");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
