#include <gtest/gtest.h>

#include "content/builder/PageError.h"
#include "content/files/JSONCoding.h"
#include "content/model/QuelmProject.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "content/pages/tests/PageTestSupport.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using namespace pagetests;

namespace {

std::shared_ptr<PageSettings> decodeSettings(const std::string& text)
{
    auto settings = decodeJSON<std::shared_ptr<PageSettings>>(text);
    if (settings.isFailure())
        throw std::runtime_error(settings.error().description());
    return settings.value();
}

TEST(PageSettings, EqualityDatesAndWindow)
{
    const auto a = decodeSettings(settingsText("Home", R"(,"created":"2024-05-01T13:45:12Z","quelmProduct":"P")"));
    const auto b = decodeSettings(R"({"name":"Home","currentUser":99,"quelmProduct":"P","windowData":{"bad":1}})");
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(a->sameValues(*b));
    b->setQuelmProduct("Q");
    EXPECT_FALSE(*a == *b);

    // A malformed window gives the default one; no "created" is written as null and reads back unset.
    const vitrane::ui::WindowData::Appearance::Frame defaultFrame;
    EXPECT_TRUE(b->windowData.appearance.frame == defaultFrame);
    EXPECT_TRUE(b->windowData.displayName.empty());
    const auto text = encodeJSON(b);
    ASSERT_TRUE(text.isSuccess());
    EXPECT_NE(text.value().find(R"("created" : null)"), std::string::npos) << text.value();
    const auto back = decodeSettings(text.value());
    EXPECT_FALSE(back->created);
    EXPECT_TRUE(back->sameValues(*b));

    // Name and user are required; a date that is no date fails.
    for (const char* broken :
        {R"({"currentUser":1})", R"({"name":"x"})", R"({"name":"x","currentUser":1,"created":"soon"})"})
        EXPECT_TRUE(decodeJSON<std::shared_ptr<PageSettings>>(broken).isFailure()) << broken;

    // Dates beyond the clock's range read, and read back the same after a write.
    for (const char* date : {"1474-03-02T10:00:00Z", "9999-12-31T23:59:59Z"}) {
        const auto far = decodeSettings(settingsText("Home", std::string(R"(,"created":")") + date + "\""));
        ASSERT_TRUE(far->created) << date;
        const auto again = decodeSettings(encodeJSON(far).value());
        EXPECT_EQ(again->created, far->created) << date;
    }
}

TEST(PageSettings, PublishedFieldsAnnounceChanges)
{
    PageSettings settings;
    int changes = 0;
    auto subscription = settings.objectWillChange().sink([&](const auto&) { ++changes; });
    settings.setName("A");
    settings.setCurrentUser(3);
    settings.setQuelmProduct("P");
    settings.setProductFamilies({});
    settings.setQuelmProject(nullptr);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(settings.quelmProject(), QuelmProject::empty());
}

TEST(PageStatusTexts, RawValuesAndDisplayNames)
{
    EXPECT_FALSE(foundation::fromRawValue<PageStatus>("Draft"));
    EXPECT_EQ(foundation::fromRawValue<PageStatus>("DRAFT"), PageStatus::draft);
    EXPECT_EQ(displayName(PageStatus::complete), "Submitted");
    EXPECT_EQ(displayName(PageStatus::local), "Local");
    const std::pair<PageStatus, bool> editable[] = {{PageStatus::local, true}, {PageStatus::draft, true},
        {PageStatus::complete, false}, {PageStatus::deleted, false}};
    for (const auto& [status, expected] : editable) {
        Page page(foundation::UUID::random());
        page.status = status;
        EXPECT_EQ(page.isEditable(), expected);
    }
}

TEST(PageModel, NewPagesAndTheirTrees)
{
    const auto page = Page::make(std::string("Home"));
    EXPECT_EQ(page->settings->name(), "Home");
    EXPECT_EQ(page->status, PageStatus::draft);
    EXPECT_EQ(page->manifest.pageVersion, 7);

    // A blank page answers a new tree on every read.
    EXPECT_NE(page->decodedViewData(), page->decodedViewData());

    auto tree = std::make_shared<vitrane::ui::ViewData>();
    tree->setName("root");
    page->setDecodedViewData(tree);
    EXPECT_NE(page->encodedViewData().find("root"), std::string::npos);
    page->close();
    const auto again = page->decodedViewData();
    EXPECT_NE(again, tree);
    EXPECT_TRUE(*again == *tree);
    EXPECT_TRUE(again->isRootView);
    again->isRootView = false;
    EXPECT_TRUE(page->decodedViewData()->isRootView);

    page->setEncodedViewData("[1,2]");
    const auto empty = page->decodedViewData();
    EXPECT_TRUE(*empty == *empty);
    EXPECT_TRUE(empty->name().empty());
    EXPECT_FALSE(empty->isRootView);
}

TEST(PageModel, ATreeThatCannotBeEncodedKeepsThePreviousBytes)
{
    const auto page = Page::make(std::string("Home"));
    auto tree = std::make_shared<vitrane::ui::ViewData>();
    tree->setName("kept");
    page->setDecodedViewData(tree);
    const auto before = page->encodedViewData();

    // Deeper than any reader accepts: the encoder refuses it.
    auto root = std::make_shared<vitrane::ui::ViewData>();
    auto node = root;
    for (int level = 0; level < 600; ++level) {
        auto child = std::make_shared<vitrane::ui::ViewData>();
        node->setChildren(vitrane::ui::ViewData::ChildList::views, {child});
        node = child;
    }
    page->setDecodedViewData(root);
    EXPECT_EQ(page->encodedViewData(), before);
    page->close();
    EXPECT_EQ(std::string(page->decodedViewData()->name()), "kept");
}

TEST(PageModel, EqualityLooksAtIdentifierOrderWithoutComponents)
{
    const auto id = foundation::UUID::random();
    Page a(id);
    Page b(id);
    // Blank pages read new trees, each with an identifier of its own: give both the same one.
    a.setEncodedViewData(viewTree("same", id.uuidString()));
    b.setEncodedViewData(a.encodedViewData());
    EXPECT_TRUE(a == b);
    const auto x = foundation::UUID::random();
    const auto y = foundation::UUID::random();
    a.componentIdentifiers = {x, y};
    b.componentIdentifiers = {y, x};
    EXPECT_FALSE(a == b);
    b.componentIdentifiers = {x, y};
    b.settings->setCurrentUser(5);
    EXPECT_TRUE(a == b);
    b.contentVersion = 1;
    EXPECT_FALSE(a == b);
}

TEST(PageErrors, TextsCodesAndTheConflictNameReadLate)
{
    auto page = Page::make(std::string("Home"));
    const auto conflict = PageError::conflictingChanges({nullptr, page});
    EXPECT_EQ(conflict.errorDescription(), R"(The page "Home" has changed on the server)");
    page->settings->setName("Start");
    EXPECT_EQ(conflict.errorDescription(), R"(The page "Start" has changed on the server)");
    EXPECT_EQ(conflict.nsError().code, 0);

    using K = PageError::Kind;
    const std::pair<K, const char*> cases[] = {
        {K::unsupportedVersion, "This version of Vitrane Builder is too old. Update to a newer version."},
        {K::cantDecodeServerData, "The data from the server can not be decoded"},
        {K::cantDecodeInternalProperties, "The page's data can not be decoded"},
        {K::cantDecodeProperties, "The page's settings can not be decoded"},
        {K::inconsistentData, "The page data is invalid"},
    };
    int code = 1;
    for (const auto& [kind, text] : cases) {
        const PageError error(kind);
        EXPECT_EQ(error.errorDescription(), text);
        EXPECT_FALSE(error.failureReason());
        EXPECT_EQ(error.nsError().code, code++);
        EXPECT_EQ(error.nsError().localizedDescription(), text);
    }
}

TEST(PageRecords, LocalDataWritesAndReadsBack)
{
    const auto settings = decodeSettings(settingsText("Home", R"(,"quelmProduct":"P")"));
    const auto f = *foundation::UUID::fromString("f0000000-0000-4000-8000-000000000000");
    const auto zero = *foundation::UUID::fromString("00000000-0000-4000-8000-000000000001");
    const auto record = LocalPersistentPageData::make(settings, "DRAFT", {zero, f}, 3, std::nullopt, std::nullopt);
    EXPECT_EQ(record.componentIdentifiers, (std::vector<foundation::UUID>{f, zero}));
    EXPECT_EQ(record.quelmProduct, "P");
    const auto text = encodeJSON(record);
    ASSERT_TRUE(text.isSuccess());
    EXPECT_NE(text.value().find("F0000000-0000-4000-8000-000000000000"), std::string::npos);
    EXPECT_EQ(text.value().find("containingPackages"), std::string::npos);
    EXPECT_EQ(text.value().find("duplicateOfPage"), std::string::npos);
    const auto back = decodeJSON<LocalPersistentPageData>(text.value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_TRUE(back.value() == record);
}

} // namespace
