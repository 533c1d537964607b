#include <gtest/gtest.h>

#include "content/model/CustomContentProvider.h"
#include "content/package/Package.h"
#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/MainLoop.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;

namespace {

// A provider per node, named by the node's key, as the complex views make them.
class NodeKeyedProvider : public CustomContentProvider {
public:
    NodeKeyedProvider(std::string identifier, bool announces)
        : identifier_(std::move(identifier))
        , announces_(announces)
    {
    }
    static std::shared_ptr<CustomContentProvider> provider(
        const std::shared_ptr<PackageContentProvider>&, const std::shared_ptr<ViewData>& viewData)
    {
        return std::make_shared<NodeKeyedProvider>(viewData->statePropertyKey(), true);
    }
    std::string title() const override { return "Node"; }
    std::string identifier() const override { return identifier_; }
    bool hasEntryDescriptors() const override { return announces_; }
    std::optional<ContentEntryValue> value(
        std::string_view, const std::optional<std::string>&, const std::optional<std::string>&) const override
    {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override { return {}; }
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view) const override
    {
        return nullptr;
    }

private:
    std::string identifier_;
    bool announces_;
};

std::shared_ptr<ViewData> registrationNode(vitrane::ui::ViewType type)
{
    return std::make_shared<ViewData>(type);
}

// A custom node with two children, the first with a child of its own.
struct RegistrationTree {
    std::shared_ptr<ViewData> root = registrationNode(vitrane::ui::ViewType::custom);
    std::shared_ptr<ViewData> first = registrationNode(vitrane::ui::ViewType::vstack);
    std::shared_ptr<ViewData> second = registrationNode(vitrane::ui::ViewType::text);
    std::shared_ptr<ViewData> grandchild = registrationNode(vitrane::ui::ViewType::text);

    RegistrationTree()
    {
        root->setContent("syncedAccessoriesProvider");
        root->setViews({});
        first->setViews({grandchild});
        root->setViews({first, second});
        root->setCustomContentProviders({"outer"});
        grandchild->setCustomContentProviders({"own"});
    }
};

class CustomProviderRegistrationTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::drainMainLoop(); }

    std::shared_ptr<Package> package = Package::make();
    std::shared_ptr<PackageContentProvider> contentProvider = PackageContentProvider::make(package);
};

} // namespace

TEST_F(CustomProviderRegistrationTest, DescendantsLearnTheIdentifierOnTheMainQueue)
{
    RegistrationTree tree;
    const auto provider = registerCustomContentProvider<NodeKeyedProvider>(contentProvider, tree.root);
    ASSERT_NE(provider, nullptr);
    const auto key = tree.root->statePropertyKey();
    EXPECT_EQ(provider->identifier(), key);
    EXPECT_EQ(package->customContentProviders().at(key), provider);
    // The children list only the new provider at once; the walk waits for the main queue.
    EXPECT_EQ(tree.first->customContentProviders(), std::set<std::string>{key});
    EXPECT_EQ(tree.grandchild->customContentProviders(), std::set<std::string>{"own"});

    testsupport::drainMainLoop();
    EXPECT_EQ(tree.first->customContentProviders(), (std::set<std::string>{key, "outer"}));
    EXPECT_EQ(tree.second->customContentProviders(), (std::set<std::string>{key, "outer"}));
    EXPECT_EQ(tree.grandchild->customContentProviders(), (std::set<std::string>{key, "outer", "own"}));
    EXPECT_EQ(tree.root->customContentProviders(), std::set<std::string>{"outer"});
}

TEST_F(CustomProviderRegistrationTest, ASecondProviderForTheNodeReplacesTheFirst)
{
    RegistrationTree tree;
    const auto first = registerCustomContentProvider<NodeKeyedProvider>(contentProvider, tree.root);
    const auto second = registerCustomContentProvider<NodeKeyedProvider>(contentProvider, tree.root);
    testsupport::drainMainLoop();
    ASSERT_NE(first, second);
    EXPECT_EQ(package->customContentProviders().size(), 1u);
    EXPECT_EQ(package->customContentProviders().at(tree.root->statePropertyKey()), second);
    EXPECT_EQ(tree.grandchild->customContentProviders().count(tree.root->statePropertyKey()), 1u);
}

TEST_F(CustomProviderRegistrationTest, AProviderWithoutEntryDescriptorsStaysOffTheNodes)
{
    RegistrationTree tree;
    const auto quiet = std::make_shared<NodeKeyedProvider>("quiet", false);
    const auto registered = registerCustomContentProvider(
        [&](const auto&, const auto&) -> std::shared_ptr<CustomContentProvider> { return quiet; }, contentProvider,
        tree.root);
    testsupport::drainMainLoop();
    EXPECT_EQ(registered, quiet);
    EXPECT_EQ(package->customContentProviders().at("quiet"), quiet);
    EXPECT_TRUE(tree.first->customContentProviders().empty());
    EXPECT_EQ(tree.grandchild->customContentProviders(), std::set<std::string>{"own"});
}

TEST_F(CustomProviderRegistrationTest, ThePackageWalkLeavesTheRootAndClosingDropsTheTable)
{
    RegistrationTree tree;
    package->addCustomContentProvider(std::make_shared<NodeKeyedProvider>("direct", true), tree.root);
    EXPECT_TRUE(tree.first->customContentProviders().empty());
    testsupport::drainMainLoop();
    EXPECT_EQ(tree.first->customContentProviders(), (std::set<std::string>{"direct", "outer"}));
    EXPECT_EQ(tree.root->customContentProviders(), std::set<std::string>{"outer"});
    package->close();
    EXPECT_TRUE(package->customContentProviders().empty());
}

TEST(ComplexViewKindNames, CarouselWithACapitalIsNoKind)
{
    EXPECT_FALSE(complexViewType(std::string_view("Carousel")));
    EXPECT_EQ(
        complexViewType(std::string_view("syncedAccessoriesProvider")), ComplexViewType::syncedAccessoriesProvider);
}
