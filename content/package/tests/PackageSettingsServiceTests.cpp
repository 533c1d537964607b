#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/builder/BuilderDataLists.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/package/PackageReferenceData.h"
#include "content/package/PackageSettings.h"
#include "content/package/tests/CatalogueServer.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;
using packagetest::CatalogueAdapter;
using packagetest::CatalogueServer;

namespace {

// The settings read the shared system data service, filled here from the catalogue's answers.
TEST(PackageSettingsWithTheSystemDataService, FamiliesAndProjectsComeFromTheService)
{
    PackageReferenceData::setCurrent(nullptr);
    CatalogueServer server({
        {"/api/v1/products/hierarchy/US",
            R"({"geo":"US","products":[{"title":"class","value":"Phone","code":"P","dictionaries":[)"
            R"({"title":"sub","value":"Phone A","code":"P.A"},{"title":"sub","value":"Phone B","code":"P.B"}]},)"
            R"({"title":"class","value":"Pad","code":"D"}]})"},
        {"/api/v1/products/projects",
            R"([{"description":"d","localesWithProducts":{"en_US":["P2","P1"]},"id":7,"name":"Spring",)"
            R"("group":{"id":1,"name":"G"},"source":"QUELM"}])"},
    });
    const auto& service = SystemDataService::shared();
    service->configure(NetworkRequestManager::make(std::make_shared<CatalogueAdapter>(server.baseURL()), 20));
    BuilderDataLists(service).fetchProductHierarchy(Country::unitedStates());
    BuilderDataLists(service).fetchQuelmProjects();
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return service->quelmProjects()->size() == 1 && !service->productFamilies()->empty(); },
        std::chrono::seconds(20)));

    PackageSettings settings;
    settings.setProductFamilies({{"P", "Phone"}, {"D", "Pad"}});
    EXPECT_EQ(settings.availableSubFamiliesForProductFamilies(),
        (std::vector<DeviceType>{{"P.A", "Phone A"}, {"P.B", "Phone B"}}));

    // A settings object without a project takes the service's first, and its first product.
    auto read = decodeJSON<std::shared_ptr<PackageSettings>>(
        R"({"packageName":"n","description":"","packageType":"","countries":[],"productSubFamilies":[],)"
        R"("productFamilies":[],"landingPage":"11111111-1111-1111-1111-111111111111",)"
        R"("interstitialPage":"22222222-2222-2222-2222-222222222222"})");
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value()->quelmProject(), service->quelmProjects()->front());
    EXPECT_EQ(read.value()->quelmProduct(), "P1");

    // A refresh takes the service's object of the same id.
    settings.setQuelmProject(std::make_shared<QuelmProject>(
        DSGroup{1, "G"}, 7, "Old", "", std::vector<std::string>{}, ProjectContentSource::quelm));
    settings.refreshQuelmProject();
    EXPECT_EQ(settings.quelmProject(), service->quelmProjectWithID(7));
}

} // namespace
