#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/MainLoop.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/BindingConfiguration.h"
#include "viewengine/properties/TextGeneratorConfiguration.h"
#include "viewengine/text/TextGeneratorPublisher.h"
#include "viewengine/textviews/TextGeneratorViewManager.h"
#include "viewengine/textviews/tests/TextViewTesting.h"

using namespace vitrane::ui;
using textviews::ChangingProvider;
using textviews::Page;

namespace {

using Value = std::variant<std::string, std::vector<std::string>>;
using Values = std::map<std::string, Value>;
using Strings = std::vector<std::string>;

// Everything the manager hears from the shared publisher under one generator.
struct Heard {
    explicit Heard(const foundation::UUID& generator)
        : subscription(TextGeneratorPublisher::shared()
                           ->subscribe(generator, "follower")
                           .sink([this](const std::optional<std::string>& value) { values.push_back(value); }))
    {
    }
    std::vector<std::optional<std::string>> values;
    platform::AnyCancellable subscription;
};

// A generator node whose text is bound to "input", on a page with a real store.
struct Generator {
    Generator()
    {
        node->setContent("input");
        node->setName("g");
    }

    // Generates from the text with the configuration, as a newly made view would.
    void run(const std::string& input, const TextGeneratorConfiguration& configuration)
    {
        provider->texts["input"] = input;
        node->setTextGeneratorConfiguration(configuration);
        TextGeneratorViewManager(node, provider).generate(*settings);
    }

    Values values(const std::string& prefix = "") const
    {
        Values found;
        for (const auto& descriptor : settings->publishedValuesManager().publishedValues(prefix)) {
            if (const auto* text = descriptor.value.stringValue())
                found[descriptor.identifier] = *text;
            else if (const auto* list = descriptor.value.stringArrayValue())
                found[descriptor.identifier] = *list;
        }
        return found;
    }

    std::shared_ptr<ViewData> node = std::make_shared<ViewData>(ViewType::textGenerator);
    std::shared_ptr<ChangingProvider> provider = std::make_shared<ChangingProvider>();
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
};

// A configuration publishing under "NAME" (or the given name).
TextGeneratorConfiguration named(TextGeneratorConfiguration configuration, const std::string& name = "NAME")
{
    configuration.publishedPropertyName = name;
    return configuration;
}

TextGeneratorConfiguration split(const std::string& separator)
{
    auto configuration = named({});
    configuration.operation = TextGeneratorOperation::split;
    configuration.separator = separator;
    return configuration;
}

TextGeneratorConfiguration allMatches(const std::string& pattern)
{
    auto configuration = named({});
    configuration.operation = TextGeneratorOperation::regexMatch;
    configuration.regex = pattern;
    return configuration;
}

TextGeneratorConfiguration splitByPattern(const std::string& pattern)
{
    auto configuration = allMatches(pattern);
    configuration.operation = TextGeneratorOperation::split;
    configuration.splitType = TextGeneratorSplitType::regex;
    return configuration;
}

TextGeneratorConfiguration groups(const std::string& pattern, Strings published = {}, bool unmatched = false)
{
    auto configuration = allMatches(pattern);
    configuration.regexMatchType = TextGeneratorRegexMatchType::namedGroups;
    configuration.includeUnmatchedComponents = unmatched;
    configuration.publishedGroups = std::move(published);
    return configuration;
}

// Serves its texts to the children of containers too, which would otherwise get scoped copies
// without them.
class PageProvider : public ChangingProvider {
public:
    std::shared_ptr<ContentProvider> contentProvider(
        const ContentProviderConfiguration&, std::shared_ptr<ContentProvider> from) const override
    {
        return from;
    }
};

// One generation and the page values it leaves.
struct Generation {
    const char* name;
    std::string input;
    TextGeneratorConfiguration configuration;
    Values expected;
};

const std::string firstAndLast = "(?<first>\\w+) (?<last>\\w+)";

} // namespace

TEST(TextGenerator, CutsTheTextAndPublishesThePieces)
{
    const Generation cases[] = {
        {"split at a character", "a,,b", split(","), {{"NAME.collection", Strings{"a", "", "b"}}}},
        {"split at the edges", ",a,", split(","), {{"NAME.collection", Strings{"", "a", ""}}}},
        {"split by a pattern", "a,,b", splitByPattern(","), {{"NAME.collection", Strings{"a", "b"}}}},
        {"split by an empty pattern", "a,,b", splitByPattern(""), {}},
        {"all matches", "x1y22", allMatches("[0-9]+"), {{"NAME.collection", Strings{"1", "22"}}}},
        {"no match", "xy", allMatches("[0-9]+"), {}},
        {"listed groups", "First Last", groups(firstAndLast, {"last"}), {{"NAME.last", "Last"}}},
        {"every group", "First Last", groups(firstAndLast), {{"NAME.first", "First"}, {"NAME.last", "Last"}}},
        {"unmatched pieces", "First Last", groups("(?<first>\\w+)", {}, true),
            {{"NAME.first", "First"}, {"NAME.unmatched1", " Last"}}},
        {"a group that captured nothing", "First", groups("(?<first>\\w+)( (?<last>\\w+))?"),
            {{"NAME.first", "First"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Generator generator;
        generator.run(test.input, test.configuration);
        EXPECT_EQ(generator.values(), test.expected);
        for (const auto& [identifier, value] : test.expected) {
            const auto& publisher = *TextGeneratorPublisher::shared();
            if (const auto* list = std::get_if<Strings>(&value))
                EXPECT_EQ(publisher.publishedArrays().at(identifier), *list);
            else
                EXPECT_EQ(publisher.publishedStrings().at(identifier), std::get<std::string>(value));
        }
    }
}

TEST(TextGenerator, EachRunReplacesTheValuesOfItsName)
{
    Generator generator;
    const auto hostile = std::string(40, 'a') + "!";
    const Generation steps[] = {
        {"groups", "First Last", groups(firstAndLast), {{"NAME.first", "First"}, {"NAME.last", "Last"}}},
        {"groups to split removes the groups", "a,b,c", split(","), {{"NAME.collection", Strings{"a", "b", "c"}}}},
        {"fewer pieces", "a,b", split(","), {{"NAME.collection", Strings{"a", "b"}}}},
        {"an empty text keeps the values", "", allMatches("x"), {{"NAME.collection", Strings{"a", "b"}}}},
        {"operation none clears nothing", "z", named({}), {{"NAME.collection", Strings{"a", "b"}}}},
        {"an invalid pattern clears", "a,b", allMatches("("), {}},
        {"again", "a,b", split(","), {{"NAME.collection", Strings{"a", "b"}}}},
        {"a pattern that runs out of time clears", hostile, allMatches("(a+)+$"), {}},
        {"again", "a,b", split(","), {{"NAME.collection", Strings{"a", "b"}}}},
        {"a split yielding nothing clears", "a,b", splitByPattern("[a-z,]"), {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        generator.run(step.input, step.configuration);
        EXPECT_EQ(generator.values(), step.expected);
    }
    EXPECT_FALSE(TextGeneratorPublisher::shared()->publishedArrays().contains("NAME.collection"));
}

TEST(TextGenerator, ClearingReachesEveryValueUnderTheNamesPrefix)
{
    Generator first;
    Generator second;
    second.settings = first.settings;
    second.run("p;q", named(split(";"), "NAME.more"));
    first.run("x", split(","));
    EXPECT_EQ(first.values(), (Values{{"NAME.collection", Strings{"x"}}}));

    // Two generators with one name overwrite each other.
    second.run("y", split(","));
    EXPECT_EQ(first.values(), (Values{{"NAME.collection", Strings{"y"}}}));
}

TEST(TextGenerator, PublishesUnderTheNodesKeyAndTellsItsFollowers)
{
    Generator generator;
    Heard heard(generator.node->identifier());
    auto configuration = split(",");
    configuration.publishedPropertyName.clear();
    configuration.refreshViewsOnValueChange = false;
    generator.run("a,b", configuration);

    const std::string identifier = generator.node->statePropertyKey() + ".collection";
    EXPECT_EQ(identifier, "textGenerator.input.g." + generator.node->identifier().uuidString() + ".collection");
    const auto* descriptor = generator.settings->publishedValuesManager().publishedValue(identifier);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(*descriptor,
        (PublishedValueDescriptor{PublishDestination::environment, identifier, identifier,
            ArrayPublishedValue{{"a", "b"}}, generator.node->identifier().uuidString()}));
    EXPECT_EQ(heard.values, std::vector<std::optional<std::string>>{identifier});
    // The flag travels with the environment value only.
    ASSERT_EQ(generator.provider->log().contentActions.size(), 1U);
    const auto& action = generator.provider->log().contentActions.front();
    EXPECT_EQ(action.propertyName, identifier);
    EXPECT_EQ(action.collectionBindings, (Strings{"a", "b"}));
    EXPECT_FALSE(action.shouldNotifySubscribers);

    // Clearing tells the followers once per store.
    heard.values.clear();
    generator.run("c", configuration);
    EXPECT_EQ(heard.values, (std::vector<std::optional<std::string>>{identifier, identifier, identifier}));
    EXPECT_TRUE(generator.provider->log().contentActions.at(1).collectionBindings.empty());
}

TEST(TextGenerator, ReadsItsConfigurationAndTextThroughVariations)
{
    Generator generator;
    generator.node->setTokens({{"${who}", "who"}});
    generator.provider->texts["who"] = "x,y";
    nodemodifiers::addVariation(
        *generator.node, [](ViewData& variation) { variation.setTextGeneratorConfiguration(split(",")); });
    generator.run("${who}", {});
    EXPECT_EQ(generator.values(), (Values{{"NAME.collection", Strings{"x", "y"}}}));
}

TEST(TextGenerator, TheViewGeneratesOnEveryChangeOfItsNodeAndTakesNoRoom)
{
    auto generatorNode = std::make_shared<ViewData>(ViewType::textGenerator);
    generatorNode->setContent("input");
    generatorNode->setTextGeneratorConfiguration(split(","));
    // Shown children would take room.
    generatorNode->views().front()->setViews({std::make_shared<ViewData>(ViewType::color)});
    generatorNode->views().front()->setHeight(80);
    auto provider = std::make_shared<ChangingProvider>();
    provider->texts["input"] = "a,b";
    Page page(generatorNode, provider, {400, 200}, {},
        [](const platform::ui::View& view) { return platform::ui::VStack({view.id("generator")}); });
    const auto values = [&] {
        const auto* found = page.settings->publishedValuesManager().publishedValue("NAME.collection");
        return found && found->value.stringArrayValue() ? *found->value.stringArrayValue() : Strings{};
    };
    EXPECT_EQ(values(), (Strings{"a", "b"}));
    const auto frame = page.frame("generator");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size.height, 0);

    provider->texts["input"] = "c,d,e";
    generatorNode->setTextGeneratorConfiguration(split(",")); // unchanged: no announcement
    generatorNode->sendObjectWillChange();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return values() == Strings{"c", "d", "e"}; }));

    auto configuration = split(";");
    generatorNode->setTextGeneratorConfiguration(configuration);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return values() == Strings{"c,d,e"}; }));
}

TEST(TextGenerator, FollowersReEvaluateWhenItPublishes)
{
    // A follower showing a value at first, and one that starts empty (drawn as a placeholder).
    for (const std::string initial : {"Last", ""}) {
        SCOPED_TRACE(initial);
        auto generatorNode = std::make_shared<ViewData>(ViewType::textGenerator);
        generatorNode->setContent("input");
        generatorNode->setTextGeneratorConfiguration(groups(firstAndLast, {"last"}));
        auto follower = std::make_shared<ViewData>(ViewType::text);
        follower->setContent("NAME.last");
        BindingConfiguration binding;
        binding.textGeneratorIdentifier = generatorNode->identifier();
        follower->setBindingConfiguration(binding);
        auto root = std::make_shared<ViewData>(ViewType::vstack);
        root->setViews({generatorNode, follower});

        // The provider stands in for the environment that would serve the published value.
        auto provider = std::make_shared<PageProvider>();
        provider->texts["input"] = "First Last";
        provider->texts["NAME.last"] = initial;
        Page page(root, provider);
        page.settle();
        provider->texts["NAME.last"] = "Shown";
        provider->texts["input"] = "Other Name";
        generatorNode->sendObjectWillChange();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
            page.settle();
            return page.accessibility().find("Shown") != std::string::npos;
        })) << page.accessibility();
    }
}
