#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "content/providers/ComplexViewCatalogue.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "content/providers/ComplexViewType.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

std::set<ComplexViewType> kindsWith(bool (*has)(const ComplexViewKind&))
{
    std::set<ComplexViewType> found;
    for (const auto type : allComplexViewTypes()) {
        const auto* kind = ComplexViewCatalogue::standard().find(type);
        if (kind && has(*kind))
            found.insert(type);
    }
    return found;
}

// Every kind is registered by the folder that builds it, with what that kind brings: a view
// for each, providers, inventory and descriptors for the kinds that have them.
TEST(ComplexViewCatalogue, TheFoldersRegisterEveryKindWithWhatItBrings)
{
    using T = ComplexViewType;
    const auto all = allComplexViewTypes();
    EXPECT_EQ(kindsWith([](const ComplexViewKind& kind) { return static_cast<bool>(kind.view); }),
        std::set<T>(all.begin(), all.end()));
    EXPECT_EQ(kindsWith([](const ComplexViewKind& kind) { return static_cast<bool>(kind.customProvider); }),
        (std::set<T>{
            T::offersProvider, T::currentProductProvider, T::syncedAccessoriesProvider, T::personalizedCompare}));
    EXPECT_EQ(kindsWith([](const ComplexViewKind& kind) { return kind.inventoried; }),
        (std::set<T>{T::offersProvider, T::currentProductProvider, T::syncedAccessoriesProvider}));
    EXPECT_EQ(kindsWith([](const ComplexViewKind& kind) { return static_cast<bool>(kind.settingsBindings); }),
        (std::set<T>{T::currentProductProvider}));
    EXPECT_EQ(kindsWith([](const ComplexViewKind& kind) { return kind.descriptor.has_value(); }),
        (std::set<T>{
            T::collectionPicker, T::offersDisplay, T::offersFilter, T::tradeInPicker, T::runtimeURLGenerator}));
    EXPECT_EQ(ComplexViewCatalogue::standard().size(), all.size());
}

// A kind is found by the exact raw value a custom node's content names; a kind known by its raw
// value alone (one no enumeration lists) is found like the others.
TEST(ComplexViewCatalogue, AKindIsFoundByTheCustomNodesContentExactly)
{
    ComplexViewCatalogue catalogue;
    catalogue.add("stockLevel", {.inventoried = true});
    catalogue.add(ComplexViewType::qr, {});

    auto node = complexTemplateNode("stockLevel", {});
    ASSERT_NE(catalogue.find(*node), nullptr);
    EXPECT_TRUE(catalogue.find(*node)->inventoried);
    EXPECT_NE(catalogue.find("qr"), nullptr);

    const auto cases = {std::pair{ViewType::custom, std::string("StockLevel")},
        std::pair{ViewType::custom, std::string("stockLevel ")},
        std::pair{ViewType::vstack, std::string("stockLevel")}};
    for (const auto& [type, content] : cases) {
        ViewData other(type);
        other.setContent(content);
        EXPECT_EQ(catalogue.find(other), nullptr) << content;
    }
}

} // namespace
