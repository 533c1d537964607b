#include <gtest/gtest.h>

#include <unordered_set>

#include "content/builder/ComponentError.h"
#include "content/builder/ComponentSettingsEditing.h"
#include "content/components/BindingIdentifier.h"
#include "content/components/Component.h"
#include "content/components/ComponentSettings.h"
#include "content/files/JSONCoding.h"

using namespace vitrane::core;

namespace {

TEST(ComponentSettings, ReadWithDefaultsAndLenientProjectProductAndFamilies)
{
    const auto minimal = decodeJSON<std::shared_ptr<ComponentSettings>>(R"({"name":"Hero","currentUser":"ann"})");
    ASSERT_TRUE(minimal.isSuccess());
    const auto& settings = *minimal.value();
    EXPECT_EQ(settings.name(), "Hero");
    EXPECT_FALSE(settings.created);
    EXPECT_TRUE(settings.hasPlaceholderProject());
    EXPECT_EQ(settings.quelmProject(), QuelmProject::empty());
    EXPECT_TRUE(settings.quelmProduct.empty());
    EXPECT_TRUE(settings.productFamilies.empty());

    const auto stringProject
        = decodeJSON<std::shared_ptr<ComponentSettings>>(R"({"name":"A","currentUser":"u","quelmProject":"P"})");
    ASSERT_TRUE(stringProject.isSuccess());
    EXPECT_TRUE(stringProject.value()->hasPlaceholderProject());

    for (const char* failing :
        {R"({"name":"A"})", R"({"currentUser":"u"})", R"({"name":"A","currentUser":"u","created":"yesterday"})"})
        EXPECT_TRUE(decodeJSON<std::shared_ptr<ComponentSettings>>(failing).isFailure()) << failing;

    const auto written = encodeJSON(ComponentSettings(), {}).value();
    EXPECT_NE(written.find(R"("created":null)"), std::string::npos);
    EXPECT_NE(written.find(R"("modified":null)"), std::string::npos);
}

TEST(ComponentSettings, EqualityComparesNameProjectAndProductOnly)
{
    ComponentSettings a;
    ComponentSettings b;
    b.modified = std::chrono::system_clock::now();
    b.productFamilies = {DeviceType{"T", "Tavrel"}};
    b.currentUser = "other";
    EXPECT_TRUE(a == b);
    b.setName("Renamed");
    EXPECT_FALSE(a == b);
}

TEST(ComponentSettings, EditingTheProjectNeverReachesOtherHolders)
{
    ComponentSettings first;
    ComponentSettings second;
    first.editableQuelmProject()->setProducts({"Corvel"});
    EXPECT_EQ(first.quelmProject()->products(), std::vector<std::string>{"Corvel"});
    EXPECT_TRUE(second.quelmProject()->products().empty());
    EXPECT_TRUE(QuelmProject::empty()->products().empty());
    EXPECT_EQ(*first.quelmProject(), *QuelmProject::empty());

    // A project set on two holders is shared on purpose.
    auto shared = std::make_shared<QuelmProject>(DSGroup{1, "G"}, 3, "P", "", std::vector<std::string>{}, std::nullopt);
    setQuelmProject(first, shared);
    setQuelmProject(second, shared);
    first.editableQuelmProject()->setProducts({"Tavrel"});
    EXPECT_EQ(second.quelmProject()->products(), std::vector<std::string>{"Tavrel"});
}

TEST(ComponentStatus, RawValuesAndDisplayNames)
{
    EXPECT_EQ(foundation::fromRawValue<ComponentStatus>("DRAFT"), ComponentStatus::draft);
    EXPECT_FALSE(foundation::fromRawValue<ComponentStatus>("Draft"));
    EXPECT_EQ(displayName(ComponentStatus::complete), "Submitted");
    EXPECT_EQ(displayName(ComponentStatus::local), "Local");
    EXPECT_EQ(displayName(ComponentStatus::draft), "Draft");
    EXPECT_EQ(displayName(ComponentStatus::deleted), "Deleted");
}

TEST(ComponentError, FixedTextsAndTheConflictNamesTheComponent)
{
    const auto component = Component::make(foundation::UUID::random());
    const auto conflict = ComponentError::conflictingChanges({nullptr, component});
    EXPECT_EQ(conflict.errorDescription(), "The component \"Untitled Component\" has changed on the server");
    component->settings->setName("Hero");
    EXPECT_EQ(conflict.errorDescription(), "The component \"Hero\" has changed on the server");
    EXPECT_EQ(ComponentError(ComponentError::Kind::unsupportedVersion).errorDescription(),
        "This version of Vitrane Builder is too old. Update to a newer version.");
    EXPECT_EQ(
        ComponentError(ComponentError::Kind::inconsistentData).errorDescription(), "The component data is invalid");
    EXPECT_FALSE(conflict.failureReason());
    EXPECT_FALSE(conflict.recoverySuggestion());
    EXPECT_EQ(foundation::AnyError(ComponentError(ComponentError::Kind::cantDecodeServerData)).description(),
        "The data from the server can not be decoded");
}

TEST(BindingIdentifier, EqualAndHashedByIdentifierAlone)
{
    const BindingIdentifier a{"Price", "product.price"};
    const BindingIdentifier b{"Cost", "product.price"};
    const BindingIdentifier c{"Price", "product.name"};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    const std::unordered_set<BindingIdentifier> set{a};
    EXPECT_TRUE(set.contains(b));
    EXPECT_TRUE(decodeJSON<BindingIdentifier>(R"({"identifier":"x"})").isFailure());
    const auto back = decodeJSON<BindingIdentifier>(encodeJSON(b).value()).value();
    EXPECT_EQ(back.displayName, "Cost");
    EXPECT_EQ(back.identifier, "product.price");
}

} // namespace

namespace {

TEST(ComponentSettings, DatesAreKeptToTheSecondTheFilesHold)
{
    const auto settings = decodeJSON<std::shared_ptr<ComponentSettings>>(
        R"({"name":"A","currentUser":"u","created":"2024-05-01T13:45:12.75+02:00"})")
                              .value();
    const auto written = encodeJSON(*settings).value();
    const auto back = decodeJSON<std::shared_ptr<ComponentSettings>>(written).value();
    EXPECT_EQ(back->created, settings->created);
    EXPECT_NE(written.find("2024-05-01T11:45:12Z"), std::string::npos);

    // Dates beyond the clock's range read, and read back the same after a write.
    for (const char* date : {"1474-03-02T10:00:00Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
        const auto far = decodeJSON<std::shared_ptr<ComponentSettings>>(
            std::string(R"({"name":"A","currentUser":"u","created":")") + date + R"(","modified":")" + date + "\"}")
                             .value();
        ASSERT_TRUE(far->created) << date;
        const auto again = decodeJSON<std::shared_ptr<ComponentSettings>>(encodeJSON(*far).value()).value();
        EXPECT_EQ(again->created, far->created) << date;
        EXPECT_EQ(again->modified, far->modified) << date;
    }
}

} // namespace
