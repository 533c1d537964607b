#include <gtest/gtest.h>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProvider.h"

using namespace vitrane::core;
using vitrane::ui::ContentAction;
using vitrane::ui::ViewData;

namespace {

ContentDataEntry actionEntry(const std::string& identifier, std::optional<std::string> value)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", false);
}

std::shared_ptr<ContentData> contentOf(std::vector<ContentDataEntry> entries)
{
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries = std::move(entries);
    auto content = std::make_shared<ContentData>();
    content->loadData({root});
    return content;
}

// A store with the locales a, b and c (default c), each with its own content.
std::shared_ptr<Package> localePackage()
{
    auto package = Package::make();
    Store store = Store::defaultStore();
    store.supportedLocales = {"a", "b", "c"};
    store.defaultLocale = "c";
    package->setStore(store);
    package->contentDataForAllLocales()["a"]
        = contentOf({actionEntry("title", "A title"), actionEntry("to.b", "b"), actionEntry("no.value", std::nullopt)});
    package->contentDataForAllLocales()["b"] = contentOf({actionEntry("title", "")});
    package->contentDataForAllLocales()["c"]
        = contentOf({actionEntry("title", "C title"), actionEntry("to.b", "b"), actionEntry("no.value", std::nullopt)});
    return package;
}

// Every notification of the names posted while it lives.
class PostedNotifications {
public:
    explicit PostedNotifications(std::vector<std::string> names)
    {
        for (auto& name : names) {
            cancellables_.push_back(platform::NotificationCenter::defaultCenter().observe(
                std::move(name), {}, std::nullopt, [this](const platform::Notification& n) { posted.push_back(n); }));
        }
    }
    std::vector<platform::Notification> posted;

private:
    std::vector<platform::AnyCancellable> cancellables_;
};

class PackageContentActionsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EnvironmentContentProvider::provider(nullptr)->clearEntry("chosen", false);
        EnvironmentContentProvider::provider(nullptr)->clearEntry("titles", false);
        testsupport::drainMainLoop();
    }

    std::shared_ptr<Package> package = localePackage();
    std::shared_ptr<ViewData> node = std::make_shared<ViewData>();
};

// Sees every content action and answers its own hero product and locale.
class OverridingProvider final : public PackageContentProvider {
public:
    using PackageContentProvider::PackageContentProvider;
    void performContentAction(const ContentAction& action) const override { seen.push_back(action.propertyName); }
    std::string heroProductCode() const override { return "overridden"; }
    std::string currentLocale() const override { return "overridden"; }
    mutable std::vector<std::string> seen;
};

} // namespace

TEST_F(PackageContentActionsTest, ContentActionsSetOnlyDirectValuesAndClear)
{
    const auto face = PackageContentProvider::make(package)->contentProvider();
    ContentAction action;
    action.propertyName = "chosen";
    action.propertyBinding = "the value";
    action.collectionBindings = {"one", "two"};
    face->performContentAction(action);
    const auto environment = EnvironmentContentProvider::provider(package);
    const auto stored = environment->customEntry("chosen");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->identifier, "the value");
    EXPECT_TRUE(stored->replaceForCurrentDevice);
    EXPECT_EQ(stored->collectionEntries, (CollectionValue{{{"value", "one"}}, {{"value", "two"}}}));

    action.type = ContentAction::ActionType::setDefaultEnvironmentValue;
    action.propertyBinding = "changed";
    face->performContentAction(action);
    EXPECT_EQ(environment->customEntry("chosen")->identifier, "the value");

    action.type = ContentAction::ActionType::clearEnvironmentValue;
    face->performContentAction(action);
    EXPECT_FALSE(environment->customEntry("chosen"));
}

TEST_F(PackageContentActionsTest, WindowActionsNeedAnIdentifierAndAKind)
{
    PostedNotifications windows({"presentWindow", "dismissWindow"});
    const auto face = PackageContentProvider::make(package)->contentProvider();
    using Kind = vitrane::ui::WindowActionInfo::WindowActionKind;
    vitrane::ui::Action action;
    action.windowActionInfo.action = Kind::present;
    face->performWindowAction(action);
    action.windowActionInfo.action = std::nullopt;
    action.windowActionInfo.windowDataID = foundation::UUID::random();
    face->performWindowAction(action);
    EXPECT_TRUE(windows.posted.empty());

    action.windowActionInfo.action = Kind::dismiss;
    face->performWindowAction(action);
    ASSERT_EQ(windows.posted.size(), 1U);
    EXPECT_EQ(windows.posted[0].name, "dismissWindow");
    ASSERT_TRUE(windows.posted[0].object.get<foundation::UUID>());
    EXPECT_EQ(*windows.posted[0].object.get<foundation::UUID>(), *action.windowActionInfo.windowDataID);
}

TEST_F(PackageContentActionsTest, LocaleChangesToggleOrFollowABindingAndAlwaysRefresh)
{
    PostedNotifications refresh({"LocaleOverlayModel.refreshForLocale"});
    const auto face = PackageContentProvider::make(package)->contentProvider();
    ASSERT_EQ(package->currentLocale(), "c");

    face->changeLocale(vitrane::ui::LocaleChangeStyle::toggle, "");
    EXPECT_EQ(package->currentLocale(), "a");
    face->changeLocale(vitrane::ui::LocaleChangeStyle::set, "no.value");
    EXPECT_EQ(package->currentLocale(), "a");
    face->changeLocale(vitrane::ui::LocaleChangeStyle::set, "to.b");
    EXPECT_EQ(package->currentLocale(), "b");
    ASSERT_EQ(refresh.posted.size(), 3U);
    EXPECT_FALSE(refresh.posted[0].object);

    package->url = std::filesystem::path("/packages/one.vitrane");
    face->changeLocale(vitrane::ui::LocaleChangeStyle::toggle, "");
    EXPECT_EQ(package->currentLocale(), "c");
    ASSERT_EQ(refresh.posted.size(), 4U);
    ASSERT_TRUE(refresh.posted[3].object.get<std::filesystem::path>());
    EXPECT_EQ(*refresh.posted[3].object.get<std::filesystem::path>(), *package->url);
}

TEST_F(PackageContentActionsTest, LocalizedValuesStartWithTheDefaultLocaleAndSkipEmptyOnes)
{
    const auto face = PackageContentProvider::make(package)->contentProvider();
    face->publishLocalizedValues("", "titles", *node);
    const auto environment = EnvironmentContentProvider::provider(package);
    const std::string base = "environmentVariable.publishedCollection.titles";
    EXPECT_FALSE(environment->contentEntry(base, std::nullopt, std::nullopt));

    face->publishLocalizedValues("title", "titles", *node);
    std::vector<std::string> fields;
    for (const auto* item : {".collectionItem1.locale", ".collectionItem1.value", ".collectionItem2.locale",
             ".collectionItem2.value", ".collectionItem3.locale"}) {
        const auto entry = environment->contentEntry(base + item, std::nullopt, std::nullopt);
        fields.push_back(entry && entry->value ? *entry->value : "<none>");
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"c", "C title", "a", "A title", "<none>"}));
}

TEST_F(PackageContentActionsTest, ViewsReachOverridesOnlyWhereTheyAreForwarded)
{
    package->setHeroProducts({});
    const auto provider
        = PackageContentProvider::make<OverridingProvider>(package, std::nullopt, std::nullopt, nullptr, std::nullopt);
    const auto face = provider->contentProvider();
    ContentAction action;
    action.propertyName = "chosen";
    face->performContentAction(action);
    EXPECT_EQ(provider->seen, std::vector<std::string>{"chosen"});
    EXPECT_FALSE(EnvironmentContentProvider::provider(package)->customEntry("chosen"));

    EXPECT_EQ(face->heroProductCode(), "");
    EXPECT_EQ(face->currentLocale(), "c");
    EXPECT_EQ(PackageContentProvider::from(face), provider);
    EXPECT_FALSE(face->hasContent("nothing", *node));
    EXPECT_FALSE(face->imageClass("nothing", *node));

    // Scoping goes through the provider's own derivation and hands out the copy's face.
    vitrane::ui::ContentProviderConfiguration configuration;
    configuration.itemIdentifier = "list.collectionItem2";
    const auto scoped = face->contentProvider(configuration, face);
    EXPECT_EQ(scoped->collectionItemIdentifier(), "list.collectionItem2");
    EXPECT_EQ(scoped->contentConfiguration(), configuration);
    EXPECT_NE(PackageContentProvider::from(scoped), provider);
}
