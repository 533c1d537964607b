#include <gtest/gtest.h>

#include "content/backend/Country.h"
#include "content/backend/QVXContentRequest.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;

namespace {

// A package as the request reads it.
struct FakePackage : ContentRequestSource {
    bool preAnnounce = false;
    std::optional<foundation::UUID> preview;
    foundation::UUID manifest = *foundation::UUID::fromString("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    std::vector<Product> packageAccessories{{"Case", "MPN1", "", "", ""}, {"Cable", "MPN2", "", "", ""}};

    bool isPreAnnounce() const override { return preAnnounce; }
    std::int64_t quelmProjectId() const override { return 42; }
    std::string quelmProduct() const override { return "phone"; }
    std::vector<DeviceType> contentClassFilters() const override { return {{"C1", "Phones"}, {"C2", "Tablets"}}; }
    std::optional<foundation::UUID> previewPackageID() const override { return preview; }
    foundation::UUID manifestIdentifier() const override { return manifest; }
    std::vector<Product> accessories() const override { return packageAccessories; }
};

} // namespace

TEST(QVXContentRequest, BuiltFromAPackageCarriesItsIdentifierOnlyWhenPreAnnouncedOrAsked)
{
    FakePackage package;
    package.preview = foundation::UUID::fromString("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    const auto& us = Country::unitedStates();

    const QVXContentRequest plain(package, us, false, {"k"}, false, false);
    EXPECT_EQ(plain.packageId, "");
    EXPECT_EQ(plain.geo, std::vector<std::string>{"US"});
    EXPECT_EQ(plain.quelm, (QVXContentRequestQuelm{42, {"phone"}}));
    EXPECT_EQ(plain.classFilter, (std::vector<std::string>{"Phones", "Tablets"}));
    EXPECT_EQ(plain.filterKeys, std::vector<std::string>{"k"});
    EXPECT_TRUE(plain.accessories.empty());
    EXPECT_FALSE(plain.preAnnounced || plain.preview);

    const QVXContentRequest asked(package, us, true, {}, true, true);
    EXPECT_EQ(asked.packageId, "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    EXPECT_EQ(asked.accessories, (std::vector<std::string>{"MPN1", "MPN2"}));
    EXPECT_TRUE(asked.preview);

    package.preview.reset();
    package.preAnnounce = true;
    const QVXContentRequest preAnnounced(package, us, false, {}, false, false);
    EXPECT_EQ(preAnnounced.packageId, "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_TRUE(preAnnounced.preAnnounced);

    // Directly: the identifier only for a pre-announced package.
    EXPECT_EQ(QVXContentRequest("id", us, 1, "p", {}, {}, {}, false).packageId, "");
    const QVXContentRequest direct("id", us, 1, "p", {"c"}, {"f"}, {"a"}, true);
    EXPECT_EQ(direct.packageId, "id");
    EXPECT_FALSE(direct.preview);

    const auto written = foundation::coding::encode(asked).value();
    EXPECT_EQ(written.find(R"({"geo":["US"],"quelm":{"projectId":42,"products":["phone"]},"classFilter")"), 0u);
    EXPECT_EQ(foundation::coding::decode<QVXContentRequest>(written).value(), asked);
    EXPECT_TRUE(foundation::coding::decode<QVXContentRequest>(R"({"geo":[]})").isFailure());
}
