#include <gtest/gtest.h>

#include <chrono>

#include "content/backend/NetworkRequestManager.h"
#include "content/builder/BuilderDataLists.h"
#include "content/builder/RemoteForms.h"
#include "content/dataservices/SystemDataService.h"
#include "content/package/tests/CatalogueServer.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;

namespace {

// The United States catalogue: family A with sub-families A.1 and A.2, family B, and family C that
// also lists A.1 (the first family listing a sub-family counts).
class TargetDeviceFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = std::make_unique<packagetest::CatalogueServer>(std::map<std::string, std::string>{
            {"/api/v1/products/hierarchy/US",
                R"({"geo":"US","products":[{"title":"class","value":"Family A","code":"A","dictionaries":[)"
                R"({"title":"sub","value":"Sub A1","code":"A.1"},{"title":"sub","value":"Sub A2","code":"A.2"}]},)"
                R"({"title":"class","value":"Family B","code":"B"},)"
                R"({"title":"class","value":"Family C","code":"C","dictionaries":[)"
                R"({"title":"sub","value":"Sub A1","code":"A.1"}]}]})"},
        });
        const auto& service = SystemDataService::shared();
        service->configure(
            NetworkRequestManager::make(std::make_shared<packagetest::CatalogueAdapter>(server_->baseURL()), 20));
        BuilderDataLists(service).fetchProductHierarchy(Country::unitedStates());
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return !service->productFamilies()->empty(); }, std::chrono::seconds(20)));
    }
    static void TearDownTestSuite() { server_.reset(); }

    static PackageRemoteEncodedData form(std::vector<DeviceType> families, std::vector<DeviceType> subFamilies)
    {
        PackageRemoteEncodedData data;
        data.targetFamilyDevices = std::move(families);
        data.targetSubFamilyDevices = std::move(subFamilies);
        return data;
    }

    static inline std::unique_ptr<packagetest::CatalogueServer> server_;
};

TEST_F(TargetDeviceFilter, RemovesTheFamiliesOfTargetedSubFamilies)
{
    const DeviceType a{"A", "Family A"}, b{"B", "Family B"}, c{"C", "Family C"};
    const DeviceType a1{"A.1", "Sub A1"}, a2{"A.2", "Sub A2"};
    struct Case {
        const char* what;
        PackageRemoteEncodedData input;
        std::vector<DeviceType> families;
    };
    const Case cases[] = {
        {"a sub-family of A", form({a, b}, {a1}), {b}},
        {"no sub-families", form({a, b}, {}), {a, b}},
        {"two sub-families, A once", form({a, b}, {a1, a2}), {b}},
        {"two sub-families, A twice", form({a, b, a}, {a1, a2}), {b}},
        {"only the first family listing it", form({c, a}, {a1}), {c}},
        {"matched by code", form({{"A", "Other name"}, b}, {a1}), {b}},
        {"letter case counts", form({{"a", "Family A"}, b}, {{"a.1", "Sub A1"}}), {{"a", "Family A"}, b}},
        {"an untargeted family", form({b}, {a1}), {b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto filtered = filterTargetDeviceData(c.input);
        EXPECT_EQ(filtered.targetFamilyDevices, c.families);
        EXPECT_EQ(filtered.targetSubFamilyDevices, c.input.targetSubFamilyDevices);
    }
}

} // namespace
