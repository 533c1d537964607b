#pragma once

// The offer views' tests: content with grouped plans, template nodes that show as coloured blocks
// with frame ids, and a page that shows component nodes through the package's provider in a
// window of its own.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/offers/tests/OfferTestContent.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace offerviewtest {

using namespace vitrane::core;
namespace pui = platform::ui;
using NodePtr = std::shared_ptr<vitrane::ui::ViewData>;

inline const pui::Color green{0, 1, 0, 1};
inline const pui::Color red{1, 0, 0, 1};
inline const pui::Color blue{0, 0, 1, 1};

// A stack with a frame id painted in a colour around a plain block of the given size.
inline std::string block(const std::string& id, const char* hex, int width = 50, int height = 30)
{
    return testsupport::nodeJson("vstack",
        R"("viewId": ")" + id + R"(", "color": {"colorSelection": "Hexadecimal", "hexValue": ")" + hex + R"("})",
        {testsupport::nodeJson(
            "vstack", R"("width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height))});
}

// The hero "PH.X1" with a 128GB variant: in full plans A (group G1, order 1, group order 2) and B
// (group G2), monthly plan M (G1); a trade-in T1 with its own plans; a 256GB variant.
inline ContentData groupedContent()
{
    auto content = offertest::contentWithKeys({"plain", "$$A$$", "$$B$$", "$$M$$", "$$T$$", "$$C$$"});
    content.offerLookups = std::vector<OfferLookup>{{"PH", "X1", "128", "128GB"}, {"PH", "X1", "256", "256GB"}};
    content.offers = std::vector<OffersDictionary>{
        offertest::offers("PH.X1.128",
            offertest::offer(std::nullopt, std::nullopt,
                {offertest::plan("A", 900, 1, "G1", 2), offertest::plan("B", 950, 1, "G2", 3)},
                {offertest::plan("M", 40, 1, "G1", 2)}),
            {offertest::offer("T1", std::nullopt, {offertest::plan("T", 800, 1, "G1", 2)})}),
        offertest::offers(
            "PH.X1.256", offertest::offer(std::nullopt, std::nullopt, {offertest::plan("C", 990, 1, "G1", 2)}))};
    content.defaultTradeInLookup = std::vector<TradeInLookup>{{"PH", "X1", "T1"}};
    return content;
}

inline const Product hero = offertest::product("PH", "X1");

// Records every tracked event's name, and what the callback says at that moment.
struct RecordingTracker final : vitrane::ui::EventTracker {
    void track(const vitrane::ui::Event& event) override
    {
        names.emplace_back(event.eventName());
        if (onTrack)
            onTrack();
    }
    std::vector<std::string> names;
    std::function<void()> onTrack;
};

// The first element of the tree, depth first, that the predicate picks.
inline std::optional<pui::AccessibilityNode> findElement(
    const pui::AccessibilityNode& node, const std::function<bool(const pui::AccessibilityNode&)>& picks)
{
    if (picks(node))
        return node;
    for (const auto& child : node.children) {
        if (auto found = findElement(child, picks))
            return found;
    }
    return std::nullopt;
}

// A page of one vertical stack holding the nodes, shown through the package's provider.
class OfferPage {
public:
    explicit OfferPage(const offertest::OfferPackage& world, pui::Size size = {400, 600})
        : provider(world.provider())
        , size_(size)
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(tracker);
    }
    ~OfferPage()
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(nullptr);
        host.reset();
        testsupport::drainMainLoop();
    }
    OfferPage(const OfferPage&) = delete;
    OfferPage& operator=(const OfferPage&) = delete;

    void show(std::vector<NodePtr> nodes, vitrane::ui::ViewType kind = vitrane::ui::ViewType::vstack)
    {
        root = std::make_shared<vitrane::ui::ViewData>(kind);
        root->setViews(std::move(nodes));
        host = std::make_unique<pui::ViewHost>(vitrane::ui::compositeView(root, provider->contentProvider()), size_,
            pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
        pump();
    }
    void pump() { ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host)); }

    std::vector<pui::Rect> frames(const std::string& id) const
    {
        std::vector<pui::Rect> found;
        for (const auto& [viewId, frame] : host->frames()) {
            if (viewId == pui::ViewId(id))
                found.push_back(frame);
        }
        std::sort(found.begin(), found.end(), [](const pui::Rect& a, const pui::Rect& b) {
            return std::pair(a.minY(), a.minX()) < std::pair(b.minY(), b.minX());
        });
        return found;
    }
    std::vector<std::string> idsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> ids;
        for (const auto& [viewId, frame] : host->frames()) {
            const auto text = viewId.description(); // quoted
            if (text.rfind("\"" + prefix, 0) == 0)
                ids.push_back(text.substr(1, text.size() - 2));
        }
        return ids;
    }
    bool tap(const pui::Rect& frame)
    {
        const bool tapped = testsupport::ui::tapAt(*host, testsupport::ui::centerOf(frame));
        pump();
        return tapped;
    }
    pui::Color colourAt(const pui::Rect& frame) const
    {
        return host->render(1, pui::Color::white())
            .pixel(static_cast<int>(frame.midX()), static_cast<int>(frame.midY()));
    }
    bool ran(const std::string& key) const { return settings->stateProperties.count(key) > 0; }

    std::shared_ptr<PackageContentProvider> provider;
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
    NodePtr root;
    std::unique_ptr<pui::ViewHost> host;

private:
    pui::Size size_;
};

} // namespace offerviewtest
