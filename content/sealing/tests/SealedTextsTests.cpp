#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/builder/BuilderSealing.h"
#include "content/builder/ViewTreeCopy.h"
#include "content/files/JSONCoding.h"
#include "content/package/PackageReferenceData.h"
#include "content/package/PackageSettings.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/SealedTexts.h"
#include "foundation/extensions/Base64.h"
#include "viewengine/actions/Action.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ColorInfo.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;

namespace {

EncryptionKey sealingKey()
{
    std::vector<std::uint8_t> bytes(32);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0x40 + i);
    auto key = EncryptionKey::make(foundation::base64Encoded(std::span<const std::uint8_t>(bytes)));
    EXPECT_TRUE(key.isSuccess());
    return key.value();
}

// Sealed under the key: upper-case hexadecimal of the nonce, the text's bytes and the tag, and it
// opens to the text.
void expectSealed(const EncryptionKey& key, const std::string& sealed, const std::string& clear)
{
    EXPECT_EQ(sealed.size(), 2 * (clear.size() + 28)) << sealed;
    EXPECT_TRUE(std::all_of(sealed.begin(), sealed.end(), [](char c) { return std::isxdigit(c) && !std::islower(c); }));
    EXPECT_EQ(key.decrypt(sealed), clear);
}

template <typename T> std::string json(const T& value)
{
    auto text = encodeJSON(value);
    EXPECT_TRUE(text.isSuccess());
    return text.value();
}

// US families by name, so that the families' setter has something to offer.
class SealingReferenceData final : public PackageReferenceData {
public:
    std::vector<DeviceType> subFamiliesOfUSFamily(const std::string& name) const override
    {
        return name == "Phone" ? std::vector<DeviceType>{{"P.A", "Phone A"}} : std::vector<DeviceType>{};
    }
    std::vector<Project> quelmProjects() const override { return {}; }
    Project quelmProject(std::int64_t) const override { return nullptr; }
};

TEST(SealedTexts, EachSealDrawsItsNonceAndOpensToItsText)
{
    const auto key = sealingKey();
    const auto first = sealText(key, "abc");
    const auto second = sealText(key, "abc");
    ASSERT_TRUE(first.isSuccess() && second.isSuccess());
    expectSealed(key, first.value(), "abc");
    EXPECT_EQ(first.value().size(), 62u);
    // Sealing again gives a text that opens to the same text (the nonces differ).
    EXPECT_NE(first.value(), second.value());
    EXPECT_EQ(key.decrypt(second.value()), "abc");
    // Sealed twice, opened once: the singly sealed text.
    const auto twice = sealText(key, first.value());
    ASSERT_TRUE(twice.isSuccess());
    expectSealed(key, key.decrypt(twice.value()), "abc");
}

class SealedSettings : public testing::Test {
protected:
    SealedSettings() { PackageReferenceData::setCurrent(std::make_shared<SealingReferenceData>()); }
    ~SealedSettings() override { PackageReferenceData::setCurrent(nullptr); }
};

TEST_F(SealedSettings, EightFieldsSealAndOpenBack)
{
    const auto key = sealingKey();
    PackageSettings settings;
    settings.setPackageName("Spring");
    settings.setDescription("");
    settings.setProductSubFamilies({{"P.A", "Phone A"}});
    settings.setProductFamilies({{"P", "Phone"}});
    settings.setContentClassFilters({{"P", "Phone"}});
    const auto project = std::make_shared<QuelmProject>(
        DSGroup{7, "Group"}, 5, "Launch", "About", std::vector<std::string>{"P1"}, ProjectContentSource::quelm);
    settings.setQuelmProject(project);
    settings.setQuelmProduct("P1");
    settings.setAttractLoopsMap({{{"P.A", "Phone A"}, AttractLoop::deviceType("Loop")}});
    settings.setExperienceType("Tavisk");
    const auto clear = json(settings);

    ASSERT_TRUE(encryptTexts(settings, key).isSuccess());
    expectSealed(key, settings.packageName(), "Spring");
    EXPECT_EQ(settings.description(), "");
    expectSealed(key, settings.productFamilies()[0].code, "P");
    expectSealed(key, settings.productFamilies()[0].name, "Phone");
    EXPECT_TRUE(settings.availableSubFamiliesForProductFamilies().empty()) << "derived from the sealed names";
    expectSealed(key, settings.productSubFamilies()[0].code, "P.A");
    expectSealed(key, settings.contentClassFilters()[0].name, "Phone");
    expectSealed(key, settings.quelmProduct(), "P1");
    EXPECT_NE(settings.quelmProject(), project);
    EXPECT_EQ(project->name(), "Launch") << "the old project object is left alone";
    EXPECT_EQ(settings.quelmProject()->id(), 5);
    EXPECT_EQ(settings.quelmProject()->dsGroup().id, 7);
    EXPECT_EQ(settings.quelmProject()->source(), ProjectContentSource::quelm);
    expectSealed(key, settings.quelmProject()->dsGroup().name, "Group");
    expectSealed(key, settings.quelmProject()->description(), "About");
    expectSealed(key, settings.quelmProject()->products()[0], "P1");
    ASSERT_EQ(settings.attractLoopsMap().size(), 1u);
    expectSealed(key, settings.attractLoopsMap().begin()->first.code, "P.A");
    EXPECT_EQ(settings.attractLoopsMap().begin()->second, AttractLoop::deviceType("Loop"));
    EXPECT_EQ(settings.experienceType(), "Tavisk");

    decryptTexts(settings, key);
    EXPECT_EQ(json(settings), clear);
    EXPECT_EQ(settings.availableSubFamiliesForProductFamilies(), (std::vector<DeviceType>{{"P.A", "Phone A"}}));
    // Opening clear settings changes nothing.
    decryptTexts(settings, key);
    EXPECT_EQ(json(settings), clear);
}

TEST_F(SealedSettings, AnEmptyNameComesOutUntitledAndThePassThroughKeyChangesNothing)
{
    PackageSettings settings;
    settings.setProductFamilies({{"P", "Phone"}});
    const auto clear = json(settings);
    ASSERT_TRUE(encryptTexts(settings, EncryptionKey::shared()).isSuccess());
    decryptTexts(settings, EncryptionKey::shared());
    EXPECT_EQ(json(settings), clear);

    // A name is empty only when read so; the pass writes it back through its setter.
    auto read = decodeJSON<std::shared_ptr<PackageSettings>>(
        R"({"packageName":"","description":"","packageType":"","countries":[],"productSubFamilies":[],)"
        R"("productFamilies":[],"landingPage":"11111111-1111-1111-1111-111111111111",)"
        R"("interstitialPage":"22222222-2222-2222-2222-222222222222"})");
    ASSERT_TRUE(read.isSuccess());
    auto& unnamed = *read.value();
    ASSERT_EQ(unnamed.packageName(), "");
    ASSERT_TRUE(encryptTexts(unnamed, sealingKey()).isSuccess());
    EXPECT_EQ(unnamed.packageName(), "Untitled Package");
    EXPECT_EQ(unnamed.description(), "");
}

std::shared_ptr<ViewData> textNode(const std::string& content)
{
    auto node = std::make_shared<ViewData>(vitrane::ui::ViewType::text);
    node->setContent(content);
    return node;
}

// A node with every sealed field filled, a child, and a variation whose node is not in the tree.
// Its condition holds a group within a group (passes rebuild groups grouped).
std::shared_ptr<ViewData> filledNode(bool nestedGrouped = false)
{
    using namespace vitrane::ui;
    auto node = std::make_shared<ViewData>(ViewType::vstack);
    node->setDisplayName("Hero");
    node->setContent("products.hero.title");
    node->setComments("note");
    node->setPlaceholderImageBinding("images.placeholder");
    node->setTokens({{"${price}", "products.price"}});
    node->setDataBindingIdentifier("products");
    UserEvent event;
    event.eventValues = {{"name", "value", "products.name"}};
    node->setUserEvents({event});
    ColorInfo color;
    color.bindingIdentifier = "colors.brand";
    color.red = 0.5;
    node->setTextColor(color);
    node->setActivityIndicatorColor(color);
    Action action;
    action.propertyEntryIdentifier = "entry";
    node->setActions({action});
    node->setToggleOffActions({action});
    const Condition member{ConditionType::geo, ConditionComparator::equalTo, "US"};
    const Condition inner{ConditionType::locale, ConditionComparator::notEqualTo, "fr_FR"};
    const CompositeCondition nested(ConditionJoiner::or_, {inner, inner}, nestedGrouped);
    const CompositeCondition group(ConditionJoiner::and_, {member, nested}, true);
    node->setVariations({ViewDataVariation("Big", group, textNode("variation.content"))});
    node->setViews({textNode("child.content")});
    return node;
}

TEST(SealedNodes, EveryFieldGroupSealsAndTheTreeOpensBack)
{
    using namespace vitrane::ui;
    const auto key = sealingKey();
    const auto node = filledNode();
    ASSERT_TRUE(encryptAllTexts(*node, key).isSuccess());

    expectSealed(key, node->displayName(), "Hero");
    expectSealed(key, node->content(), "products.hero.title");
    expectSealed(key, node->comments(), "note");
    expectSealed(key, node->placeholderImageBinding(), "images.placeholder");
    ASSERT_EQ(node->tokens().size(), 1u);
    expectSealed(key, node->tokens().begin()->first, "${price}");
    EXPECT_EQ(node->tokens().begin()->second, "products.price");
    expectSealed(key, node->dataBindingIdentifier(), "products");
    const auto& value = node->userEvents().at(0).eventValues.at(0);
    expectSealed(key, value.bindingIdentifier, "products.name");
    EXPECT_EQ(value.name, "name");
    EXPECT_EQ(value.value, "value");
    expectSealed(key, node->textColor().bindingIdentifier, "colors.brand");
    EXPECT_EQ(node->textColor().red, 0.5);
    expectSealed(key, node->activityIndicatorColor().bindingIdentifier, "colors.brand");
    expectSealed(key, node->actions().at(0).propertyEntryIdentifier, "entry");
    expectSealed(key, node->toggleOffActions().at(0).propertyEntryIdentifier, "entry");

    const auto& variation = node->variations().at(0);
    expectSealed(key, variation.name, "Big");
    const auto* group = variation.condition.compositeCondition();
    ASSERT_TRUE(group);
    const auto* member = group->conditions.at(0).condition();
    ASSERT_TRUE(member);
    EXPECT_EQ(member->type, ConditionType::geo);
    EXPECT_EQ(member->comparator, ConditionComparator::equalTo);
    expectSealed(key, member->value, "US");
    const auto* nested = group->conditions.at(1).compositeCondition();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->joiner, ConditionJoiner::or_);
    for (const auto& inner : nested->conditions) {
        ASSERT_TRUE(inner.condition());
        EXPECT_EQ(inner.condition()->type, ConditionType::locale);
        expectSealed(key, inner.condition()->value, "fr_FR");
    }
    EXPECT_EQ(variation.data->content(), "variation.content") << "a variation's node is not in the tree";
    expectSealed(key, node->views().at(0)->content(), "child.content");

    decryptAllTexts(*node, key);
    const auto original = filledNode();
    EXPECT_EQ(node->displayName(), "Hero");
    EXPECT_EQ(node->content(), "products.hero.title");
    EXPECT_EQ(node->comments(), "note");
    EXPECT_EQ(node->placeholderImageBinding(), "images.placeholder");
    EXPECT_EQ(node->tokens(), original->tokens());
    EXPECT_EQ(node->dataBindingIdentifier(), "products");
    EXPECT_EQ(node->userEvents().at(0).eventValues, original->userEvents().at(0).eventValues);
    EXPECT_EQ(node->textColor(), original->textColor());
    EXPECT_EQ(node->activityIndicatorColor(), original->activityIndicatorColor());
    EXPECT_EQ(node->actions().at(0).propertyEntryIdentifier, "entry");
    EXPECT_EQ(node->variations().at(0).name, "Big");
    // The groups come back grouped with their members' texts.
    EXPECT_EQ(node->variations().at(0).condition.expression(),
        CompositeCondition(ConditionJoiner::and_,
            {original->variations().at(0).condition.compositeCondition()->conditions.at(0),
                CompositeCondition(ConditionJoiner::or_,
                    original->variations()
                        .at(0)
                        .condition.compositeCondition()
                        ->conditions.at(1)
                        .compositeCondition()
                        ->conditions,
                    true)},
            true)
            .expression());
    EXPECT_EQ(node->views().at(0)->content(), "child.content");
}

TEST(SealedNodes, KeysThatOpenAlikeBecomeOneAndThePassThroughKeyChangesNothing)
{
    const auto key = sealingKey();
    const auto node = textNode("c");
    const auto sealedA = sealText(key, "A");
    ASSERT_TRUE(sealedA.isSuccess());
    node->setTokens({{"A", "clear"}, {sealedA.value(), "sealed"}});
    decryptTexts(*node, key);
    ASSERT_EQ(node->tokens().size(), 1u);
    EXPECT_TRUE(node->tokens().contains("A"));

    const auto filled = filledNode(true);
    const auto clear = json(*filled);
    ASSERT_TRUE(encryptAllTexts(*filled, EncryptionKey::shared()).isSuccess());
    EXPECT_EQ(json(*filled), clear);
    decryptAllTexts(*filled, key);
    EXPECT_EQ(json(*filled), clear) << "opening what was never sealed changes nothing";
}

TEST(SealedNodes, DeepCopiesAreIndependentAndViewNodesLoseTheirChildrenThere)
{
    auto tree = std::make_shared<ViewData>(vitrane::ui::ViewType::vstack);
    auto reference = std::make_shared<ViewData>(vitrane::ui::ViewType::view);
    reference->setViews({textNode("inside")});
    tree->setViews({reference, textNode("beside")});

    const auto copy = deepCopy(*tree);
    ASSERT_TRUE(copy.isSuccess());
    EXPECT_TRUE(*copy.value() == *tree);
    copy.value()->visitDescendants([](ViewData& node) { removeChildrenIfViewKind(node); });
    EXPECT_TRUE(copy.value()->views().at(0)->views().empty());
    EXPECT_EQ(copy.value()->views().size(), 2u);
    EXPECT_EQ(reference->views().size(), 1u) << "the displayed tree keeps them";
    removeChildrenIfViewKind(*tree);
    EXPECT_EQ(tree->views().size(), 2u);
}

} // namespace
