#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/conditions/ConditionEvaluators.h"
#include "viewengine/conditions/ConditionValues.h"
#include "viewengine/conditions/ContentConditionValue.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/engine/ExportStateManager.h"

using namespace vitrane::ui;
using testsupport::FixedContent;
using testsupport::FixedContentProvider;
using T = ConditionType;
using C = ConditionComparator;
using Kind = ConditionEvaluationError::Kind;

namespace {

// Counts how often conditions ask for the store's country.
class CountingProvider final : public FixedContentProvider {
public:
    using FixedContentProvider::FixedContentProvider;
    std::string storeCountryCode() const override
    {
        ++calls;
        return FixedContentProvider::storeCountryCode();
    }
    mutable int calls = 0;
};

FixedContent sampleContent()
{
    FixedContent content;
    content.storeCountryCode = "US";
    content.heroProductCode = "Tavrel.Tavrelbook.Pro14";
    content.productIdentifier = "TAVREL.TAVRELBOOK";
    content.currentLocale = "en_US";
    content.texts = {{"A", "hello"}, {"B", "hello"}, {"C", "A"}, {"&A", "amp"}, {"M", "<b>hello</b>"}};
    content.collections = {{"items", {"a", "b", "c"}}};
    return content;
}

} // namespace

TEST(ConditionEvaluation, GroupsStopAtTheDecidingMember)
{
    CountingProvider provider(sampleContent());
    const Condition region{T::geo, C::equalTo, "US"};

    EXPECT_FALSE(Condition::never().and_(region).evaluate(provider));
    EXPECT_TRUE(Condition::any().or_(region).evaluate(provider));
    EXPECT_EQ(provider.calls, 0);

    EXPECT_TRUE(Condition::any().and_(region).evaluate(provider));
    EXPECT_EQ(provider.calls, 1);

    // A failing evaluator is false; in an "or" the others decide.
    const Condition broken{T::geo, C::lessThan, "US"};
    EXPECT_TRUE(broken.or_(Condition::any()).evaluate(provider));
    EXPECT_FALSE(broken.and_(Condition::any()).evaluate(provider));
    EXPECT_EQ(provider.calls, 1);
}

TEST(ConditionEvaluation, Catalogue)
{
    const std::pair<T, const char*> names[] = {{T::geo, "Region"}, {T::device, "Device"}, {T::locale, "Locale"},
        {T::sizeCategory, "Size Category"}, {T::collectionItemIdentifier, "Collection Identifier"},
        {T::collectionCount, "Collection Count"}, {T::index, "Collection Index"}, {T::isFirstItem, "Is First Item"},
        {T::isLastItem, "Is Last Item"}, {T::content, "Content"}, {T::orientation, "Device Orientation"},
        {T::screenReaderRunning, "Is Voice Over Running"}, {T::screenReaderNotRunning, "Is Voice Over Not Running"},
        {T::isRunningOnDevice, "Is Running On Device"}, {T::isNotRunningOnDevice, "Is Not Running On Device"},
        {T::isExporting, "Is Exporting"}, {T::isNotExporting, "Is Not Exporting"}, {T::any, "True"},
        {T::never, "False"}};
    for (const auto& [type, name] : names)
        EXPECT_EQ(displayName(type), name);

    const auto sizes = supportedComparators(T::sizeCategory);
    EXPECT_EQ(std::vector<C>(sizes.begin(), sizes.end()),
        (std::vector<C>{
            C::equalTo, C::notEqualTo, C::lessThan, C::lessThanOrEqualTo, C::greaterThan, C::greaterThanOrEqualTo}));
    const auto devices = supportedComparators(T::device);
    EXPECT_EQ(std::vector<C>(devices.begin(), devices.end()),
        (std::vector<C>{C::isAnyOf, C::isNoneOf, C::equalTo, C::notEqualTo, C::isCurrentDevice}));

    // "any" and "never" ignore value and comparator when evaluating, not when validating.
    const auto provider = FixedContentProvider::make();
    EXPECT_TRUE((Condition{T::any, C::equalTo, "x"}.evaluate(*provider)));
    EXPECT_FALSE((Condition{T::never, C::equalTo, "x"}.evaluate(*provider)));
    EXPECT_FALSE(isValid(T::never, "x", C::equalTo));
    EXPECT_TRUE(isValid(T::never, "x", C::none));
    EXPECT_TRUE(isValid(T::orientation, "Portrait", C::equalTo));
}

TEST(ConditionEvaluation, ValidationComesFirstWithItsMessage)
{
    struct Case {
        T type;
        C comparator;
        const char* value;
        std::optional<Kind> kind;
        const char* message;
    };
    const Case cases[] = {
        {T::locale, C::none, "en", Kind::invalidComparatorToEvaluator, "Invalid comparator none passed to Condition."},
        {T::orientation, C::equalTo, "", Kind::emptyValueToEvaluator, "Empty value passed to Condition."},
        {T::index, C::isAnyOf, "1", Kind::invalidComparatorToEvaluator,
            "Invalid comparator isAnyOf passed to Condition."},
        {T::index, C::equalTo, "one", std::nullopt, ""}, // the form of the number is not validated
        {T::isFirstItem, C::equalTo, "", Kind::invalidComparatorToEvaluator,
            "Invalid comparator equalTo passed to Condition."},
        {T::isExporting, C::none, "anything", std::nullopt, ""},
        {T::collectionCount, C::isAnyOf, "", Kind::invalidComparatorToEvaluator,
            "Invalid comparator isAnyOf passed to Condition."},
        {T::collectionCount, C::equalTo, "", Kind::invalidArgumentsToEvaluator, "Value is empty"},
        {T::collectionCount, C::equalTo, "1|a|b", Kind::invalidArgumentsToEvaluator,
            "Invalid value 1|a|b passed to Condition with comparator equalTo. Expected value is count and "
            "identifier of a collection joined by `|`"},
        {T::collectionCount, C::lessThan, "|items", Kind::invalidArgumentsToEvaluator,
            "Invalid type  passed to count value. Expected type is a Integer"},
        {T::collectionCount, C::lessThan, "x|items", Kind::invalidArgumentsToEvaluator,
            "Invalid type x passed to count value. Expected type is a Integer"},
        {T::collectionCount, C::lessThan, "5|", Kind::invalidArgumentsToEvaluator, "Value is empty"},
        {T::content, C::lessThan, "A|B", Kind::invalidComparatorToEvaluator,
            "Invalid comparator lessThan passed to Condition."},
        {T::content, C::isNotAvailable, "", Kind::invalidArgumentsToEvaluator, "Value is empty"},
        {T::content, C::isAvailable, "A", std::nullopt, ""},
        {T::content, C::equalTo, "A", Kind::invalidArgumentsToEvaluator,
            "Invalid value A passed to Condition with comparator equalTo. Expected value is content value and "
            "content identifier joined by `|`"},
        {T::content, C::equalTo, "A|B|C", Kind::invalidArgumentsToEvaluator,
            "Invalid value A|B|C passed to Condition with comparator equalTo. Expected value is content value and "
            "content identifier joined by `|`"},
        {T::content, C::equalTo, "|B", Kind::invalidArgumentsToEvaluator, "Value is empty"},
        {T::content, C::notEqualTo, "&|B", std::nullopt, ""},
        {T::device, C::lessThan, "tavrel", Kind::invalidComparatorToEvaluator,
            "Invalid comparator lessThan passed to Condition."},
        {T::device, C::equalTo, "", Kind::invalidArgumentsToEvaluator, "Value is empty"},
        {T::device, C::isCurrentDevice, "", std::nullopt, ""},
    };
    // A provider that must not be read when validation fails.
    CountingProvider provider(sampleContent());
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(foundation::rawValue(c.type)) + " " + std::string(caseName(c.comparator)) + " " + c.value);
        const auto error = evaluator(c.type).validationError(c.value, c.comparator);
        ASSERT_EQ(error.has_value(), c.kind.has_value());
        if (!error)
            continue;
        EXPECT_EQ(error->kind, *c.kind);
        EXPECT_EQ(error->message, c.message);
        const auto outcome = evaluator(c.type).evaluate(c.value, c.comparator, provider);
        ASSERT_TRUE(outcome.isFailure());
        EXPECT_EQ(outcome.error(), *error);
    }
}

TEST(ConditionEvaluation, IntegerReader)
{
    const std::pair<const char*, std::optional<std::int64_t>> cases[]
        = {{"+5", 5}, {"-0", 0}, {"007", 7}, {"-9223372036854775808", INT64_MIN}, {"9223372036854775807", INT64_MAX},
            {" 5", {}}, {"5 ", {}}, {"+", {}}, {"-", {}}, {"", {}}, {"1_000", {}}, {"1,000", {}}, {"+-5", {}},
            {"++5", {}}, {"0x10", {}}, {"9223372036854775808", {}}, {"١", {}}};
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(conditionInteger(text), number);
    }
    EXPECT_EQ(splitConditionValue("a||b").size(), 3u);
    EXPECT_EQ(splitConditionValue("").size(), 1u);
    EXPECT_EQ(splitConditionValue("|").size(), 2u);
}

TEST(ConditionEvaluation, Texts)
{
    struct Case {
        T type;
        C comparator;
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {T::geo, C::isNoneOf, "DE||FR", "Region isNoneOf DE |  | FR"},
        {T::geo, C::equalTo, "DE|FR", "Region == DE|FR"},
        {T::device, C::isAnyOf, "tavrel|pellix", "Device isAnyOf tavrel | pellix"},
        {T::device, C::notEqualTo, "tavrel", "Device != tavrel"},
        {T::device, C::isCurrentDevice, "ignored", "Device isCurrentDevice"},
        {T::locale, C::equalTo, "en_US", "Locale == en_US"},
        {T::index, C::lessThanOrEqualTo, "2", "Collection Index <= 2"},
        {T::collectionCount, C::greaterThan, "3|items", "Collection Count > 3 for items"},
        {T::collectionCount, C::greaterThan, "3", "Collection Count >  for "},
        {T::content, C::isAvailable, "B", "Content isAvailable for B"},
        {T::content, C::equalTo, "&A|B", "Content == identifier(A) for B"},
        {T::content, C::notEqualTo, "text|B", "Content != value(text) for B"},
        {T::isFirstItem, C::equalTo, "x", "Is First Item"},
        {T::screenReaderRunning, C::none, "", "Is Voice Over Running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ((Condition{c.type, c.comparator, c.value}.expression()), c.text);
    }
    // Texts decide equality: unary conditions with different values are interchangeable.
    EXPECT_TRUE(
        conditionsEqual(Condition{T::isRunningOnDevice, C::none, "a"}, Condition{T::isRunningOnDevice, C::none, "b"}));
}

TEST(ConditionEvaluation, Decisions)
{
    using Configuration = ContentProviderConfiguration;
    const Configuration middle{"b", std::vector<std::string>{"a", "b", "c"}, std::nullopt};
    const Configuration last{"c", std::vector<std::string>{"a", "b", "c"}, std::nullopt};
    const Configuration twice{"b", std::vector<std::string>{"b", "x", "b"}, std::nullopt};
    const Configuration noList{"b", std::nullopt, std::nullopt};

    struct Case {
        T type;
        C comparator;
        const char* value;
        bool holds;
        Configuration configuration = {};
    };
    const Case cases[] = {
        // Region: exact, case-sensitive parts, blanks count.
        {T::geo, C::isAnyOf, "DE|US", true},
        {T::geo, C::isAnyOf, "DE| US", false},
        {T::geo, C::isAnyOf, "de|us", false},
        {T::geo, C::isNoneOf, "DE|FR", true},
        {T::geo, C::equalTo, "US", true},
        {T::geo, C::notEqualTo, "US", false},
        // Device "Tavrel.Tavrelbook.Pro14": a shorter code names it only at a "." boundary.
        {T::device, C::equalTo, "tavrel.tavrelbook.pro14", true},
        {T::device, C::equalTo, "TAVREL", true},
        {T::device, C::equalTo, "tavrel.tavrelbook", true},
        {T::device, C::equalTo, "tav", false},
        {T::device, C::equalTo, "tavrel.tavrel", false},
        {T::device, C::equalTo, "tavrel.tavrelbook.pro14.x", false},
        {T::device, C::notEqualTo, "tav", true},
        {T::device, C::isAnyOf, "pellix||tavrel", true},
        {T::device, C::isNoneOf, "pellix|tavrel", false},
        {T::device, C::isCurrentDevice, "", true},
        // Locale "en_US": letter case ignored, nothing else.
        {T::locale, C::equalTo, "EN_us", true},
        {T::locale, C::equalTo, "en", false},
        {T::locale, C::equalTo, "en-US", false},
        {T::locale, C::notEqualTo, "en-US", true},
        {T::sizeCategory, C::lessThan, "3", false},
        {T::sizeCategory, C::notEqualTo, "3", false},
        // Content: texts as the provider returns them.
        {T::content, C::equalTo, "&A|B", true},
        {T::content, C::equalTo, "A|C", true},
        {T::content, C::equalTo, "hello|M", false},
        {T::content, C::equalTo, "&&A|A", false}, // expects the text of "&A"
        {T::content, C::equalTo, "amp|&A", true},
        {T::content, C::equalTo, "&unknown|nothing", true}, // both empty
        {T::content, C::isAvailable, "B", true},
        {T::content, C::isAvailable, "x|B", true},
        {T::content, C::isAvailable, "x|y|B", false}, // asks about the whole value
        {T::content, C::isNotAvailable, "nothing", true},
        // Collections.
        {T::collectionCount, C::greaterThanOrEqualTo, "3|items", true},
        {T::collectionCount, C::greaterThanOrEqualTo, "4|items", false},
        {T::collectionCount, C::lessThanOrEqualTo, "3|items", true},
        {T::collectionCount, C::lessThan, "3|items", false},
        {T::collectionCount, C::equalTo, "0|nothing", true},
        {T::collectionCount, C::equalTo, "+3|items", true},
        {T::collectionItemIdentifier, C::equalTo, "b", true, middle},
        {T::collectionItemIdentifier, C::equalTo, "B", false, middle},
        {T::collectionItemIdentifier, C::notEqualTo, "B", true, middle},
        {T::index, C::equalTo, "1", true, middle},
        {T::index, C::equalTo, "0", true, twice},
        {T::index, C::lessThan, "-1", false, middle},
        {T::index, C::notEqualTo, "one", false, middle},
        {T::index, C::notEqualTo, "5", false, noList},
        {T::isFirstItem, C::none, "", false, middle},
        {T::isFirstItem, C::none, "", true, twice},
        {T::isLastItem, C::none, "", true, last},
        {T::isLastItem, C::none, "", false, twice},
        {T::isLastItem, C::none, "", false, noList},
        // Environment.
        {T::isRunningOnDevice, C::none, "whatever", true},
        {T::isNotRunningOnDevice, C::none, "", false},
        {T::screenReaderRunning, C::none, "", false},
        {T::screenReaderNotRunning, C::none, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(foundation::rawValue(c.type)) + " " + std::string(caseName(c.comparator)) + " " + c.value);
        const auto provider = FixedContentProvider::make(sampleContent(), c.configuration);
        const auto outcome = evaluator(c.type).evaluate(c.value, c.comparator, *provider);
        ASSERT_TRUE(outcome.isSuccess()) << outcome.error().message;
        EXPECT_EQ(outcome.value(), c.holds);
    }
}

TEST(ConditionEvaluation, MissingAnswersAreNoErrors)
{
    const auto empty = FixedContentProvider::make();
    struct Case {
        T type;
        C comparator;
        const char* value;
        bool holds;
    };
    const Case cases[] = {
        {T::device, C::equalTo, "tavrel", false},
        {T::device, C::isAnyOf, "tavrel", false},
        {T::device, C::notEqualTo, "tavrel", true},
        {T::device, C::isNoneOf, "tavrel", true},
        {T::device, C::isCurrentDevice, "", false},
        {T::geo, C::notEqualTo, "US", true},
        {T::index, C::equalTo, "0", false},
        {T::isFirstItem, C::none, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(foundation::rawValue(c.type)) + " " + c.value);
        EXPECT_EQ((Condition{c.type, c.comparator, c.value}.evaluate(*empty)), c.holds);
    }
    auto content = sampleContent();
    content.screenReaderRunning = true;
    content.productIdentifier.reset();
    const auto reading = FixedContentProvider::make(content);
    EXPECT_TRUE((Condition{T::screenReaderRunning, C::none, ""}.evaluate(*reading)));
    EXPECT_FALSE((Condition{T::device, C::isCurrentDevice, ""}.evaluate(*reading)));
}

TEST(ConditionEvaluation, ContentValues)
{
    using V = ContentConditionValueType;
    struct Case {
        const char* value;
        C comparator;
        ContentConditionValueComponents components;
    };
    const Case cases[] = {
        {"&A|B", C::equalTo, {"A", "B", V::identifier}},
        {"&&A|B", C::notEqualTo, {"&A", "B", V::identifier}},
        {"A|B", C::equalTo, {"A", "B", V::stringValue}},
        {"A|B|C", C::equalTo, {"", "", V::stringValue}},
        {"B", C::isAvailable, {"", "B", V::stringValue}},
        {"A|B", C::isNotAvailable, {"", "B", V::stringValue}},
        {"A|B|C", C::isAvailable, {"", "A|B|C", V::stringValue}},
        {"&A|B", C::none, {"", "", V::stringValue}},
        {"&A|B", C::isAnyOf, {"", "", V::stringValue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Condition::valueComponents(c.value, c.comparator), c.components);
    }
    EXPECT_EQ(conditionValue(V::identifier, "A", "B"), "&A|B");
    EXPECT_EQ(conditionValue(V::stringValue, "A", "B"), "A|B");
    const auto back = Condition::valueComponents(conditionValue(V::identifier, "A", "B"), C::equalTo);
    EXPECT_EQ(back, (ContentConditionValueComponents{"A", "B", V::identifier}));
}

TEST(ConditionEvaluation, OrientationFollowsTheSharedDevice)
{
    const auto provider = FixedContentProvider::make();
    const Condition portrait{T::orientation, C::equalTo, "Portrait"};
    EXPECT_TRUE(portrait.evaluate(*provider));
    EXPECT_FALSE((Condition{T::orientation, C::equalTo, "portrait"}.evaluate(*provider)));

    DeviceProperties::shared().setPreviewDeviceProperties(
        {LivePreviewDevice::tabletLarge, DeviceOrientation::landscape});
    EXPECT_FALSE(portrait.evaluate(*provider));
    EXPECT_TRUE((Condition{T::orientation, C::notEqualTo, "Portrait"}.evaluate(*provider)));
    EXPECT_TRUE((Condition{T::orientation, C::equalTo, "Landscape"}.evaluate(*provider)));
}

TEST(ConditionEvaluation, ExportingFollowsTheSharedExportState)
{
    const auto provider = FixedContentProvider::make();
    const Condition exporting{T::isExporting, C::none, ""};
    const Condition notExporting{T::isNotExporting, C::none, ""};
    EXPECT_FALSE(exporting.evaluate(*provider));
    EXPECT_TRUE(notExporting.evaluate(*provider));

    ExportStateManager::shared()->beginExport({});
    EXPECT_TRUE(exporting.evaluate(*provider));
    EXPECT_FALSE(notExporting.evaluate(*provider));

    // A replacement instance is what conditions read from then on.
    ExportStateManager::setShared(std::make_shared<ExportStateManager>());
    EXPECT_FALSE(exporting.evaluate(*provider));
}
