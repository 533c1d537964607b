#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vitrane::core {

// Whether the process was started by an automated test run, from its command-line arguments. A
// match is a whole argument, case-sensitive (the program path counts as one).
struct LaunchArguments {
    static constexpr std::string_view underLogicTest = "-systemIsUnderLogicTest";
    static constexpr std::string_view underUITest = "-systemIsUnderUITest";

    // The program's main hands its arguments over at start; until then the process's own command
    // line is read.
    static void capture(int argc, const char* const* argv);
    static void capture(std::vector<std::string> arguments);
    static std::vector<std::string> arguments();

    static bool isLaunchArgumentPresent(std::string_view argument);
    static bool isUnderLogicTest();
    static bool isUnderUITest();
    static bool isUnderTest();
};

} // namespace vitrane::core
