#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/provider/ContentProviderConfiguration.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"
#include "viewengine/provider/SystemImage.h"

using namespace vitrane::ui;
using testsupport::FixedContent;
using testsupport::FixedContentProvider;

namespace {

const ViewData& node()
{
    return ViewData::defaultNode();
}

std::shared_ptr<FixedContentProvider> sampleProvider(ContentProviderConfiguration configuration = {})
{
    FixedContent content;
    content.texts = {{"page.title", "Welcome"}, {"locale.fr", "fr_FR"}};
    content.images = {{"page.hero", ContentImage::file("/tmp/hero.png")}};
    content.imageSizes = {{"page.hero", {640, 480}}};
    content.imageClasses = {{"page.hero", "hero"}};
    content.videos = {{"page.video", "/tmp/intro.mp4"}};
    content.collections = {{"offers.collection.items", {"a", "b", "c"}}};
    content.localizedTexts
        = {{"en_US", {{"page.title", "Welcome"}}}, {"de_DE", {}}, {"fr_FR", {{"page.title", "Bienvenue"}}}};
    content.currentLocale = "en_US";
    content.defaultLocale = "en_US";
    content.productIdentifier = "phone";
    return FixedContentProvider::make(std::move(content), std::move(configuration));
}

} // namespace

TEST(ContentProviderTests, NothingBoundIsAnEmptyAnswerNeverAFailure)
{
    const auto provider = sampleProvider();
    const ContentProvider& contract = *provider;
    for (const char* identifier : {"", "page.unbound"}) {
        EXPECT_EQ(contract.text(identifier, node(), {}), "") << identifier;
        const auto image = contract.image(identifier, node(), {});
        EXPECT_TRUE(image.isPlaceholder()) << identifier;
        EXPECT_EQ(image.name, "placeholder_image");
        EXPECT_EQ(contract.imageSize(identifier, node(), {}), platform::ui::Size{}) << identifier;
        EXPECT_EQ(contract.imageClass(identifier, node()), std::nullopt) << identifier;
        EXPECT_EQ(contract.video(identifier, node(), {}), std::nullopt) << identifier;
        EXPECT_FALSE(contract.hasContent(identifier, node())) << identifier;
        EXPECT_TRUE(contract.collectionItemIdentifiers(identifier, node()).empty()) << identifier;
    }
    EXPECT_EQ(contract.accessibilityText(node(), false, {}), "");
    EXPECT_EQ(contract.collectionItemIdentifier(), "");

    EXPECT_EQ(contract.text("page.title", node(), {}), "Welcome");
    EXPECT_EQ(contract.image("page.hero", node(), {}), ContentImage::file("/tmp/hero.png"));
    EXPECT_EQ(contract.imageSize("page.hero", node(), {}), (platform::ui::Size{640, 480}));
    EXPECT_EQ(contract.imageClass("page.hero", node()), "hero");
    EXPECT_EQ(contract.video("page.video", node(), {}), std::filesystem::path("/tmp/intro.mp4"));
    EXPECT_TRUE(contract.hasContent("offers.collection.items", node()));
    EXPECT_EQ(contract.collectionItemIdentifiers("offers.collection.items", node()),
        (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ContentProviderTests, CollectionBindingsContainTheWordBetweenDots)
{
    const auto provider = sampleProvider();
    for (const auto& [identifier, collection] : std::vector<std::pair<std::string, bool>>{
             {"offers.collection.items", true}, {".collection.", true}, {"offers.collection", false},
             {"collection.items", false}, {"offers.Collection.items", false}, {"offers_collection.items", false}})
        EXPECT_EQ(provider->isCollectionBinding(identifier), collection) << identifier;
}

TEST(ContentProviderTests, ScopedCopiesMergeTheirConfigurationAndShareTheContent)
{
    const auto provider = sampleProvider({"a", std::vector<std::string>{"a", "b"}, std::nullopt});
    const auto unchanged = provider->contentProvider({}, provider);
    EXPECT_EQ(unchanged->contentConfiguration(), provider->contentConfiguration());

    const auto scoped = provider->contentProvider({"b", std::nullopt, "tablet"}, provider);
    EXPECT_EQ(scoped->collectionItemIdentifier(), "b");
    EXPECT_EQ(scoped->contentConfiguration().allItemsIdentifiers, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(scoped->productIdentifier(node()), "tablet");
    EXPECT_EQ(provider->productIdentifier(node()), "phone");
    EXPECT_EQ(scoped->text("page.title", node(), {}), "Welcome");

    scoped->changeLocale(LocaleChangeStyle::set, "locale.fr");
    EXPECT_EQ(provider->currentLocale(), "fr_FR");
    scoped->changeLocale(LocaleChangeStyle::set, "locale.unbound");
    EXPECT_EQ(provider->currentLocale(), "fr_FR");
    provider->changeLocale(LocaleChangeStyle::toggle, "");
    EXPECT_EQ(provider->currentLocale(), "en_US");
    EXPECT_EQ(provider->log().localeChanges.size(), 3u);
}

TEST(ContentProviderTests, LocalizedValuesSkipLocalesWithoutTheBinding)
{
    const auto provider = sampleProvider();
    provider->publishLocalizedValues("", "titles", node());
    EXPECT_TRUE(provider->log().publishedValues.empty());
    provider->publishLocalizedValues("page.title", "titles", node());
    ASSERT_EQ(provider->log().publishedValues.size(), 1u);
    const auto& [key, records] = provider->log().publishedValues.front();
    EXPECT_EQ(key, "titles");
    EXPECT_EQ(records,
        (std::vector<std::map<std::string, std::string>>{
            {{"locale", "en_US"}, {"value", "Welcome"}}, {{"locale", "fr_FR"}, {"value", "Bienvenue"}}}));
}

TEST(ContentProviderConfigurationTests, MergeTakesPresentFieldsAndPositionsFollowTheList)
{
    using Items = std::vector<std::string>;
    struct Case {
        ContentProviderConfiguration receiver;
        ContentProviderConfiguration other;
        ContentProviderConfiguration merged;
    };
    const Case cases[] = {
        {{"a", Items{"a", "b"}, std::nullopt}, {}, {"a", Items{"a", "b"}, std::nullopt}},
        {{}, {"a", Items{"a"}, "p"}, {"a", Items{"a"}, "p"}},
        {{"a", Items{"a", "b"}, std::nullopt}, {std::nullopt, std::nullopt, "p"}, {"a", Items{"a", "b"}, "p"}},
        {{"a", Items{"a", "b"}, "p"}, {"b", std::nullopt, std::nullopt}, {"b", Items{"a", "b"}, "p"}},
        {{"a", Items{"a", "b"}, "p"}, {"", Items{}, std::nullopt}, {"", Items{}, "p"}}, // presence decides
    };
    for (const auto& c : cases) {
        auto merged = c.receiver;
        merged.merge(c.other);
        EXPECT_EQ(merged, c.merged);
    }

    EXPECT_EQ((ContentProviderConfiguration{"b", Items{"a", "b", "b"}, std::nullopt}).currentItemIndex(), 1u);
    EXPECT_EQ((ContentProviderConfiguration{"z", Items{"a"}, std::nullopt}).currentItemIndex(), std::nullopt);
    EXPECT_EQ((ContentProviderConfiguration{std::nullopt, Items{"a"}, std::nullopt}).currentItemIndex(), std::nullopt);
    EXPECT_EQ((ContentProviderConfiguration{std::nullopt, Items{}, std::nullopt}).itemCount(), 0u);
    EXPECT_EQ(ContentProviderConfiguration{}.itemCount(), std::nullopt);
}

TEST(ContentProviderUpdateInfoTests, PostedUpdatesConcernTheNodesUnderTheirPrefix)
{
    std::vector<platform::Notification> posted;
    auto observation = platform::NotificationCenter::defaultCenter().observe(customContentUpdatedNotification, {},
        std::nullopt, [&](const platform::Notification& n) { posted.push_back(n); });
    postContentUpdate({"shop", "offers."});
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_NE(contentUpdateInfo(posted[0]), nullptr);
    EXPECT_EQ(*contentUpdateInfo(posted[0]), (ContentProviderUpdateInfo{"shop", "offers."}));
    EXPECT_TRUE(posted[0].userInfo.empty());

    FixedContent content;
    content.shouldUpdate = [](const ViewData&, std::string_view prefix) { return prefix == "offers."; };
    const auto provider = FixedContentProvider::make(std::move(content));
    auto notification = [](platform::AnyObject object) {
        return platform::Notification{customContentUpdatedNotification, std::move(object), {}};
    };
    using Info = ContentProviderUpdateInfo;
    struct Case {
        const char* name;
        platform::Notification notification;
        bool concerns;
    };
    const Case cases[] = {
        {"no object", notification({}), false},
        {"a text object", notification(platform::AnyObject::value(std::string("shop"))), false},
        {"another provider", notification(platform::AnyObject::value(Info{"other", std::nullopt})), false},
        {"no prefix: every key", notification(platform::AnyObject::value(Info{"shop", std::nullopt})), true},
        {"a prefix of the node", posted[0], true},
        {"a prefix of other keys", notification(platform::AnyObject::value(Info{"shop", "prices."})), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updateConcernsNode(c.notification, "shop", node(), *provider), c.concerns) << c.name;
}

TEST(SystemImageTests, AGivenNameWinsThenContentThenName)
{
    auto symbolNode = [](std::string content, std::string name, std::optional<std::string> variedContent = {}) {
        auto data = std::make_shared<ViewData>(ViewType::systemImage);
        data->setContent(std::move(content));
        data->setName(std::move(name));
        if (variedContent) {
            auto varied = std::make_shared<ViewData>();
            varied->setContent(*variedContent);
            data->setVariations({Variation<std::shared_ptr<ViewData>>("", Condition::any(), std::move(varied))});
        }
        return data;
    };
    struct Case {
        const char* name;
        std::optional<std::string> given;
        std::shared_ptr<ViewData> data;
        std::string symbol;
    };
    const Case cases[] = {
        {"a given name ignores the node", "globe", symbolNode("star", "moon"), "globe"},
        {"a given empty name too", "", symbolNode("star", "moon"), ""},
        {"the node's content", std::nullopt, symbolNode("star", "moon"), "star"},
        {"its name when the content is empty", std::nullopt, symbolNode("", "moon"), "moon"},
        {"an empty name", std::nullopt, symbolNode("", ""), ""},
        {"the content of a holding variation", std::nullopt, symbolNode("star", "moon", "sun"), "sun"},
    };
    const auto provider = sampleProvider();
    for (const auto& c : cases)
        EXPECT_EQ(systemImage(c.given, *c.data, *provider).payload().source.name, c.symbol) << c.name;
}

TEST(ContentProviderTests, LocaleChangeStylesAreCapitalised)
{
    EXPECT_EQ(foundation::fromRawValue<LocaleChangeStyle>("Set"), LocaleChangeStyle::set);
    EXPECT_EQ(foundation::fromRawValue<LocaleChangeStyle>("toggle"), std::nullopt);
    EXPECT_EQ(displayName(LocaleChangeStyle::toggle), "Toggle");
}
