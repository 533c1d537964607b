#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/VisibleModifier.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::ui;
using platform::ui::View;
using Category = platform::ui::ContentSizeCategory;

namespace {

std::shared_ptr<StateProperty> record(std::function<void(StateProperty&)> fill)
{
    auto property = std::make_shared<StateProperty>();
    fill(*property);
    return property;
}

// What one case sets up: the node, the page's store, and the environment around the view.
struct Scene {
    std::shared_ptr<ViewData> node = std::make_shared<ViewData>(ViewType::text);
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    Category sizeCategory = Category::large;
    DeviceOrientation orientation = DeviceOrientation::portrait;
    testsupport::FixedContent content;
};

struct Case {
    const char* name;
    std::function<void(Scene&)> setUp;
    bool visible;
};

bool visibleIn(const Case& c)
{
    Scene setup;
    c.setUp(setup);
    auto device = DeviceProperties::make();
    device->setPreviewDeviceProperties({defaultPreviewDevice, setup.orientation});
    auto provider = std::make_shared<testsupport::FixedContentProvider>(setup.content);
    return VisibleModifier(*device, setup.sizeCategory, setup.settings, setup.node, provider).isVisible();
}

SelectionInfo selection(std::string show, std::string hide)
{
    return SelectionInfo{"model", std::move(show), std::move(hide)};
}

} // namespace

TEST(VisibleModifier, DecidesInItsOrder)
{
    const auto hidden = [](Scene& s) { s.node->setIsHidden(true); };
    const auto stateVisible = [](bool visible) { return [visible](StateProperty& p) { p.data.isVisible = visible; }; };
    const auto modelIs = [](std::string key) {
        return [key](Scene& s) {
            s.settings->stateProperties["model"] = record([key](StateProperty& p) { p.selectionKey = key; });
        };
    };
    const std::vector<Case> cases{
        {"nothing set", [](Scene&) {}, true},
        {"hidden", hidden, false},
        {"hidden, shown by its state",
            [&](Scene& s) {
                hidden(s);
                s.settings->stateProperties[s.node->statePropertyKey()] = record(stateVisible(true));
            },
            true},
        {"hidden, shown by the state under a tag",
            [&](Scene& s) {
                hidden(s);
                s.node->setViewTags({"banner"});
                s.settings->stateProperties["banner"] = record(stateVisible(true));
            },
            true},
        {"shown, hidden by its state",
            [&](Scene& s) { s.settings->stateProperties[s.node->statePropertyKey()] = record(stateVisible(false)); },
            false},
        {"a state without a visibility leaves it",
            [&](Scene& s) {
                hidden(s);
                s.settings->stateProperties[s.node->statePropertyKey()] = record([](StateProperty& p) {
                    p.isVisible = true; // the record's own flag is not the override
                });
            },
            false},
        {"hidden on export, not exporting", [](Scene& s) { s.node->setHideOnExport(true); }, true},
        {"hidden on export while exporting",
            [](Scene& s) {
                s.node->setHideOnExport(true);
                s.settings->isExporting.set(true);
            },
            false},
        {"export beats a selection that shows it",
            [&](Scene& s) {
                s.node->setHideOnExport(true);
                s.settings->isExporting.set(true);
                s.node->setSelectionInfo(selection("pro", ""));
                modelIs("pro")(s);
            },
            false},
        {"larger than large, at large", [](Scene& s) { s.node->setHiddenForSizeCategoryLargerThan(Category::large); },
            true},
        {"larger than large, at extra large",
            [](Scene& s) {
                s.node->setHiddenForSizeCategoryLargerThan(Category::large);
                s.sizeCategory = Category::extraLarge;
            },
            false},
        {"smaller than large, at medium",
            [](Scene& s) {
                s.node->setHiddenForSizeCategorySmallerThan(Category::large);
                s.sizeCategory = Category::medium;
            },
            false},
        {"smaller than large, at large", [](Scene& s) { s.node->setHiddenForSizeCategorySmallerThan(Category::large); },
            true},
        {"show key without the selection", [](Scene& s) { s.node->setSelectionInfo(selection("pro", "")); }, false},
        {"show key with another selection",
            [&](Scene& s) {
                s.node->setSelectionInfo(selection("pro", ""));
                modelIs("max")(s);
            },
            false},
        {"show key with its selection, even hidden",
            [&](Scene& s) {
                hidden(s);
                s.node->setSelectionInfo(selection("pro", ""));
                modelIs("pro")(s);
            },
            true},
        {"hide key without an entry", [](Scene& s) { s.node->setSelectionInfo(selection("", "pro")); }, true},
        {"hide key with its selection",
            [&](Scene& s) {
                s.node->setSelectionInfo(selection("", "pro"));
                modelIs("pro")(s);
            },
            false},
        {"the show key beats the hide key",
            [&](Scene& s) {
                s.node->setSelectionInfo(selection("pro", "pro"));
                modelIs("pro")(s);
            },
            true},
        {"hidden in landscape, in portrait", [](Scene& s) { s.node->setHiddenForOrientation("landscape"); }, true},
        {"hidden in landscape, in landscape",
            [](Scene& s) {
                s.node->setHiddenForOrientation("landscape");
                s.orientation = DeviceOrientation::landscape;
            },
            false},
        {"content missing", [](Scene& s) { s.node->setShowForDataIdentifier("price"); }, false},
        {"content there",
            [](Scene& s) {
                s.node->setShowForDataIdentifier("price");
                s.content.texts["price"] = "9.99";
            },
            true},
        {"content there, but hidden",
            [&](Scene& s) {
                hidden(s);
                s.node->setShowForDataIdentifier("price");
                s.content.texts["price"] = "9.99";
            },
            false},
        {"hidden by a variation that holds",
            [](Scene& s) {
                auto varied = std::make_shared<ViewData>();
                varied->setIsHidden(true);
                s.node->setVariations({ViewDataVariation("off", Condition::any(), varied)});
            },
            false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleIn(c), c.visible) << c.name;
}

TEST(VisibleModifier, AsksTheProviderEvenWhenHidden)
{
    // The provider may track what the page needs; it hears of the identifier either way.
    class Recording final : public testsupport::FixedContentProvider {
    public:
        explicit Recording(std::vector<std::string>& asked)
            : asked_(asked)
        {
        }
        bool hasContent(std::string_view identifier, const ViewData& data) const override
        {
            asked_.emplace_back(identifier);
            return FixedContentProvider::hasContent(identifier, data);
        }

    private:
        std::vector<std::string>& asked_;
    };
    std::vector<std::string> asked;
    auto node = std::make_shared<ViewData>(ViewType::text);
    node->setIsHidden(true);
    node->setShowForDataIdentifier("price");
    auto device = DeviceProperties::make();
    EXPECT_FALSE(
        VisibleModifier(*device, Category::large, CompositeSettings::make(), node, std::make_shared<Recording>(asked))
            .isVisible());
    EXPECT_EQ(asked, std::vector<std::string>{"price"});
}

// The same visibility whether the node's view carries the modifier alone or the whole common
// behaviour, which decides it in its own component.
TEST(VisibleModifier, AHiddenChildTakesNoSpaceAndDisappears)
{
    using Wrap = std::function<View(const View&, const std::shared_ptr<ViewData>&,
        const std::shared_ptr<testsupport::FixedContentProvider>&, const DeviceProperties&,
        const std::shared_ptr<CompositeSettings>&)>;
    const std::pair<const char*, Wrap> wraps[] = {
        {"modifier",
            [](const View& cell, const std::shared_ptr<ViewData>& node,
                const std::shared_ptr<testsupport::FixedContentProvider>& provider, const DeviceProperties& device,
                const std::shared_ptr<CompositeSettings>&) { return visibleModifier(cell, node, provider, device); }},
        {"common behaviour",
            [](const View& cell, const std::shared_ptr<ViewData>& node,
                const std::shared_ptr<testsupport::FixedContentProvider>& provider, const DeviceProperties&,
                const std::shared_ptr<CompositeSettings>& settings) {
                return applyCommonViewBehaviour(cell, node, provider, settings);
            }},
    };
    for (const auto& [name, wrap] : wraps) {
        SCOPED_TRACE(name);
        auto settings = CompositeSettings::make();
        auto provider = std::make_shared<testsupport::FixedContentProvider>();
        auto device = DeviceProperties::make();
        auto middle = std::make_shared<ViewData>(ViewType::text);
        auto disappeared = std::make_shared<int>(0);
        auto row = [&](const char* id, std::shared_ptr<ViewData> node) {
            View cell = View(platform::ui::Color::blue()).frame(100, 40).id(id);
            if (node)
                cell = wrap(cell.onDisappear([disappeared] { ++*disappeared; }), node, provider, *device, settings);
            return cell;
        };
        View page = platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0,
            {row("top", nullptr), row("middle", middle), row("bottom", nullptr)})
                        .environment<CompositeSettingsKey>(settings);
        platform::ui::ViewHost host(page.frame(200, 300, platform::ui::Alignment::top()), {200, 300});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame("bottom")->minY(), 80);

        // Hidden by a state change: the node announces it and the stack closes up.
        settings->stateProperties[middle->statePropertyKey()]
            = record([](StateProperty& p) { p.data.isVisible = false; });
        middle->setOpacity(0.9);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_FALSE(host.frame("middle"));
        EXPECT_EQ(host.frame("bottom")->minY(), 40);
        EXPECT_EQ(*disappeared, 1);

        // Export hides a node marked for it, and its end shows it again.
        settings->stateProperties.clear();
        middle->setHideOnExport(true);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame("bottom")->minY(), 80);
        settings->isExporting.set(true);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame("bottom")->minY(), 40);

        // A larger text size in the environment hides a node limited to large.
        settings->isExporting.set(false);
        middle->setHiddenForSizeCategoryLargerThan(Category::large);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame("bottom")->minY(), 80);
        host.setEnvironment(
            platform::ui::EnvironmentValues().with<platform::ui::SizeCategoryKey>(Category::extraExtraLarge));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame("bottom")->minY(), 40);
    }
}

TEST(VisibleModifier, RanksTheTwelveSizesAndAnyOtherAsHundred)
{
    EXPECT_EQ(sizeCategoryRank(Category::extraSmall), 0);
    EXPECT_EQ(sizeCategoryRank(Category::large), 3);
    EXPECT_EQ(sizeCategoryRank(Category::accessibilityExtraExtraExtraLarge), 11);
    EXPECT_EQ(sizeCategoryRank(static_cast<Category>(40)), 100);
}
