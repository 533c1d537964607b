#include "content/support/LaunchArguments.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/support/NoDestructor.h"

namespace vitrane::core {

namespace {

struct CapturedArguments {
    std::mutex mutex;
    std::optional<std::vector<std::string>> arguments;
};

CapturedArguments& captured()
{
    static platform::NoDestructor<CapturedArguments> arguments;
    return *arguments;
}

// The arguments the process was started with: NUL-separated in /proc/self/cmdline.
std::vector<std::string> commandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find('\0', start);
        arguments.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

} // namespace

void LaunchArguments::capture(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    capture(std::move(arguments));
}

void LaunchArguments::capture(std::vector<std::string> arguments)
{
    auto& state = captured();
    std::lock_guard lock(state.mutex);
    state.arguments = std::move(arguments);
}

std::vector<std::string> LaunchArguments::arguments()
{
    auto& state = captured();
    {
        std::lock_guard lock(state.mutex);
        if (state.arguments)
            return *state.arguments;
    }
    return commandLine();
}

bool LaunchArguments::isLaunchArgumentPresent(std::string_view argument)
{
    const auto all = arguments();
    return std::find(all.begin(), all.end(), argument) != all.end();
}

bool LaunchArguments::isUnderLogicTest()
{
    return isLaunchArgumentPresent(underLogicTest);
}

bool LaunchArguments::isUnderUITest()
{
    return isLaunchArgumentPresent(underUITest);
}

bool LaunchArguments::isUnderTest()
{
    const auto all = arguments();
    return std::any_of(all.begin(), all.end(),
        [](const std::string& argument) { return argument == underLogicTest || argument == underUITest; });
}

} // namespace vitrane::core
