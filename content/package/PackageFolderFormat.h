#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/utilities/UUID.h"

namespace boost::json {
class object;
}

namespace vitrane::core {

// The names of the files and folders a package folder holds. Entries named by the manifest are
// read under the manifest's names but always written under these.
struct PackageFileNames {
    static constexpr std::string_view manifest = "manifest.json";
    static constexpr std::string_view localData = "localData.json";
    static constexpr std::string_view contentVersion = "contentVersion.json";
    static constexpr std::string_view stateProperties = "stateProperties.json";
    static constexpr std::string_view defaultContentActions = "defaultContentActions.json";
    static constexpr std::string_view productPriceCodes = "productPriceCodes.json";
    static constexpr std::string_view settings = "settings.json";
    static constexpr std::string_view status = "status.json";
    static constexpr std::string_view pageIdentifiers = "pageIdentifiers.json";
    static constexpr std::string_view componentIdentifiers = "componentIdentifiers.json";
    static constexpr std::string_view strings = "strings.json";
    static constexpr std::string_view properties = "properties.json";
    static constexpr std::string_view contentData = "content_data";
    static constexpr std::string_view combinedContentData = "contentData.json";
    static constexpr std::string_view data = "data.json";
    static constexpr std::string_view query = "query.json";
    static constexpr std::string_view creatorVersion = "creator_version.json";
    static constexpr std::string_view assets = "assets";
    static constexpr std::string_view websites = "websites";
    static constexpr std::string_view attachments = "Attachments";
};

// The entry of the properties file that holds the package's local data as a JSON text.
inline constexpr std::string_view packageDataKey = "com.vastel.vitrane.package.data";

// The string table of a strings file. Text that is not JSON, or whose top level is not an object
// or an array, fails; any top level but an object of texts reads as an empty table.
foundation::Result<std::map<std::string, std::string>, foundation::AnyError> parsePackageStrings(std::string_view text);
// Compact.
std::string packageStringsText(const std::map<std::string, std::string>& strings);

// The object of a properties file: text that is not JSON, or a top level that is neither an object
// nor an array, fails; an array reads as an empty object.
foundation::Result<boost::json::object, foundation::AnyError> parsePackagePropertiesObject(std::string_view text);
// The text under packageDataKey, when that entry is a JSON string.
std::optional<std::string> packageDataText(const boost::json::object& properties);
// The properties with the local data text under packageDataKey (the other entries as they are),
// compact. Without a text, an entry already there stays.
std::string packagePropertiesText(boost::json::object properties, const std::optional<std::string>& packageData);

// "pageIdentifiers.json": the identifiers as upper-case texts, greatest first, pretty-printed.
std::string pageIdentifiersText(std::vector<foundation::UUID> identifiers);
// The identifiers in the order found, either case.
foundation::Result<std::vector<foundation::UUID>, foundation::AnyError> parsePageIdentifiers(std::string_view text);

// A locale identifier that may name a file of "content_data": only letters, digits and "_@.-",
// not empty, without "..". Identifiers come from server answers, stores and actions.
bool isSafeLocaleIdentifier(std::string_view identifier);

} // namespace vitrane::core
