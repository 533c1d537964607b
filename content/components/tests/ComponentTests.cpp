#include <gtest/gtest.h>

#include <cmath>

#include <boost/json/object.hpp>

#include "content/components/Component.h"
#include "content/components/tests/ComponentTestSupport.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using namespace componenttests;

namespace {

foundation::UUID uuid(const char* text)
{
    return *foundation::UUID::fromString(text);
}

TEST(Component, ANewComponentIsAnUntitledDraft)
{
    const auto id = foundation::UUID::random();
    const auto component = Component::make(id);
    EXPECT_EQ(component->status, ComponentStatus::draft);
    EXPECT_EQ(component->settings->name(), "Untitled Component");
    EXPECT_EQ(component->manifest.version, 1);
    EXPECT_EQ(component->manifest.componentVersion, 6);
    EXPECT_EQ(component->manifest.componentProperties, "properties.json");
    EXPECT_EQ(component->identifier(), id);
    EXPECT_EQ(component->creatorVersion, AppVersionInfo::current());
    EXPECT_TRUE(component->properties().empty());
}

TEST(Component, NestedComponentsKeepTheirOrderAndIdentifiersSort)
{
    const auto parent = Component::make(foundation::UUID::random());
    const auto b = Component::make(uuid("BBBBBBBB-0000-4000-8000-000000000000"));
    const auto a = Component::make(uuid("AAAAAAAA-0000-4000-8000-000000000000"));
    parent->addComponent(b);
    parent->addComponent(a);
    EXPECT_EQ(parent->componentIdentifiers, (std::vector<foundation::UUID>{a->identifier(), b->identifier()}));
    ASSERT_EQ(parent->components.size(), 2u);
    EXPECT_EQ(parent->components[0], b);

    parent->addComponent(a);
    parent->removeComponent(a);
    EXPECT_EQ(parent->components, std::vector<std::shared_ptr<Component>>{b});
    EXPECT_EQ(parent->componentIdentifiers, std::vector<foundation::UUID>{b->identifier()});
}

TEST(Component, EqualityLooksAtSettingsTreesAndNestedComponents)
{
    const auto id = foundation::UUID::random();
    const auto tree = viewTree("hero");
    const auto make = [&] {
        auto component = Component::make(id);
        component->setEncodedViewData(tree);
        return component;
    };
    auto a = make();
    auto b = make();
    b->containingPages = {foundation::UUID::random()};
    b->settings->created = std::chrono::system_clock::now();
    EXPECT_TRUE(*a == *b);
    b->settings->setName("Other");
    EXPECT_FALSE(*a == *b);

    // Nested components with equal identifiers and other trees.
    const auto nestedID = foundation::UUID::random();
    auto first = make();
    auto second = make();
    auto nestedFirst = Component::make(nestedID);
    nestedFirst->setEncodedViewData(viewTree("one"));
    auto nestedSecond = Component::make(nestedID);
    nestedSecond->setEncodedViewData(viewTree("two"));
    first->addComponent(nestedFirst);
    second->addComponent(nestedSecond);
    EXPECT_TRUE(first->isEqual(*second, false));
    EXPECT_FALSE(first->isEqual(*second, true));
}

TEST(Component, TheTreeIsCachedOnlyWhenItDecodes)
{
    const auto component = Component::make(foundation::UUID::random());
    component->setEncodedViewData("not json");
    const auto blank = component->decodedViewData();
    EXPECT_NE(blank, component->decodedViewData());

    component->setEncodedViewData(viewTree("hero"));
    const auto tree = component->decodedViewData();
    EXPECT_EQ(tree, component->decodedViewData());
    EXPECT_EQ(std::string(tree->name()), "hero");

    tree->setName("renamed");
    component->setDecodedViewData(tree);
    EXPECT_NE(component->encodedViewData().find("\n"), std::string::npos); // pretty-printed
    EXPECT_NE(component->encodedViewData().find("renamed"), std::string::npos);
}

TEST(Component, ATreeThatCannotBeEncodedKeepsTheLastBytes)
{
    const auto component = Component::make(foundation::UUID::random());
    component->setEncodedViewData(viewTree("hero"));
    const auto before = component->encodedViewData();
    component->modifyDecodedViewData([](vitrane::ui::ViewData& node) { node.setOpacity(std::nan("")); });
    EXPECT_EQ(component->encodedViewData(), before);
}

} // namespace
