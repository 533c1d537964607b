#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/package/PackageReferenceData.h"
#include "content/package/PackageSettings.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;

namespace {

// The catalogue on 127.0.0.1: fixed answers by path.
class CatalogueServer {
public:
    explicit CatalogueServer(std::map<std::string, std::string> answers)
        : answers_(std::move(answers))
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const auto found = answers_.find(request.path);
            if (found == answers_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CatalogueServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    const std::map<std::string, std::string> answers_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class CatalogueAdapter final : public EndpointAdapting {
public:
    explicit CatalogueAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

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
    service->fetchProductHierarchy(Country::unitedStates());
    service->fetchQuelmProjects();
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
