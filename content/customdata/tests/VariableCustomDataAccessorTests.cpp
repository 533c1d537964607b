#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/customdata/VariableCustomDataAccessor.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace vitrane::core;
using vitrane::ui::Condition;
using vitrane::ui::Variation;
using vitrane::ui::ViewData;

namespace {

// A payload with one field and variations of itself.
struct BannerData {
    std::string title;
    std::vector<Variation<BannerData>> variations;

    static const BannerData& defaultValue()
    {
        static const BannerData value;
        return value;
    }
    bool operator==(const BannerData&) const = default;
};

struct BannerView {
    std::shared_ptr<ViewData> node = std::make_shared<ViewData>();
    BannerData data;
    std::shared_ptr<testsupport::FixedContentProvider> provider = testsupport::FixedContentProvider::make();

    const ViewData& viewData() const { return *node; }
    BannerData customData() const { return data; }
    const vitrane::ui::ContentProvider& contentProvider() const { return *provider; }
};
static_assert(VariableCustomDataAccessor<BannerView>);

Variation<BannerData> variation(bool holds, std::string title)
{
    return {title, holds ? Condition::any() : Condition::never(), BannerData{std::move(title), {}}};
}

std::shared_ptr<ViewData> nodeWithOpacity(double opacity)
{
    auto node = std::make_shared<ViewData>();
    node->setOpacity(opacity);
    return node;
}

} // namespace

TEST(VariableCustomDataAccessor, ThePayloadResolvesAcrossItsVariations)
{
    struct Case {
        const char* name;
        std::vector<Variation<BannerData>> variations;
        std::string expected;
        int calls;
    };
    const std::vector<Case> cases{
        {"no variations", {}, "own", 1},
        {"a holding variation equal to the default is skipped", {variation(true, "")}, "own", 3},
        {"then a later differing one wins", {variation(true, ""), variation(true, "later")}, "later", 4},
        {"the earlier of two differing ones wins", {variation(true, "first"), variation(true, "second")}, "first", 2},
        {"a false condition is never used", {variation(false, "never")}, "own", 1},
    };
    for (const auto& c : cases) {
        BannerView view;
        view.data = BannerData{"own", c.variations};
        int calls = 0;
        const auto title = resolvedValue(view, [&](const BannerData& data) {
            ++calls;
            return data.title;
        });
        EXPECT_EQ(title, c.expected) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(resolvedValue(view, &BannerData::title), c.expected) << c.name;
    }
    // A holding variation whose result is empty wins when the default's result is not.
    BannerView view;
    view.data = BannerData{"own", {variation(true, "blank")}};
    const auto colour = resolvedValue(view, [](const BannerData& data) -> std::optional<std::string> {
        if (data.title == "blank")
            return std::nullopt;
        return data.title.empty() ? "white" : data.title;
    });
    EXPECT_FALSE(colour.has_value());
}

TEST(VariableCustomDataAccessor, TheNodeResolvesAcrossItsVariationsAgainstTheBlankNode)
{
    BannerView view;
    view.node->setOpacity(0.5);
    EXPECT_EQ(resolvedViewDataValue(view, &ViewData::opacity), 0.5);
    view.node->setVariations({vitrane::ui::ViewDataVariation("false", Condition::never(), nodeWithOpacity(0.1)),
        vitrane::ui::ViewDataVariation("default", Condition::any(), nodeWithOpacity(1)),
        vitrane::ui::ViewDataVariation("wins", Condition::any(), nodeWithOpacity(0.25)),
        vitrane::ui::ViewDataVariation("later", Condition::any(), nodeWithOpacity(0.75))});
    EXPECT_EQ(resolvedViewDataValue(view, &ViewData::opacity), 0.25);
}
