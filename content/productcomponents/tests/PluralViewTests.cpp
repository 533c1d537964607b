#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/package/Package.h"
#include "content/productcomponents/PluralViewData.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::core;
namespace pui = platform::ui;

namespace {

ContentDataEntry pluralEntry(const std::string& identifier, std::optional<std::string> value)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", false);
}

ContentDataEntry pluralItem(const std::string& identifier, std::optional<std::string> binding)
{
    auto item = pluralEntry(identifier, std::nullopt);
    item.type = "public.collectionItem";
    item.collectionItemBinding = std::move(binding);
    return item;
}

// "phones": items bound to the part numbers MPN-1 and MPN-2; "plain": items without bindings.
std::shared_ptr<Package> pluralPackage(const std::filesystem::path& folder)
{
    auto phones = pluralEntry("phones", "Phones");
    phones.type = "public.collection";
    phones.collection = std::vector<ContentDataEntry>{
        pluralItem("phones.item1", "phones.part1"), pluralItem("phones.item2", "phones.part2")};
    auto plain = pluralEntry("plain", "Plain");
    plain.type = "public.collection";
    plain.collection = std::vector<ContentDataEntry>{pluralItem("plain.item", std::nullopt)};
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries = std::vector<ContentDataEntry>{
        phones, plain, pluralEntry("phones.part1", "MPN-1"), pluralEntry("phones.part2", "MPN-2")};
    auto content = std::make_shared<ContentData>();
    content->loadData({root});
    auto writer = Package::make();
    writer->contentDataForAllLocales()["en_US"] = content;
    EXPECT_FALSE(writer->writeContentData(folder, false));
    auto package = Package::make();
    package->url = folder;
    Store store = Store::defaultStore();
    store.supportedLocales = {"en_US"};
    store.defaultLocale = "en_US";
    package->setStore(store);
    package->setCurrentLocale("en_US");
    return package;
}

Product pluralProduct(std::string partNumber)
{
    Product product;
    product.name = partNumber;
    product.manufacturerPartNumber = std::move(partNumber);
    return product;
}

class PluralViewTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        host.reset();
        testsupport::drainMainLoop();
    }

    // A plural node whose singular child is green and plural child is red.
    std::shared_ptr<vitrane::ui::ViewData> pluralNode(const std::string& settings, std::size_t children = 2)
    {
        // A stack paints its colour behind its content: each holds a plain block.
        const auto coloured = [](const char* id, const char* hex) {
            return testsupport::nodeJson("vstack",
                std::string(R"("viewId": ")") + id + R"(", "color": {"colorSelection": "Hexadecimal", "hexValue": ")"
                    + hex + R"("})",
                {testsupport::nodeJson("vstack", R"("width": 100, "height": 50)")});
        };
        const std::vector<std::string> all{coloured("singular", "00FF00"), coloured("plural", "FF0000")};
        auto node = testsupport::decodedNode(testsupport::nodeJson(
            "custom", R"("content": "pluralView")", std::vector<std::string>(all.begin(), all.begin() + children)));
        node->setGeneralData({settings.begin(), settings.end()});
        return node;
    }
    // Which child shows: "singular", "plural" or "" for neither.
    std::string shownChild(const std::shared_ptr<vitrane::ui::ViewData>& node)
    {
        auto page = std::make_shared<vitrane::ui::ViewData>();
        page->setViewType(vitrane::ui::ViewType::vstack);
        page->setViews({node});
        host = std::make_unique<pui::ViewHost>(vitrane::ui::compositeView(page, provider->contentProvider()),
            pui::Size{200, 200}, pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
        EXPECT_TRUE(testsupport::ui::pumpUntilIdle(*host));
        const auto bitmap = host->render(1, pui::Color::white());
        for (const char* id : {"singular", "plural"}) {
            const auto frame = host->frame(pui::ViewId(id));
            if (!frame)
                continue;
            const auto colour = bitmap.pixel(static_cast<int>(frame->midX()), static_cast<int>(frame->midY()));
            const pui::Color expected = std::string(id) == "singular" ? pui::Color{0, 1, 0, 1} : pui::Color{1, 0, 0, 1};
            EXPECT_TRUE(testsupport::ui::sameColor(colour, expected))
                << id << " " << frame->description() << " " << colour.red << "," << colour.green << "," << colour.blue;
            return id;
        }
        return "";
    }

    testsupport::TempFolder folder{"plural-view"};
    std::shared_ptr<Package> package = pluralPackage(folder.path());
    std::shared_ptr<PackageContentProvider> provider = PackageContentProvider::make(package);
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::unique_ptr<pui::ViewHost> host;
};

} // namespace

TEST_F(PluralViewTest, TheBoundProductsChooseTheVariant)
{
    struct Case {
        const char* what;
        std::vector<std::string> heroes;
        std::string settings;
        const char* shown;
    };
    const std::string twoBindings
        = R"("bindingIdentifiers": [{"displayName": "A", "identifier": "a"}, {"displayName": "B", "identifier": "b"}])";
    const std::string oneBinding = R"("bindingIdentifiers": [{"displayName": "A", "identifier": "a"}])";
    const std::vector<Case> cases{
        {"empty settings", {}, "{}", "singular"},
        {"one hero product bound", {"MPN-1"}, R"({"collectionEntryIdentifier": "phones"})", "singular"},
        {"two hero products bound", {"MPN-1", "MPN-2"}, R"({"collectionEntryIdentifier": "phones"})", "plural"},
        {"the same hero product twice", {"MPN-1", "MPN-1"}, R"({"collectionEntryIdentifier": "phones"})", "plural"},
        {"no product bindings, two binding identifiers", {},
            R"({"collectionEntryIdentifier": "plain", )" + twoBindings + "}", "plural"},
        {"no product bindings, one binding identifier", {},
            R"({"collectionEntryIdentifier": "plain", )" + oneBinding + "}", "singular"},
        {"an unknown entry", {"MPN-1", "MPN-2"}, R"({"collectionEntryIdentifier": "nothing", )" + twoBindings + "}",
            "singular"},
    };
    for (const auto& c : cases) {
        std::vector<Product> heroes;
        for (const auto& partNumber : c.heroes)
            heroes.push_back(pluralProduct(partNumber));
        package->setHeroProducts(heroes);
        EXPECT_EQ(shownChild(pluralNode(c.settings)), c.shown) << c.what;
    }
}

TEST_F(PluralViewTest, AMissingVariantShowsNothingAndUnreadableSettingsShowNothing)
{
    package->setHeroProducts({pluralProduct("MPN-1"), pluralProduct("MPN-2")});
    EXPECT_EQ(shownChild(pluralNode(R"({"collectionEntryIdentifier": "phones"})", 1)), "");
    EXPECT_EQ(shownChild(pluralNode(R"({"collectionEntryIdentifier": "plain"})", 1)), "singular");
    const auto unreadable = pluralNode("[1]");
    EXPECT_EQ(provider->customView(unreadable, settings, nullptr).node().kind, pui::ViewKind::empty);
}
