#pragma once

// The self-checkout tests' shared parts: a package read back from a folder whose content holds
// part numbers, eligibility entries and a phone collection, and a request manager that talks to
// the test content server.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/package/Package.h"
#include "testsupport/contentserver/ContentServer.h"

namespace selfcheckouttest {

inline constexpr const char* statusPath = "/api/v1/device/inventorySelfCheck";

inline vitrane::core::ContentDataEntry plainEntry(const std::string& identifier, std::optional<std::string> value)
{
    return vitrane::core::ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", false);
}

// Entries: item1 "MPN-1" eligible as "False", item2 "MPN-2" blocked by "false", item3 "MPN-3"
// without an eligibility entry, and "phones.list", a collection of items 1 and 2.
inline std::vector<vitrane::core::ContentDataEntry> checkoutEntries()
{
    using vitrane::core::ContentDataEntry;
    std::vector<ContentDataEntry> entries{plainEntry("US.item1.brasko.partNumber", "MPN-1"),
        plainEntry("US.item1.brasko.selfCheckoutEligible", "False"), plainEntry("US.item2.brasko.partNumber", "MPN-2"),
        plainEntry("US.item2.brasko.selfCheckoutEligible", "false"), plainEntry("US.item3.brasko.partNumber", "MPN-3")};
    auto first = plainEntry("phones.item.1", std::nullopt);
    first.type = "public.collectionItem";
    first.collectionItemEntries = std::vector<ContentDataEntry>{entries[0]};
    auto second = plainEntry("phones.item.2", std::nullopt);
    second.type = "public.collectionItem";
    second.collectionItemEntries = std::vector<ContentDataEntry>{entries[2]};
    auto list = plainEntry("phones.list", std::nullopt);
    list.type = "public.collection";
    list.collection = std::vector<ContentDataEntry>{first, second};
    entries.push_back(list);
    return entries;
}

// A package written to the folder and read back from it, store "R042", locale en_US.
inline std::shared_ptr<vitrane::core::Package> checkoutPackage(
    const std::filesystem::path& folder, std::vector<vitrane::core::ContentDataEntry> entries = checkoutEntries())
{
    using namespace vitrane::core;
    auto writer = Package::make();
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries = std::move(entries);
    auto content = std::make_shared<ContentData>();
    content->loadData({root});
    writer->contentDataForAllLocales()["en_US"] = content;
    EXPECT_FALSE(writer->writeContentData(folder, false));
    auto package = Package::make();
    package->url = folder;
    Store store = Store::defaultStore();
    store.storeNumber = "R042";
    store.supportedLocales = {"en_US"};
    store.defaultLocale = "en_US";
    package->setStore(store);
    package->setCurrentLocale("en_US");
    return package;
}

class ServerAdapter final : public vitrane::core::EndpointAdapting {
public:
    explicit ServerAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    vitrane::core::Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

inline std::shared_ptr<vitrane::core::NetworkRequestManager> networkFor(const testsupport::ContentServer& server)
{
    auto configuration = server.sessionConfiguration();
    configuration.timeoutIntervalForRequest = 20;
    return vitrane::core::NetworkRequestManager::make(
        std::make_shared<ServerAdapter>(server.baseURL()), configuration, std::nullopt);
}

inline testsupport::ScriptedAnswer statusAnswer(std::string body, int status = 200)
{
    testsupport::ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

} // namespace selfcheckouttest
