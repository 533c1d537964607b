#include <gtest/gtest.h>

#include "content/builder/PackageEditing.h"
#include "content/components/Component.h"
#include "content/package/PackagePages.h"
#include "content/pages/Page.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;

namespace {

foundation::UUID pageListIdentifier(char first)
{
    std::string text = "00000000-0000-4000-8000-000000000000";
    text[0] = first;
    return *foundation::UUID::fromString(text);
}

std::string pageListTree(int children)
{
    std::string views;
    for (int index = 0; index < children; ++index)
        views += std::string(index ? "," : "") + R"({"identifier":")" + foundation::UUID::random().uuidString()
            + R"(","viewType":"text"})";
    return R"({"identifier":")" + foundation::UUID::random().uuidString() + R"(","viewType":"stack","views":[)" + views
        + "]}";
}

std::vector<char> firstLetters(const std::vector<std::shared_ptr<Page>>& pages)
{
    std::vector<char> letters;
    for (const auto& page : pages)
        letters.push_back(page->identifierString().front());
    return letters;
}

std::vector<char> firstLetters(const std::vector<foundation::UUID>& identifiers)
{
    std::vector<char> letters;
    for (const auto& identifier : identifiers)
        letters.push_back(identifier.uuidString().front());
    return letters;
}

TEST(PackagePageListTest, PagesAndIdentifiersGoGreatestTextFirst)
{
    std::vector<std::shared_ptr<Page>> pages;
    std::vector<foundation::UUID> identifiers;
    addPages(pages, identifiers,
        {Page::make(pageListIdentifier('1')), Page::make(pageListIdentifier('F')),
            Page::make(pageListIdentifier('A'))});
    EXPECT_EQ(firstLetters(pages), (std::vector<char>{'F', 'A', '1'}));
    EXPECT_EQ(firstLetters(identifiers), (std::vector<char>{'F', 'A', '1'}));
    EXPECT_EQ(findPage(pages, pageListIdentifier('A')), pages[1]);
    EXPECT_FALSE(findPage(pages, pageListIdentifier('B')));
}

TEST(PackagePageListTest, APageAddedTwiceIsListedTwiceAndRemovedOnce)
{
    std::vector<std::shared_ptr<Page>> pages;
    std::vector<foundation::UUID> identifiers;
    const auto twice = Page::make(pageListIdentifier('7'));
    addPages(pages, identifiers, {twice, Page::make(pageListIdentifier('2'))});
    addPages(pages, identifiers, {twice});
    EXPECT_EQ(firstLetters(identifiers), (std::vector<char>{'7', '7', '2'}));
    removePage(pages, identifiers, *twice);
    EXPECT_EQ(firstLetters(pages), (std::vector<char>{'2'}));
    EXPECT_EQ(firstLetters(identifiers), (std::vector<char>{'2'}));
}

TEST(PackagePageListTest, ComponentsAreDistinctAtAnyDepth)
{
    auto first = Page::make(pageListIdentifier('1'));
    auto second = Page::make(pageListIdentifier('2'));
    auto shared = Component::make(pageListIdentifier('C'));
    auto nested = Component::make(pageListIdentifier('D'));
    shared->addComponent(nested);
    nested->addComponent(shared); // a loop is walked once
    first->addComponent(shared);
    second->addComponent(shared);
    const auto components = allComponents({first, second});
    ASSERT_EQ(components.size(), 2U);
    EXPECT_EQ(findComponent(components, pageListIdentifier('D')), nested);
    nested->removeComponent(shared);
}

TEST(PackagePageListTest, TheWalkVisitsDescendantsOfDecodableTreesOnly)
{
    auto broken = Page::make(pageListIdentifier('1'));
    broken->setEncodedViewData("not a tree");
    auto single = Page::make(pageListIdentifier('2'));
    single->setEncodedViewData(pageListTree(0));
    auto pair = Page::make(pageListIdentifier('3'));
    pair->setEncodedViewData(pageListTree(2));
    auto component = Component::make(pageListIdentifier('C'));
    component->setEncodedViewData(pageListTree(1));
    pair->addComponent(component);

    std::vector<std::shared_ptr<Page>> pages{pair, single, broken};
    int visited = 0;
    forEachViewData(pages, allComponents(pages), [&](vitrane::ui::ViewData&) { ++visited; });
    EXPECT_EQ(visited, 3);
    EXPECT_TRUE(pair->decodedViewData()->isRootView);
}

} // namespace
