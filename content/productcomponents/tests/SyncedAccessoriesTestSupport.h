#pragma once

// The synced-accessories tests' shared parts: a package read back from a folder whose content
// holds accessories "A" and "B" ("MPN.field" entries, in English and French), an accessory without
// content, an identifier beginning with a dot and top-level dictionaries; and component nodes.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/model/Product.h"
#include "content/package/Package.h"
#include "content/productcomponents/SyncedAccessoriesProviderData.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

namespace syncedaccessoriestest {

using vitrane::core::ContentData;
using vitrane::core::ContentDataDictionary;
using vitrane::core::ContentDataEntry;

inline ContentDataEntry textEntry(const std::string& identifier, std::optional<std::string> value)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", false);
}

inline ContentDataDictionary dictionaryOf(std::string identifier, std::string title, std::optional<std::string> value,
    std::vector<ContentDataEntry> entries = {}, std::vector<ContentDataDictionary> children = {})
{
    ContentDataDictionary made;
    made.identifier = std::move(identifier);
    made.title = std::move(title);
    made.value = std::move(value);
    made.entries = std::move(entries);
    made.dictionaries = std::move(children);
    return made;
}

inline std::vector<vitrane::core::Product> accessories(const std::vector<std::string>& partNumbers)
{
    std::vector<vitrane::core::Product> products;
    for (const auto& mpn : partNumbers) {
        vitrane::core::Product product;
        product.name = "Accessory " + mpn;
        product.manufacturerPartNumber = mpn;
        products.push_back(product);
    }
    return products;
}

// English: "A" (an accessory, valued "Accessory A": A.name Case, A.colour FF0000), "B" (an
// accessory without a value: B.name Band, B.colour 0000FF), "C" titled otherwise (C.name Cable and
// the entries "B" and "labels"; no part number of the package), "labels" (value "Labels", entry ".dot", sub-dictionary
// "labels.sub" valued "Nested"), and a second top-level "A" titled "accessory" that must never win.
// French: A.name Étui, B.name Bracelet, the same colours.
class AccessoryPackage {
public:
    explicit AccessoryPackage(std::vector<std::string> partNumbers = {"A", "B"})
    {
        const auto locale = [](std::string a, std::string b) {
            auto content = std::make_shared<ContentData>();
            content->loadData({dictionaryOf("A", "accessory", "Accessory A",
                                   {textEntry("A.name", std::move(a)), textEntry("A.colour", "FF0000")}),
                dictionaryOf("B", "accessory", std::nullopt,
                    {textEntry("B.name", std::move(b)), textEntry("B.colour", "0000FF")}),
                dictionaryOf("C", "cable", "Cable C",
                    {textEntry("C.name", "Cable"), textEntry("B", "B entry"), textEntry("labels", "Entry labels")}),
                dictionaryOf("labels", "", "Labels", {textEntry(".dot", "dot"), textEntry("labels.text", "Text")},
                    {dictionaryOf("labels.sub", "", "Nested")}),
                dictionaryOf("A", "accessory", "Second A")});
            return content;
        };
        auto writer = vitrane::core::Package::make();
        writer->contentDataForAllLocales()["en_US"] = locale("Case", "Band");
        writer->contentDataForAllLocales()["fr_FR"] = locale("Étui", "Bracelet");
        EXPECT_FALSE(writer->writeContentData(folder_.path(), false));
        package_ = vitrane::core::Package::make();
        package_->url = folder_.path();
        auto store = vitrane::core::Store::defaultStore();
        store.supportedLocales = {"en_US", "fr_FR"};
        store.defaultLocale = "en_US";
        package_->setStore(std::move(store));
        package_->setAccessories(accessories(partNumbers));
        testsupport::drainMainLoop();
    }
    ~AccessoryPackage()
    {
        package_->close();
        testsupport::drainMainLoop();
    }
    AccessoryPackage(const AccessoryPackage&) = delete;
    AccessoryPackage& operator=(const AccessoryPackage&) = delete;

    const std::shared_ptr<vitrane::core::Package>& package() const { return package_; }
    std::shared_ptr<vitrane::core::PackageContentProvider> provider(
        std::optional<std::string> binding = std::nullopt) const
    {
        return vitrane::core::PackageContentProvider::make(package_, std::move(binding));
    }

private:
    testsupport::TempFolder folder_{"synced-accessories"};
    std::shared_ptr<vitrane::core::Package> package_;
};

// A synced-accessories node with the settings and the given children.
inline std::shared_ptr<vitrane::ui::ViewData> accessoriesNode(
    const vitrane::core::SyncedAccessoriesProviderData& settings, vitrane::ui::ViewDataList children = {})
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::custom);
    node->setContent("syncedAccessoriesProvider");
    const auto text = foundation::coding::encode(settings).value();
    node->setGeneralData({text.begin(), text.end()});
    node->setViews(std::move(children));
    return node;
}

} // namespace syncedaccessoriestest
