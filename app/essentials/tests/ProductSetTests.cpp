#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/essentials/ProductSet.h"
#include "foundation/coding/Coding.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace product_set_tests {

using namespace vitrane::app::essentials;
namespace coding = foundation::coding;

constexpr const char* kAppsEvent = "Invalid JSON structure from Planogram for 'apps'";

class ProductSetDecoding : public ::testing::Test {
protected:
    std::shared_ptr<testsupport::SystemEventRecorder> log_ = testsupport::SystemEventRecorder::install();
};

const std::string kHero = R"({"name":"Laptop 14","locale":"en_US","partNumber":"MX1","imageUrl":"https://x/1.png",
    "familyName":"Inner"})";
const std::string kOther = R"({"name":"Case","locale":"en_US","partNumber":"MX2","imageUrl":"https://x/2.png",
    "customClassCode":"C1"})";
const std::string kApp = R"({"bundleId":"com.a","displayName":"Maps","localisedDisplayNames":{"fr_FR":"Plans"}})";

// A set with every key; `apps` is the raw text of "apps" (empty: the key is left out), `extra`
// more members.
std::string setText(const std::string& apps, const std::string& extra = R"("familyName":"Laptops",)")
{
    std::string text = R"({"heroProduct":)" + kHero + "," + extra + R"("otherProducts":[)" + kOther
        + R"(],"planogramID":"P1","packageID":"K1","isLindrel":true)";
    if (!apps.empty())
        text += R"(,"apps":)" + apps;
    return text + "}";
}

TEST_F(ProductSetDecoding, AppsThatFailLeaveNoAppsAndSendOneEventWhileTheSetDecodes)
{
    struct Case {
        std::string apps;
        std::size_t appCount;
        bool event;
    };
    const Case cases[] = {
        {"", 0, false},
        {"null", 0, false},
        {"[]", 0, false},
        {"[" + kApp + "," + kApp + "]", 2, false},
        {"[" + kApp + R"(,{"bundleId":"com.b","displayName":"Notes"}])", 0, true},
        {"{}", 0, true},
        {"[1]", 0, true},
        {R"("apps")", 0, true},
    };
    for (const auto& test : cases) {
        const auto before = log_->events().size();
        const auto set = coding::decode<ProductSet>(setText(test.apps));
        ASSERT_TRUE(set.isSuccess()) << test.apps << ": " << set.error().description();
        EXPECT_EQ(set.value().lindrelApps.size(), test.appCount) << test.apps;
        const auto events = log_->events();
        ASSERT_EQ(events.size() - before, test.event ? 1u : 0u) << test.apps;
        if (test.event) {
            EXPECT_EQ(events.back().eventType, vitrane::ui::SystemEventType::error);
            EXPECT_EQ(events.back().message, kAppsEvent);
        }
    }
}

TEST_F(ProductSetDecoding, ASetThatFailsSendsNoEventForItsApps)
{
    auto withoutFlag = setText("{}");
    withoutFlag.replace(withoutFlag.find(R"(,"isLindrel":true)"), 17, "");
    EXPECT_TRUE(coding::decode<ProductSet>(withoutFlag).isFailure());
    // The family name is read after the fields: it must not let the apps event out either.
    EXPECT_TRUE(coding::decode<ProductSet>(setText("{}", R"("familyName":7,)")).isFailure());
    EXPECT_TRUE(log_->events().empty());
}

TEST_F(ProductSetDecoding, RequiredKeysAndTheImageKey)
{
    auto withoutOthers = setText("");
    withoutOthers.replace(
        withoutOthers.find(R"("otherProducts":)"), std::string(R"("otherProducts":[)").size() + kOther.size() + 2, "");
    EXPECT_TRUE(coding::decode<ProductSet>(withoutOthers).isFailure()) << withoutOthers;
    EXPECT_TRUE(coding::decode<ProductSet>(setText("", R"("subFamilyName":["x"],)")).isFailure());

    EXPECT_TRUE(coding::decode<Product>(R"({"name":"n","locale":"l","partNumber":"p","imageURL":"u"})").isFailure());
    EXPECT_TRUE(coding::decode<Product>(R"({"name":"n","locale":"l","partNumber":"p","imageUrl":"u"})").isSuccess());
    EXPECT_TRUE(coding::decode<Product>(R"({"name":"n","locale":"l","partNumber":"p","imageUrl":null})").isFailure());
}

TEST_F(ProductSetDecoding, TheSetsFamilyNamesReachOnlyTheHeroProduct)
{
    const auto set = coding::decode<ProductSet>(setText("", R"("familyName":"Laptops","subFamilyName":null,)"));
    ASSERT_TRUE(set.isSuccess());
    EXPECT_EQ(set.value().heroProduct.family, "Laptops");
    EXPECT_EQ(set.value().heroProduct.subFamily, std::nullopt);
    EXPECT_EQ(set.value().heroProduct.name, "Laptop 14");
    EXPECT_EQ(set.value().heroProduct.id(), "MX1");
    ASSERT_EQ(set.value().otherProducts.size(), 1u);
    EXPECT_EQ(set.value().otherProducts[0].family, std::nullopt);
    EXPECT_EQ(set.value().otherProducts[0].customClassCode, "C1");
    EXPECT_EQ(set.value().planogramID, "P1");
    EXPECT_EQ(set.value().packageID, "K1");
    EXPECT_TRUE(set.value().isLindrel);

    // "familyName" inside the hero product alone is not read.
    const auto inner = coding::decode<ProductSet>(setText("", ""));
    ASSERT_TRUE(inner.isSuccess());
    EXPECT_EQ(inner.value().heroProduct.family, std::nullopt);
}

TEST_F(ProductSetDecoding, EveryDecodingIsANewSet)
{
    const auto text = setText("");
    const auto first = coding::decode<ProductSet>(text);
    const auto second = coding::decode<ProductSet>(text);
    ASSERT_TRUE(first.isSuccess() && second.isSuccess());
    EXPECT_NE(first.value().id(), second.value().id());
    EXPECT_NE(first.value().id(), foundation::UUID());
    EXPECT_NE(ProductSet().id(), ProductSet().id());
}

TEST(EssentialsProduct, WritesItsCodesOnlyWhenPresentAndReadsBackEqual)
{
    Product product{"Laptop", "Family", "Sub", "en_US", "MX1", "https://x/1.png", {}, {}, {}};
    const auto written = coding::encode(product);
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(written.value(), R"({"name":"Laptop","locale":"en_US","partNumber":"MX1","imageUrl":"https://x/1.png"})");
    const auto again = coding::decode<Product>(written.value());
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value().name, "Laptop");
    EXPECT_EQ(again.value().locale, "en_US");
    EXPECT_EQ(again.value().partNumber, "MX1");
    EXPECT_EQ(again.value().imageURL, "https://x/1.png");
    EXPECT_EQ(again.value().family, std::nullopt);
    EXPECT_EQ(again.value().subFamily, std::nullopt);
    EXPECT_EQ(again.value().customClassCode, std::nullopt);

    product.customClassCode = "A";
    product.customSubClassCode = "B";
    product.customItemParameterCode = "C";
    EXPECT_EQ(coding::encode(product).value(),
        R"({"name":"Laptop","locale":"en_US","partNumber":"MX1","imageUrl":"https://x/1.png",)"
        R"("customClassCode":"A","customSubClassCode":"B","customItemParameterCode":"C"})");
}

TEST(EssentialsLindrelApp, NamesByExactLanguageKeyAndReadsBackEqual)
{
    const LindrelApp app("com.a", "Maps", {{"fr_FR", "Plans"}, {"de", "Karten"}});
    EXPECT_EQ(app.displayName("fr_FR"), "Plans");
    EXPECT_EQ(app.displayName("fr_fr"), "Maps");
    EXPECT_EQ(app.displayName("de_DE"), "Maps");
    EXPECT_EQ(app.displayName(""), "Maps");
    EXPECT_EQ(LindrelApp("com.b", "Notes", {}).displayName("fr_FR"), "Notes");

    const auto written = coding::encode(app);
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(written.value(),
        R"({"bundleId":"com.a","displayName":"Maps","localisedDisplayNames":{"de":"Karten","fr_FR":"Plans"}})");
    const auto again = coding::decode<LindrelApp>(written.value());
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value().bundleId(), "com.a");
    EXPECT_EQ(again.value().localisedDisplayNames(), app.localisedDisplayNames());
    EXPECT_TRUE(coding::decode<LindrelApp>(R"({"bundleId":"a","displayName":"b"})").isFailure());
}

} // namespace product_set_tests
