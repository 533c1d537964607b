// The configuration's outside input, the first byte picking which: 0, property-list bytes as the
// stored server copy (what loads is stored, reloaded and reads back equal; a binary list holding a
// NUL in a text or key never loads); 1, a configuration response body (an object that parses is
// stored as a list that reads back equal); 2, a server error body (what decodes encodes and decodes
// equal, and always has a display message).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/configuration/Configuration.h"
#include "app/errors/ServerErrorResponse.h"
#include "foundation/coding/Coding.h"
#include "foundation/utilities/PropertyListBytes.h"
#include "fuzz/FuzzSupport.h"

namespace {

using vitrane::app::BaseConfiguration;
using vitrane::app::PropertyListValue;

// The run's folder, with the shipped configuration in its "resources".
const std::filesystem::path& workFolder()
{
    static const std::filesystem::path& folder = []() -> const std::filesystem::path& {
        const auto& path = fuzz::processFolder("configuration-fuzz");
        std::filesystem::create_directories(path / "resources");
        std::ofstream(path / "resources" / "Configuration.plist", std::ios::binary)
            << *vitrane::app::xmlPropertyList(PropertyListValue::Dictionary{{"Shipped", true}});
        return path;
    }();
    return folder;
}

void storedCopy(std::string_view bytes)
{
    const auto packages = workFolder() / "packages";
    std::filesystem::create_directories(packages);
    std::ofstream(packages / "Configuration.plist", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const BaseConfiguration::Dictionary shipped{{"Shipped", true}};
    BaseConfiguration first("Configuration.plist", packages, "Configuration", workFolder() / "resources");
    first.loadServerConfiguration();
    const auto loaded = first.dictionary();
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (foundation::binaryPropertyListHoldsNul(raw))
        fuzz::check(loaded == shipped, "a binary list with a NUL in a text is not loaded");
    if (loaded == shipped)
        return;
    bool stored = false;
    first.saveServerConfiguration(loaded, "fuzz", [&](bool done) { stored = done; });
    if (first.dictionary() != loaded || !stored)
        std::abort();
    BaseConfiguration second("Configuration.plist", packages, "Configuration", workFolder() / "resources");
    second.loadServerConfiguration();
    if (second.dictionary() != loaded)
        std::abort();
}

void responseBody(std::string_view body)
{
    const auto parsed = vitrane::app::Configuration::parseConfigurationBody(body);
    const auto* dictionary = std::get_if<BaseConfiguration::Dictionary>(&parsed);
    if (!dictionary)
        return;
    const PropertyListValue clean = BaseConfiguration::removingNulls(*dictionary);
    // A text holding NUL cannot stand in a list; such a configuration is refused when stored.
    const auto written = vitrane::app::binaryPropertyList(clean);
    if (!written)
        return;
    if (vitrane::app::readPropertyList(*written) != clean)
        std::abort();
}

void serverErrorBody(std::string_view body)
{
    const auto decoded = foundation::coding::decode<vitrane::app::ServerErrorResponse>(body);
    if (decoded.isFailure())
        return;
    if (decoded.value().displayMessage().empty())
        std::abort();
    const auto encoded = foundation::coding::encode(decoded.value());
    if (encoded.isFailure())
        std::abort();
    const auto again = foundation::coding::decode<vitrane::app::ServerErrorResponse>(encoded.value());
    if (again.isFailure() || again.value() != decoded.value())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        storedCopy(rest);
        break;
    case 1:
        responseBody(rest);
        break;
    default:
        serverErrorBody(rest);
        break;
    }
    return 0;
}
