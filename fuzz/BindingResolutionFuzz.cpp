// Binding, item and product identifiers against a fixture package: resolution, collections and
// environment recognition never crash, answer the same when asked again, and every asset file
// they find lies inside the package's folder. The package has an offers provider and a
// current-product node, so "$$", prefixed and dotted identifiers reach their providers too, and a
// personalised-compare node, whose provider reads "personalizedCompare." identifiers.
#include <filesystem>
#include <fstream>
#include <string>

#include "content/assets/AssetPaths.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/package/PackageAssets.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ui/description/View.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBindings.h"
#include "viewengine/properties/BindingConfiguration.h"

namespace {

using vitrane::core::ContentDataEntry;

ContentDataEntry fixtureEntry(
    const std::string& identifier, std::optional<std::string> value, std::string type = "public.plain-text")
{
    return ContentDataEntry(std::move(type), identifier, identifier, std::move(value), "", false);
}

struct Fixture {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vitrane-binding-resolution-fuzz";
    std::shared_ptr<vitrane::core::Package> package = vitrane::core::Package::make();
    std::shared_ptr<vitrane::ui::ViewData> node = std::make_shared<vitrane::ui::ViewData>();

    Fixture()
    {
        package->url = folder / "package";
        const auto assets = *package->assetsURL();
        std::filesystem::create_directories(assets / "img");
        std::ofstream(assets / "img" / "1.png") << "x";
        std::ofstream(folder / "outside.png") << "x";
        package->assets = vitrane::core::scanAssets(assets);
        package->assets.push_back({"outside", vitrane::core::fileURLText(folder / "outside.png")});

        auto alias = fixtureEntry("a.b", "alias");
        alias.customIdentifier = "alias";
        auto list = fixtureEntry("list", std::nullopt, "public.collection");
        list.collection
            = std::vector<ContentDataEntry>{fixtureEntry("list.1", "One"), fixtureEntry("list.2", std::nullopt)};
        vitrane::core::ContentDataDictionary sub;
        sub.identifier = "root.sub";
        sub.value = "Sub";
        vitrane::core::ContentDataDictionary compare;
        compare.identifier = "brellan.brellan11";
        compare.entries = std::vector<ContentDataEntry>{fixtureEntry("brellan.brellan11.title", "Brellan")};
        vitrane::core::ContentDataDictionary brellan;
        brellan.identifier = "brellan";
        brellan.dictionaries = std::vector<vitrane::core::ContentDataDictionary>{compare};
        vitrane::core::ContentDataDictionary root;
        root.identifier = "root";
        root.dictionaries = std::vector<vitrane::core::ContentDataDictionary>{sub};
        root.entries = std::vector<ContentDataEntry>{fixtureEntry("a.b", "ab"), fixtureEntry("a.b.c", "abc"),
            fixtureEntry("p.q.c", "pqc"), alias, fixtureEntry("link", "a.b", "public.link"),
            fixtureEntry("loop", "loop", "public.link"), list, fixtureEntry("img.one", "1.png", "public.image"),
            fixtureEntry("img.outside", "outside.png", "public.image"), fixtureEntry("img.up", "../../outside.png"),
            fixtureEntry("a.$$o1$$note", "note"), fixtureEntry("current", "root.sub")};
        auto content = std::make_shared<vitrane::core::ContentData>();
        content->loadData({root, brellan});
        package->contentDataForAllLocales()[package->currentLocale()] = content;
        vitrane::ui::setFallbackBinding(*node, "a.b", "missing");

        // Built as a page builds them: the node then consults the offers provider, and names the
        // current-product node as its product provider.
        const auto builder = vitrane::core::PackageContentProvider::make(package);
        for (const auto* kind : {"offersProvider", "currentProductProvider"}) {
            auto component = std::make_shared<vitrane::ui::ViewData>();
            component->setViewType(vitrane::ui::ViewType::custom);
            component->setContent(kind);
            const std::string settings = R"({"productsIdentifier": "root", "currentProductIdentifier": "current",
                "capacityCollectionEntryIdentifier": "list", "payInFullLabel": "a.b"})";
            component->setGeneralData({settings.begin(), settings.end()});
            component->setViews({node});
            builder->customView(component, nullptr, nullptr);
            if (std::string_view(kind) == "currentProductProvider") {
                currentProduct = component->statePropertyKey();
                vitrane::ui::BindingConfiguration binding;
                binding.productProviderIdentifier = currentProduct;
                node->setBindingConfiguration(binding);
            }
        }
        // A compare node with a link and a guid (no server is asked); the node consults it as well.
        auto compareNode = std::make_shared<vitrane::ui::ViewData>();
        compareNode->setViewType(vitrane::ui::ViewType::custom);
        compareNode->setContent("personalizedCompare");
        compareNode->setName("compare");
        compareNode->setViews({node});
        builder->customView(compareNode, nullptr, nullptr);
        personalizedCompare = compareNode->statePropertyKey();
        if (const auto manager = vitrane::core::PersonalizedCompareManager::registered(personalizedCompare))
            manager->compareLinkReceived("https://example.com/compare?expires=4102444800", "fuzz-guid");
        node->setCustomContentProviders({"offer_content_provider", personalizedCompare});
    }
    std::string currentProduct;
    std::string personalizedCompare;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    fuzz::Input input(data, size);
    const std::string identifier(input.line());
    const std::string item(input.line());
    const std::string product(input.line());
    const auto provider = vitrane::core::PackageContentProvider::make(fixture.package,
        item.empty() ? std::nullopt : std::optional<std::string>(item),
        product.empty() ? std::nullopt : std::optional<std::string>(product));

    for (const bool lenient : {false, true}) {
        const auto entry = provider->resolveEntry(identifier, *fixture.node, {}, lenient, false);
        fuzz::check(provider->resolveEntry(identifier, *fixture.node, {}, lenient, false) == entry, "stable answers");
        fuzz::check(!identifier.empty() || !entry, "the empty identifier resolves to nothing");
        if (!entry)
            continue;
        if (const auto file = provider->assetURL(*entry))
            fuzz::check(vitrane::core::isInside(fixture.package->url.value(), *file), "assets stay inside the package");
    }
    provider->text(identifier, *fixture.node, {});
    provider->hasContent(identifier, *fixture.node);
    provider->collectionEntries(identifier, *fixture.node);
    provider->contentEntry(identifier);
    fuzz::check(vitrane::core::PackageContentProvider::isCollectionIdentifier(identifier)
            == (identifier.find(".collection.") != std::string::npos),
        "the collection test is the marker");
    vitrane::core::EnvironmentContentProvider::provider(fixture.package)->handles(identifier);
    for (const auto& name :
        {std::string("offer_content_provider"), fixture.currentProduct, fixture.personalizedCompare}) {
        const auto& custom = fixture.package->customContentProviders().at(name);
        const auto entry
            = custom->contentEntry(identifier, provider->bindingIdentifier(), provider->productIdentifier());
        fuzz::check(
            custom->contentEntry(identifier, provider->bindingIdentifier(), provider->productIdentifier()) == entry,
            "custom providers answer alike when asked again");
        custom->rebasedIdentifiers(identifier);
        custom->contentDictionary();
        const auto value = custom->value(identifier, provider->bindingIdentifier(), provider->productIdentifier());
        if (name == fixture.personalizedCompare) {
            if (const auto descriptor = custom->entryDescriptor(identifier)) {
                fuzz::check(custom->entryDescriptor(descriptor->identifier())->key() == descriptor->key(),
                    "a descriptor's identifier names it again");
                fuzz::check(value.has_value(), "every entry has a value");
            }
        }
        fuzz::check(custom->value(identifier, provider->bindingIdentifier(), provider->productIdentifier()) == value,
            "custom values answer alike when asked again");
    }
    return 0;
}
