#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/node/Variation.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/PaddingInfo.h"

using namespace vitrane::ui;
using platform::ui::View;

namespace {

std::shared_ptr<ContentProvider> fixedProvider()
{
    return std::make_shared<testsupport::FixedContentProvider>(testsupport::FixedContent{});
}

// Pads its content by `length` when the node sets an opacity (as any property modifier decides).
class PaddingWhenOpacitySet final : public QVModifier {
public:
    PaddingWhenOpacitySet(std::shared_ptr<ViewData> node, double length)
        : QVModifier(std::move(node), fixedProvider())
        , length_(length)
    {
    }
    bool isApplicable() const override { return setsValue(&ViewData::opacity); }
    View body(const View& content) const override { return content.padding(length_); }

private:
    double length_;
};

class Opacity final : public QVModifier {
public:
    explicit Opacity(std::shared_ptr<ViewData> node)
        : QVModifier(std::move(node), fixedProvider())
    {
    }
    View body(const View& content) const override { return content.opacity(resolvedValue(&ViewData::opacity)); }
};

QVModifiers list(std::vector<QVModifier*> modifiers)
{
    QVModifiers out;
    for (auto* modifier : modifiers)
        out.emplace_back(modifier);
    return out;
}

} // namespace

TEST(ApplyModifiers, OnlyApplicableModifiersWrapTheContentFirstInnermost)
{
    const View content = platform::ui::Text("Hello");
    auto blank = std::make_shared<ViewData>(ViewType::text);
    auto translucent = std::make_shared<ViewData>(ViewType::text);
    translucent->setOpacity(0.5);

    EXPECT_EQ(applyModifiers(content, {}).description(), content.description());
    EXPECT_EQ(applyModifiers(content, list({new PaddingWhenOpacitySet(blank, 1), new PaddingWhenOpacitySet(blank, 2)}))
                  .description(),
        content.description());

    EXPECT_EQ(applyModifiers(content, list({new Opacity(translucent), new PaddingWhenOpacitySet(translucent, 3)}))
                  .description(),
        content.opacity(0.5).padding(3).description());
    EXPECT_EQ(applyModifiers(content,
                  list({new PaddingWhenOpacitySet(blank, 1), new Opacity(translucent),
                      new PaddingWhenOpacitySet(translucent, 3)}))
                  .description(),
        content.opacity(0.5).padding(3).description());
}

TEST(ApplyModifiers, ApplicabilityFollowsTheNodesVariations)
{
    auto node = std::make_shared<ViewData>(ViewType::text);
    auto varied = std::make_shared<ViewData>();
    varied->setOpacity(0.25);
    node->setVariations({ViewDataVariation("dim", Condition::any(), varied)});
    Opacity opacity(node);
    EXPECT_TRUE(PaddingWhenOpacitySet(node, 1).isApplicable());
    EXPECT_EQ(applyModifiers(platform::ui::Text("a"), list({new Opacity(node)})).description(),
        platform::ui::Text("a").opacity(0.25).description());

    node->setVariations({ViewDataVariation("never", Condition::never(), varied)});
    EXPECT_FALSE(PaddingWhenOpacitySet(node, 1).isApplicable());
}

TEST(QVModifierWithSettings, StatePropertyIsTheNodesOwnEntryElseTheFirstTaggedOneInThePagesOrder)
{
    class Probe final : public QVModifierWithSettings {
    public:
        using QVModifierWithSettings::QVModifierWithSettings;
        View body(const View& content) const override { return content; }
    };
    auto record = [](const std::string& text) {
        auto property = std::make_shared<StateProperty>();
        property->text = text;
        return property;
    };
    auto node = std::make_shared<ViewData>(ViewType::toggle);
    node->setViewTags({"zeta", "alpha"});
    auto settings = CompositeSettings::make();
    const Probe probe(settings, node, fixedProvider());
    EXPECT_EQ(probe.stateProperty(), nullptr);

    settings->stateProperties = {{"zeta", record("zeta")}, {"alpha", record("alpha")}, {"other", record("other")}};
    ASSERT_NE(probe.stateProperty(), nullptr);
    EXPECT_EQ(probe.stateProperty()->text, "alpha");

    settings->stateProperties.emplace(node->statePropertyKey(), record("own"));
    EXPECT_EQ(probe.stateProperty()->text, "own");

    EXPECT_EQ(Probe(nullptr, node, fixedProvider()).stateProperty(), nullptr);
}

TEST(ModifierView, StateLivesAsLongAsTheModifiedView)
{
    // The modifier takes a serial number into its state when it is first shown; the page around
    // it then re-evaluates.
    auto serials = std::make_shared<int>(0);
    auto seen = std::make_shared<std::vector<int>>();
    auto page = std::make_shared<std::optional<platform::ui::State<int>>>();
    View view = testsupport::ui::bodyView([serials, seen, page](platform::ui::BodyContext& context) {
        auto generation = context.state<int>(0);
        *page = generation;
        View content = platform::ui::Text("generation " + std::to_string(*generation));
        return modifierView(
            "SerialModifier", content, [serials, seen](platform::ui::BodyContext& inner, const View& c) {
                auto serial = inner.state<int>(0);
                if (*serial == 0)
                    serial.set(++*serials);
                seen->push_back(*serial);
                return c;
            });
    });
    platform::ui::ViewHost host(view);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    (*page)->set(1);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_NE(host.description().find("generation 1"), std::string::npos);
    EXPECT_NE(host.description().find("SerialModifier"), std::string::npos);
    EXPECT_EQ(*serials, 1);
    EXPECT_EQ(seen->back(), 1);
}
