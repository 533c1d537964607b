#include <gtest/gtest.h>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/MainLoop.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBindings.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;

namespace {

ContentDataEntry resolutionEntry(
    const std::string& identifier, std::optional<std::string> value, std::string type = "public.plain-text")
{
    return ContentDataEntry(std::move(type), identifier, identifier, std::move(value), "", false);
}

// A package whose current locale holds the given entries (one dictionary "root").
std::shared_ptr<Package> packageWith(std::vector<ContentDataEntry> entries,
    std::optional<std::vector<ContentDataDictionary>> dictionaries = std::nullopt)
{
    auto package = Package::make();
    ContentDataDictionary root;
    root.identifier = "root";
    root.title = "Root";
    root.entries = std::move(entries);
    root.dictionaries = std::move(dictionaries);
    auto content = std::make_shared<ContentData>();
    content->loadData({root});
    package->contentDataForAllLocales()[package->currentLocale()] = content;
    return package;
}

// Records the identifiers it is asked about and answers one fixed entry for one of them.
class RecordingCustomProvider final : public CustomContentProvider {
public:
    RecordingCustomProvider(std::string answered, ContentDataEntry answer)
        : answered_(std::move(answered))
        , answer_(std::move(answer))
    {
    }
    std::string title() const override { return "Recording"; }
    std::string identifier() const override { return "recording"; }
    std::optional<ContentEntryValue> value(
        std::string_view, const std::optional<std::string>&, const std::optional<std::string>&) const override
    {
        return std::nullopt;
    }
    std::optional<ContentDataEntry> contentEntry(std::string_view identifier, const std::optional<std::string>&,
        const std::optional<std::string>&) const override
    {
        asked.emplace_back(identifier);
        if (identifier == answered_)
            return answer_;
        return std::nullopt;
    }
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override { return {}; }
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view) const override
    {
        return nullptr;
    }

    mutable std::vector<std::string> asked;

private:
    std::string answered_;
    ContentDataEntry answer_;
};

class BindingResolutionTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::drainMainLoop(); }

    std::optional<std::string> valueOf(
        const PackageContentProvider& provider, std::string_view identifier, bool lenient = true)
    {
        const auto entry = provider.resolveEntry(identifier, *node, {}, lenient, false);
        return entry ? entry->value : std::optional<std::string>("<none>");
    }

    std::shared_ptr<ViewData> node = std::make_shared<ViewData>();
};

} // namespace

TEST_F(BindingResolutionTest, CustomProvidersAnswerFirstAndTheEmptyEntryStopsTheLookup)
{
    const auto package = packageWith({resolutionEntry("stopped", "in content"), resolutionEntry("plain", "P")});
    const auto custom
        = std::make_shared<RecordingCustomProvider>("stopped", PackageContentProvider::emptyContentDataEntry());
    package->addCustomContentProvider(custom, node);
    node->setCustomContentProviders({"recording"});
    const auto provider = PackageContentProvider::make(package);

    EXPECT_FALSE(provider->resolveEntry("", *node, {}, true, false));
    EXPECT_TRUE(custom->asked.empty());
    EXPECT_FALSE(provider->resolveEntry("stopped", *node, {}, true, false));
    EXPECT_FALSE(provider->hasContent("stopped", *node));
    EXPECT_EQ(valueOf(*provider, "plain"), "P");
    EXPECT_EQ(custom->asked, (std::vector<std::string>{"stopped", "stopped", "plain"}));
}

TEST_F(BindingResolutionTest, CandidatesFollowTheProvidersItemAndProduct)
{
    struct Case {
        const char* name;
        std::optional<std::string> binding;
        std::optional<std::string> product;
        std::string identifier;
        bool lenient;
        std::string expected;
    };
    const std::vector<Case> cases{
        // A two-piece item rebases a three-piece identifier.
        {"bound", "list.collectionItem2", std::nullopt, "list.collectionItem1.title", true, "second title"},
        // As many pieces as the identifier: the identifier itself.
        {"same length", "a.b.c", std::nullopt, "list.collectionItem1.title", true, "first title"},
        // The product candidate wins over the bound one.
        {"product wins", "list.collectionItem2", "phone.pro", "list.collectionItem1.title", true, "pro title"},
        // Another first piece than the product's: no product context, the entry is found directly.
        {"other product", std::nullopt, "tablet.air", "phone.basic.name", false, "basic"},
        // A product context takes only the product's entry unless lenient.
        {"strict product", std::nullopt, "phone.pro", "phone.basic.name", false, "<none>"},
        {"lenient product", std::nullopt, "phone.pro", "phone.basic.name", true, "basic"},
        {"product entry", std::nullopt, "phone.pro", "phone.basic.price", false, "999"},
    };
    const auto package = packageWith({resolutionEntry("list.collectionItem1.title", "first title"),
        resolutionEntry("list.collectionItem2.title", "second title"), resolutionEntry("phone.pro.title", "pro title"),
        resolutionEntry("phone.basic.name", "basic"), resolutionEntry("phone.pro.price", "999")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto provider = PackageContentProvider::make(package, c.binding, c.product);
        EXPECT_EQ(valueOf(*provider, c.identifier, c.lenient), c.expected);
    }
}

TEST_F(BindingResolutionTest, AliasesLinksAndOneFallbackStep)
{
    auto alias = resolutionEntry("real", "aliased");
    alias.customIdentifier = "alias";
    auto orphanAlias = resolutionEntry("gone", "x");
    orphanAlias.customIdentifier = "orphan";
    const auto package = packageWith({resolutionEntry("real", "real value"), alias, orphanAlias,
        resolutionEntry("link", "real", "public.link"), resolutionEntry("dangling", "nowhere", "public.link"),
        resolutionEntry("empty link", std::nullopt, "public.link"), resolutionEntry("target", "from fallback"),
        resolutionEntry("novalue", std::nullopt)});
    const auto provider = PackageContentProvider::make(package);
    vitrane::ui::setFallbackBinding(*node, "second", "missing");
    vitrane::ui::setFallbackBinding(*node, "target", "second");

    EXPECT_EQ(valueOf(*provider, "alias"), "real value");
    EXPECT_EQ(valueOf(*provider, "orphan"), "<none>");
    EXPECT_EQ(valueOf(*provider, "link"), "real value");
    EXPECT_EQ(valueOf(*provider, "dangling"), "<none>");
    EXPECT_EQ(valueOf(*provider, "empty link"), "<none>");
    // "missing" falls back on "second", whose own fallback is not followed.
    EXPECT_EQ(valueOf(*provider, "missing"), "<none>");
    EXPECT_EQ(valueOf(*provider, "second"), "from fallback");
    EXPECT_EQ(provider->text("novalue", *node, {}), "");
    EXPECT_EQ(provider->text("real", *node, {}), "real value");
}

TEST_F(BindingResolutionTest, LegalDisclaimersAreACollectionAndNumberedItems)
{
    const auto package = packageWith({resolutionEntry("legal.one", "First"), resolutionEntry("legal.two", "Second"),
        resolutionEntry("legal.three", "Third")});
    auto settings = vitrane::ui::CompositeSettings::make();
    const auto manager = settings->legalDisclaimerManager(node);
    vitrane::ui::LegalDisclaimerSummary summary;
    summary.viewId = node->identifier();
    summary.tokens = {{"†", "legal.one"}, {"‡", "legal.two"}, {"§", "legal.three"}};
    manager->updateDisclaimers({summary});

    const auto unscoped = PackageContentProvider::make(package);
    const auto collection = unscoped->resolveEntry("environmentVariable.legalDisclaimers", *node, {}, true, false);
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->type, "public.collection");
    EXPECT_EQ(collection->source, "Environment Variables");
    std::vector<std::string> values;
    for (const auto& item : collection->collection.value_or(std::vector<ContentDataEntry>{})) {
        ASSERT_TRUE(item.collectionItemEntries && item.collectionItemEntries->size() == 1);
        values.push_back(item.collectionItemEntries->front().value.value_or(""));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"First", "Second", "Third"}));
    // An item reference needs the provider's item.
    EXPECT_EQ(valueOf(*unscoped, "environmentVariable.legalDisclaimers.collectionItem1.value"), "<none>");

    const auto first
        = PackageContentProvider::make(package, std::string("environmentVariable.legalDisclaimers.collectionItem1"));
    EXPECT_EQ(valueOf(*first, "environmentVariable.legalDisclaimers.collectionItem9.value"), "1. First");
    const auto zeroth
        = PackageContentProvider::make(package, std::string("environmentVariable.legalDisclaimers.collectionItem0"));
    EXPECT_EQ(valueOf(*zeroth, "environmentVariable.legalDisclaimers.collectionItem1.value"), "<none>");
}

TEST_F(BindingResolutionTest, CollectionsComeFromDictionariesBeforeEntries)
{
    ContentDataDictionary shared;
    shared.identifier = "root.shared";
    shared.title = "Shared";
    ContentDataDictionary named;
    named.identifier = "root.shared.a";
    named.title = "A";
    named.value = "Alpha";
    ContentDataDictionary unnamed;
    unnamed.identifier = "root.shared.b";
    unnamed.title = "B";
    shared.dictionaries = std::vector<ContentDataDictionary>{named, unnamed};
    ContentDataDictionary bare;
    bare.identifier = "root.bare";
    bare.title = "Bare";

    auto list = resolutionEntry("list", std::nullopt, "public.collection");
    list.collection
        = std::vector<ContentDataEntry>{resolutionEntry("list.1", "One"), resolutionEntry("list.2", std::nullopt)};
    auto sharedEntry = list;
    sharedEntry.identifier = "root.shared";
    auto bareEntry = list;
    bareEntry.identifier = "root.bare";
    const auto package = packageWith({list, sharedEntry, bareEntry}, std::vector<ContentDataDictionary>{shared, bare});
    const auto provider = PackageContentProvider::make(package);
    using Items = std::vector<PackageContentProvider::CollectionItem>;

    EXPECT_EQ(provider->collectionEntries("root.shared", *node),
        (Items{{"Alpha", "root.shared.a"}, {"Unknown", "root.shared.b"}}));
    EXPECT_EQ(provider->collectionEntries("root.bare", *node), Items{});
    EXPECT_EQ(provider->collectionEntries("list", *node), (Items{{"One", "list.1"}, {"Unknown", "list.2"}}));
    EXPECT_EQ(provider->contentProvider()->collectionItemIdentifiers("list", *node),
        (std::vector<std::string>{"list.1", "list.2"}));
    EXPECT_EQ(provider->collectionEntries("nothing", *node), Items{});
    EXPECT_FALSE(provider->contentProvider()->isCollectionBinding("x.collection"));
    EXPECT_TRUE(provider->contentProvider()->isCollectionBinding("a.collection.1"));
}

TEST_F(BindingResolutionTest, ContentEntryFollowsTheCurrentLocale)
{
    const auto package = packageWith({resolutionEntry("greeting", "Hello")});
    auto french = std::make_shared<ContentData>();
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries = std::vector<ContentDataEntry>{resolutionEntry("greeting", "Bonjour")};
    french->loadData({root});
    package->contentDataForAllLocales()["fr_FR"] = french;
    const auto provider = PackageContentProvider::make(package);

    EXPECT_EQ(provider->contentEntry("greeting")->value, "Hello");
    package->setCurrentLocale("fr_FR");
    EXPECT_EQ(provider->contentEntry("greeting")->value, "Bonjour");
    EXPECT_EQ(provider->contentProvider()->text("greeting", *node, {}), "Bonjour");
}

TEST_F(BindingResolutionTest, TextCollectionsAndSelfCheckoutPartNumbers)
{
    auto member = resolutionEntry("phones.collection.1", std::nullopt, "public.collectionItem");
    // The content indexes item entries too; one without a value is skipped.
    member.collectionItemEntries
        = std::vector<ContentDataEntry>{resolutionEntry("mpn.a", "MPN-A"), resolutionEntry("mpn.none", std::nullopt)};
    auto second = resolutionEntry("phones.collection.2", std::nullopt, "public.collectionItem");
    second.collectionItemEntries = std::vector<ContentDataEntry>{resolutionEntry("mpn.b", "MPN-B")};
    auto phones = resolutionEntry("phones.collection.list", std::nullopt, "public.collection");
    phones.collection = std::vector<ContentDataEntry>{member, resolutionEntry("phones.collection.3", "bare"), second};
    auto scopedPhones = phones;
    scopedPhones.identifier = "item.two.list";
    scopedPhones.collection = std::vector<ContentDataEntry>{second};
    const auto package = packageWith({phones, scopedPhones});
    const auto unscoped = PackageContentProvider::make(package);
    using Items = std::vector<PackageContentProvider::CollectionItem>;

    EXPECT_EQ(unscoped->textCollectionItems("phones.collection.list", *node),
        (Items{
            {"Unknown", "phones.collection.1"}, {"bare", "phones.collection.3"}, {"Unknown", "phones.collection.2"}}));
    EXPECT_EQ(unscoped->textCollectionItems("nothing", *node), Items{});
    EXPECT_EQ(unscoped->selfCheckoutPartNumbers(std::nullopt), std::vector<std::string>{});
    EXPECT_EQ(
        unscoped->selfCheckoutPartNumbers("phones.collection.list"), (std::vector<std::string>{"MPN-A", "MPN-B"}));
    const auto scoped = PackageContentProvider::make(package, std::string("item.two"));
    EXPECT_EQ(scoped->selfCheckoutPartNumbers("phones.collection.list"), std::vector<std::string>{"MPN-B"});
}
