#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <boost/json.hpp>

#include "content/builder/ComponentError.h"
#include "content/builder/ComponentRemoteForm.h"
#include "content/builder/PageError.h"
#include "content/builder/PageRemoteForm.h"
#include "content/builder/RemoteForms.h"
#include "content/components/Component.h"
#include "content/pages/Page.h"
#include "foundation/coding/Coding.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;

namespace {

const auto recordIdentifier = *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const auto foreignIdentifier = *foundation::UUID::fromString("0E984725-C51C-4BF4-9960-E1C80E27ABA0");
const auto treeIdentifier = *foundation::UUID::fromString("11111111-2222-3333-4444-555555555555");
constexpr const char* componentType = "com.vastel.vitrane.component";
constexpr const char* pageType = "com.vastel.vitrane.page";

// A server form with every required key; `changes` overrides or removes (null) keys.
std::string serverForm(const char* type, boost::json::object changes = {})
{
    boost::json::object form{{"identifier", recordIdentifier.uuidString()}, {"type", type}, {"status", "COMPLETE"},
        {"name", "Server name"}, {"quelmDsGroup", 4}, {"frameworkVersion", 6},
        {"internalProperties", R"({"colour":"red"})"}, {"components", boost::json::array{}},
        {"creationDate", "2024-03-05T14:07:09.123+01:00"}, {"lastModifiedByDsId", 9},
        {"lastModifiedDate", "2024-03-06T00:00:00.000Z"}, {"version", 3}};
    for (const auto& [key, value] : changes) {
        if (value.is_null())
            form.erase(key);
        else
            form[key] = value;
    }
    return boost::json::serialize(form);
}

std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int h, int mi, int s, int ms)
{
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

template <typename Error> RecordErrorKind kindOf(const std::optional<foundation::AnyError>& failure)
{
    EXPECT_TRUE(failure.has_value());
    const auto* error = failure ? failure->as<Error>() : nullptr;
    EXPECT_NE(error, nullptr);
    return error ? error->kind() : RecordErrorKind::conflictingChanges;
}

// The fields an update may change, to see that a refused form changed none of them.
struct ComponentState {
    std::string name;
    std::string properties;
    int componentVersion;
    std::int64_t contentVersion;
    ComponentStatus status;
    bool operator==(const ComponentState&) const = default;
};
ComponentState stateOf(const Component& component)
{
    return {component.settings->name(), boost::json::serialize(component.properties()),
        component.manifest.componentVersion, component.contentVersion, component.status};
}

TEST(ComponentServerForm, TakesEveryFieldOfAnAcceptedForm)
{
    auto component = Component::make(recordIdentifier);
    component->containingPages = {foreignIdentifier};
    const auto first = std::string("AAAAAAAA-0000-0000-0000-000000000001");
    const auto second = std::string("00000000-0000-0000-0000-000000000002");
    ASSERT_FALSE(updateFromRemoteForm(*component,
        serverForm(componentType,
            {{"frameworkVersion", 5}, {"components", boost::json::array{first, "not an identifier", second}},
                {"viewLayout", R"({"identifier":")" + treeIdentifier.uuidString() + R"("})"}})));

    EXPECT_EQ(component->settings->name(), "Server name");
    EXPECT_EQ(component->settings->created, utc(2024, 3, 5, 13, 7, 9, 123));
    EXPECT_EQ(component->settings->modified, utc(2024, 3, 6, 0, 0, 0, 0));
    EXPECT_TRUE(component->isNewerFormatThanServer);
    EXPECT_EQ(component->manifest.componentVersion, 5);
    EXPECT_EQ(component->contentVersion, 3);
    EXPECT_EQ(component->quelmDsGroup, 4);
    EXPECT_EQ(component->status, ComponentStatus::complete);
    EXPECT_EQ(component->componentIdentifiers,
        (std::vector<foundation::UUID>{*foundation::UUID::fromString(first), *foundation::UUID::fromString(second)}));
    EXPECT_EQ(boost::json::serialize(component->properties()), R"({"colour":"red"})");
    EXPECT_EQ(component->decodedViewData()->identifier(), treeIdentifier);
    EXPECT_TRUE(component->containingPages.empty()); // no "relatedPages"
}

TEST(ComponentServerForm, RefusedFormsChangeNothing)
{
    struct Case {
        const char* what;
        boost::json::object changes;
        std::optional<RecordErrorKind> kind; // none: the tree's decoding error
    };
    const Case cases[] = {
        {"a newer format", {{"frameworkVersion", 7}}, RecordErrorKind::unsupportedVersion},
        {"another component", {{"identifier", foreignIdentifier.uuidString()}}, RecordErrorKind::inconsistentData},
        {"another kind", {{"type", pageType}}, RecordErrorKind::inconsistentData},
        {"a missing key", {{"lastModifiedDate", nullptr}}, RecordErrorKind::cantDecodeServerData},
        {"a tree that does not read", {{"viewLayout", "[1, 2"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto component = Component::make(recordIdentifier);
        const auto before = stateOf(*component);
        const auto failure = updateFromRemoteForm(*component, serverForm(componentType, c.changes));
        ASSERT_TRUE(failure.has_value());
        if (c.kind)
            EXPECT_EQ(kindOf<ComponentError>(failure), *c.kind);
        else
            EXPECT_FALSE(failure->is<ComponentError>());
        EXPECT_EQ(stateOf(*component), before);
        EXPECT_FALSE(component->settings->created.has_value());
    }
}

TEST(ComponentServerForm, UnreadableDatesStatusesAndPropertiesAreNoErrors)
{
    auto component = Component::make(recordIdentifier);
    component->settings->created = utc(2020, 1, 1, 0, 0, 0, 0);
    component->status = ComponentStatus::local;
    ASSERT_FALSE(updateFromRemoteForm(*component,
        serverForm(
            componentType, {{"creationDate", "2024-03-05"}, {"status", "ARCHIVED"}, {"internalProperties", "[1]"}})));
    EXPECT_FALSE(component->settings->created.has_value());
    EXPECT_EQ(component->status, ComponentStatus::local);
    EXPECT_TRUE(component->properties().empty());
    EXPECT_EQ(component->settings->name(), "Server name");
}

TEST(ComponentServerForm, EncodesCompactWithItsNestedComponents)
{
    auto component = Component::make(recordIdentifier);
    component->components.push_back(Component::make(foreignIdentifier));
    component->contentVersion = 8;
    const auto text = encodeRemoteForm(*component, 42);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find('\n'), std::string::npos);
    auto form = foundation::coding::decode<RecordRemoteEncodedData>(*text);
    ASSERT_TRUE(form.isSuccess());
    EXPECT_EQ(form.value().identifier, recordIdentifier);
    EXPECT_EQ(form.value().type, componentType);
    EXPECT_EQ(form.value().internalProperties, "{}");
    EXPECT_EQ(form.value().components, std::vector<foundation::UUID>{foreignIdentifier});
    EXPECT_EQ(form.value().dsId, 42);
    EXPECT_EQ(form.value().frameworkVersion, 6);
    EXPECT_EQ(form.value().version, 8);
    EXPECT_EQ(form.value().status, "DRAFT");
}

TEST(ComponentServerForm, SaveAnswers)
{
    auto component = Component::make(recordIdentifier);
    EXPECT_FALSE(updateFromSaveResponse(*component, R"({"version":12})"));
    EXPECT_EQ(component->contentVersion, 12);
    EXPECT_EQ(kindOf<ComponentError>(updateFromSaveResponse(*component, R"({"repository":"r"})")),
        RecordErrorKind::cantDecodeServerData);
    EXPECT_EQ(component->contentVersion, 12);
}

TEST(PageServerForm, TakesTheFormAndKeepsItsPageVersion)
{
    auto page = Page::make(recordIdentifier);
    page->manifest.pageVersion = 6;
    ASSERT_FALSE(updateFromRemoteForm(*page, serverForm(pageType, {{"frameworkVersion", 5}, {"status", "DELETED"}})));
    EXPECT_TRUE(page->isNewerFormatThanServer);
    EXPECT_EQ(page->manifest.pageVersion, 6);
    EXPECT_EQ(page->status, PageStatus::deleted);
    EXPECT_EQ(page->settings->name(), "Server name");
    EXPECT_EQ(page->settings->created, utc(2024, 3, 5, 13, 7, 9, 123));
    ASSERT_FALSE(updateFromRemoteForm(*page, serverForm(pageType, {{"frameworkVersion", 7}})));
}

TEST(PageServerForm, WithoutInternalPropertiesTheDatesStay)
{
    auto page = Page::make(recordIdentifier);
    const auto kept = utc(2021, 2, 3, 4, 5, 6, 7);
    page->settings->created = kept;
    page->containingPackages = {foreignIdentifier};
    ASSERT_FALSE(updateFromRemoteForm(*page, serverForm(pageType, {{"internalProperties", nullptr}})));
    EXPECT_EQ(page->settings->created, kept);
    EXPECT_TRUE(page->containingPackages.empty());
}

TEST(PageServerForm, RefusedFormsChangeNothing)
{
    const std::pair<boost::json::object, RecordErrorKind> cases[] = {
        {{{"frameworkVersion", 8}}, RecordErrorKind::unsupportedVersion},
        {{{"identifier", foreignIdentifier.uuidString()}}, RecordErrorKind::inconsistentData},
        {{{"type", componentType}}, RecordErrorKind::inconsistentData},
        {{{"version", "3"}}, RecordErrorKind::cantDecodeServerData},
    };
    for (const auto& [changes, kind] : cases) {
        SCOPED_TRACE(boost::json::serialize(changes));
        auto page = Page::make(recordIdentifier);
        EXPECT_EQ(kindOf<PageError>(updateFromRemoteForm(*page, serverForm(pageType, changes))), kind);
        EXPECT_EQ(page->settings->name(), "Untitled Page");
        EXPECT_TRUE(page->properties().empty());
    }
}

TEST(PageServerForm, ANewLayoutReplacesTheDecodedTree)
{
    auto page = Page::make(recordIdentifier);
    const auto oldTree = page->decodedViewData();
    const auto layout = R"({"identifier":")" + treeIdentifier.uuidString() + R"("})";
    ASSERT_FALSE(updateFromRemoteForm(*page, serverForm(pageType, {{"viewLayout", layout}})));
    EXPECT_EQ(page->encodedViewData(), layout);
    EXPECT_EQ(page->decodedViewData()->identifier(), treeIdentifier);
    // An empty layout leaves the tree as it was.
    ASSERT_FALSE(updateFromRemoteForm(*page, serverForm(pageType, {{"viewLayout", ""}})));
    EXPECT_EQ(page->encodedViewData(), layout);
}

TEST(PageServerForm, EncodesAndTakesSaveAnswers)
{
    auto page = Page::make(recordIdentifier);
    const auto text = encodeRemoteForm(*page, 7);
    ASSERT_TRUE(text.has_value());
    auto form = foundation::coding::decode<RecordRemoteEncodedData>(*text);
    ASSERT_TRUE(form.isSuccess());
    EXPECT_EQ(form.value().type, pageType);
    EXPECT_EQ(form.value().frameworkVersion, 7);
    EXPECT_EQ(form.value().internalProperties, "{}");
    EXPECT_FALSE(updateFromSaveResponse(*page, R"({"version":12,"repository":"r"})"));
    EXPECT_EQ(page->contentVersion, 12);
    EXPECT_EQ(kindOf<PageError>(updateFromSaveResponse(*page, R"({"repository":"r"})")),
        RecordErrorKind::cantDecodeServerData);
}

} // namespace
