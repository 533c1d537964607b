// The builder preview's content provider over the example package: the process-wide table of
// pushed entries, the text lookup, the collection merge and the scoped copies.
#include <gtest/gtest.h>

#include "app/shell/LocalContentPreviewContentProvider.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "content/contentdata/ContentData.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/node/ViewData.h"

using vitrane::app::LocalContentPreviewContentProvider;
using vitrane::core::ContentDataEntry;

namespace {

ContentDataEntry textEntry(std::string identifier, std::optional<std::string> value)
{
    return ContentDataEntry("public.plain-text", "Title", std::move(identifier), std::move(value), "builder", false);
}

class PreviewProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = shelltests::openDocument(shelltests::copyExamplePackage(folder.path()));
        ASSERT_TRUE(document);
        package = document->package();
        package->setCurrentLocale("en_CA");
        package->loadContentData();
        refreshes = platform::NotificationCenter::defaultCenter().observe(
            std::string(vitrane::core::Package::contentRefreshedNotification), {}, std::nullopt,
            [this](const platform::Notification&) { ++refreshCount; });
    }
    void TearDown() override
    {
        LocalContentPreviewContentProvider::clearTemporaryPreviewItems();
        testsupport::drainMainLoop();
    }
    static void push(const ContentDataEntry& entry)
    {
        platform::NotificationCenter::defaultCenter().post(
            std::string(LocalContentPreviewContentProvider::addTemporaryPreviewItemNotification),
            platform::AnyObject::value(entry));
        testsupport::drainMainLoop();
    }
    std::string text(const vitrane::core::PackageContentProvider& provider, const std::string& identifier) const
    {
        return provider.text(identifier, *std::make_shared<vitrane::ui::ViewData>(), {});
    }

    testsupport::TempFolder folder{"preview-provider"};
    std::shared_ptr<vitrane::app::Document> document;
    std::shared_ptr<vitrane::core::Package> package;
    platform::AnyCancellable refreshes;
    int refreshCount = 0;
};

} // namespace

TEST_F(PreviewProvider, OnePushedValueIsStoredOnceAndAnnouncedOnceWhateverTheNumberOfProviders)
{
    const auto first = LocalContentPreviewContentProvider::make(package);
    const auto second = LocalContentPreviewContentProvider::make(package);
    push(textEntry("home.title", "Morning Light"));
    EXPECT_EQ(refreshCount, 1);
    EXPECT_EQ(LocalContentPreviewContentProvider::temporaryPreviewItems().at("home.title").value, "Morning Light");
    EXPECT_EQ(text(*first, "home.title"), "Morning Light");
    EXPECT_EQ(text(*second, "home.title"), "Morning Light");

    // The same value again, and an absent value for a key nobody holds: nothing.
    push(textEntry("home.title", "Morning Light"));
    push(textEntry("nobody.knows", std::nullopt));
    EXPECT_EQ(refreshCount, 1);
    EXPECT_FALSE(LocalContentPreviewContentProvider::temporaryPreviewItems().contains("nobody.knows"));

    // Anything but an entry is ignored; released providers hear nothing.
    platform::NotificationCenter::defaultCenter().post(
        std::string(LocalContentPreviewContentProvider::addTemporaryPreviewItemNotification),
        platform::AnyObject::value(std::string("home.title")));
    testsupport::drainMainLoop();
    EXPECT_EQ(refreshCount, 1);
}

TEST_F(PreviewProvider, TextSearchesTheTableUnderTheRebasedKeyAndThePackageUnderTheKeyAsGiven)
{
    const auto plain = LocalContentPreviewContentProvider::make(package);
    EXPECT_EQ(text(*plain, "home.title"), "Evening Light");

    const auto scoped = LocalContentPreviewContentProvider::make(package, "cards.places.ocean");
    const auto packageScoped = vitrane::core::PackageContentProvider::make(package, "cards.places.ocean");
    const auto rebased = vitrane::core::rebasedIdentifier("cards.places.forest.title", "cards.places.ocean");
    ASSERT_EQ(rebased, "cards.places.ocean.title");
    push(textEntry(rebased, "Open Sea"));
    EXPECT_EQ(text(*scoped, "cards.places.forest.title"), "Open Sea");
    // Not in the table: the package's answer for the identifier as given.
    EXPECT_EQ(text(*scoped, "cards.places.forest.text"), text(*packageScoped, "cards.places.forest.text"));
    EXPECT_FALSE(text(*scoped, "cards.places.forest.text").empty());
    // Unscoped, the identifier is its own key: the package's forest title.
    EXPECT_EQ(text(*plain, "cards.places.forest.title"),
        text(*vitrane::core::PackageContentProvider::make(package), "cards.places.forest.title"));
    EXPECT_NE(text(*plain, "cards.places.forest.title"), "Open Sea");
}

TEST_F(PreviewProvider, CollectionsWithAPushedEntryAreMergedItemsWithoutEntryListsDropped)
{
    ContentDataEntry list("public.collection", "Places", "places.list", "All", "package", true);
    ContentDataEntry withEntries("public.collection", "Ocean", "places.ocean", "Ocean", "package", false);
    withEntries.collectionItemEntries
        = std::vector<ContentDataEntry>{textEntry("places.ocean.title", "Sea"), textEntry("places.ocean.text", "Blue")};
    ContentDataEntry emptyEntries("public.collection", "Forest", "places.forest", "Forest", "package", false);
    emptyEntries.collectionItemEntries = std::vector<ContentDataEntry>{};
    ContentDataEntry noEntries("public.collection", "Hills", "places.hills", "Hills", "package", false);
    list.collection = std::vector<ContentDataEntry>{withEntries, emptyEntries, noEntries};
    package->currentContentData()->entriesByID.insert_or_assign("places.list", list);

    const auto provider = LocalContentPreviewContentProvider::make(package);
    // Without a pushed entry under the collection's identifier the package's entry comes back.
    EXPECT_EQ(provider->contentEntry("places.list"), list);

    push(textEntry("places.list", "Preview"));
    push(textEntry("places.ocean.title", "Open Sea"));
    const auto merged = provider->contentEntry("places.list");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->source, "local.preview");
    EXPECT_EQ(merged->value, "All");
    EXPECT_FALSE(merged->dynamic);
    ASSERT_TRUE(merged->collection);
    ASSERT_EQ(merged->collection->size(), 2u);
    const auto& ocean = (*merged->collection)[0];
    EXPECT_EQ(ocean.identifier, "places.ocean");
    ASSERT_TRUE(ocean.collectionItemEntries);
    ASSERT_EQ(ocean.collectionItemEntries->size(), 1u);
    EXPECT_EQ((*ocean.collectionItemEntries)[0].identifier, "places.ocean.title");
    EXPECT_EQ((*ocean.collectionItemEntries)[0].value, "Open Sea");
    EXPECT_EQ((*ocean.collectionItemEntries)[0].source, "local.preview");
    const auto& forest = (*merged->collection)[1];
    EXPECT_EQ(forest.identifier, "places.forest");
    EXPECT_FALSE(forest.collectionItemEntries.has_value());
}

TEST_F(PreviewProvider, ScopedCopiesAreOfTheSameKindAndActionsAreAnnounced)
{
    const auto provider = LocalContentPreviewContentProvider::make(package, "cards.places");
    vitrane::ui::ContentProviderConfiguration configuration;
    configuration.productIdentifier = "P1";
    const auto scoped = provider->configuredProvider(provider, configuration);
    const auto* preview = dynamic_cast<const LocalContentPreviewContentProvider*>(scoped.get());
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(scoped, provider);
    EXPECT_EQ(scoped->bindingIdentifier(), "cards.places");
    EXPECT_EQ(scoped->productIdentifier(), "P1");

    std::vector<std::string> performed;
    const auto observer = platform::NotificationCenter::defaultCenter().observe(
        std::string(LocalContentPreviewContentProvider::performContentActionNotification), {}, std::nullopt,
        [&](const platform::Notification& notification) {
            if (const auto* action = notification.object.get<vitrane::ui::ContentAction>())
                performed.push_back(action->propertyName);
        });
    vitrane::ui::ContentAction action;
    action.type = vitrane::ui::ContentAction::ActionType::clearEnvironmentValue;
    action.propertyName = "selection";
    provider->performContentAction(action);
    EXPECT_EQ(performed, std::vector<std::string>{"selection"});
}
