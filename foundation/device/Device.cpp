#include "foundation/device/Device.h"

#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "platform/system/WifiInterface.h"

namespace foundation {
namespace {

// A value of a KEY=VALUE file (os-release, machine-info), unquoted.
std::optional<std::string> keyValue(const char* path, std::string_view key)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') {
            continue;
        }
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

// The number of leading dotted numbers of a version text ("12.11" has 2).
int numberCount(std::string_view version)
{
    int count = 0;
    std::size_t position = 0;
    while (position < version.size() && std::isdigit(static_cast<unsigned char>(version[position]))) {
        ++count;
        while (position < version.size() && std::isdigit(static_cast<unsigned char>(version[position]))) {
            ++position;
        }
        if (position + 1 >= version.size() || version[position] != '.') {
            break;
        }
        ++position;
    }
    return count;
}

// True when `fuller` states the release of `version` with more numbers:
// "12.11" refines "12", "13.1" does not.
bool refines(std::string_view fuller, std::string_view version)
{
    const int numbers = numberCount(version);
    if (numbers == 0 || numberCount(fuller) <= numbers) {
        return false;
    }
    const auto head = version.substr(0, version.find_first_not_of("0123456789."));
    return fuller.substr(0, head.size()) == head && fuller.size() > head.size() && fuller[head.size()] == '.';
}

} // namespace

std::string Device::name()
{
    if (auto pretty = keyValue("/etc/machine-info", "PRETTY_HOSTNAME"); pretty && !pretty->empty()) {
        return *pretty;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) {
        return "";
    }
    return host;
}

std::string Device::operatingSystemVersion()
{
    return operatingSystemVersion("");
}

std::string Device::operatingSystemVersion(const std::string& root)
{
    std::string osRelease;
    std::optional<std::string> stated;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        osRelease = root + path;
        stated = keyValue(osRelease.c_str(), "VERSION_ID");
        if (stated && !stated->empty()) {
            break;
        }
    }
    if (!stated || stated->empty()) {
        struct utsname system { };
        return formatVersion(::uname(&system) == 0 ? system.release : "");
    }
    // VERSION_ID may name only the major release ("12"). What states the same
    // release more fully wins: VERSION ("22.04.3 LTS (...)") or Debian's
    // /etc/debian_version ("12.11"; "trixie/sid" and the like are no version).
    std::string best = *stated;
    std::vector<std::string> fuller;
    if (auto version = keyValue(osRelease.c_str(), "VERSION")) {
        fuller.push_back(*version);
    }
    std::ifstream debian(root + "/etc/debian_version");
    if (std::string line; std::getline(debian, line)) {
        fuller.push_back(line);
    }
    for (const auto& candidate : fuller) {
        if (refines(candidate, best)) {
            best = candidate;
        }
    }
    return formatVersion(best);
}

std::string Device::formatVersion(std::string_view version)
{
    long parts[3] = {0, 0, 0};
    std::size_t position = 0;
    for (int index = 0; index < 3; ++index) {
        if (position >= version.size() || !std::isdigit(static_cast<unsigned char>(version[position]))) {
            break;
        }
        long value = 0;
        while (position < version.size() && std::isdigit(static_cast<unsigned char>(version[position]))) {
            value = value < 100'000'000 ? value * 10 + (version[position] - '0') : value;
            ++position;
        }
        parts[index] = value;
        if (position >= version.size() || version[position] != '.') {
            break;
        }
        ++position;
    }
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

std::string Device::wifiNetworkName(const std::string& busAddress)
{
    auto wifi = platform::defaultWifiInterface(busAddress);
    return wifi ? wifi->networkName : "";
}

std::string Device::wifiHardwareAddress(const std::string& busAddress)
{
    auto wifi = platform::defaultWifiInterface(busAddress);
    return wifi ? wifi->hardwareAddress : "";
}

} // namespace foundation
