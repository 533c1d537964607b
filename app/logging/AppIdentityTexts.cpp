#include "app/logging/AppIdentityTexts.h"

#include <fstream>
#include <sstream>

#include <boost/json.hpp>

#include "app/localization/LocalizationManager.h"
#include "app/support/AppResources.h"
#include "platform/identity/AppIdentity.h"

namespace vitrane::app {

namespace {

// A translation table is small; anything larger is not read.
constexpr std::uintmax_t maxTableBytes = 8 * 1024 * 1024;

} // namespace

std::optional<std::string> localizedDisplayName(
    const std::optional<std::filesystem::path>& resourcesFolder, const std::string& localeIdentifier)
{
    if (!resourcesFolder || localeIdentifier.empty())
        return std::nullopt;
    const auto file = *resourcesFolder / (localeIdentifier + ".json");
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > maxTableBytes)
        return std::nullopt;
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    boost::system::error_code parseError;
    const auto value = boost::json::parse(text.str(), parseError);
    if (parseError || !value.is_object())
        return std::nullopt;
    const auto* name = value.as_object().if_contains("CFBundleDisplayName");
    if (!name || !name->is_string())
        return std::nullopt;
    return std::string(name->as_string());
}

const std::string& appDisplayName()
{
    static const std::string name
        = localizedDisplayName(appResourcesFolder(), LocalizationManager::currentLocaleIdentifier()).value_or("Scovel");
    return name;
}

const std::string& appShortVersion()
{
    static const std::string version = platform::AppIdentity::current().version;
    return version;
}

const std::string& appBuildNumber()
{
    static const std::string build = platform::AppIdentity::current().build;
    return build;
}

} // namespace vitrane::app
