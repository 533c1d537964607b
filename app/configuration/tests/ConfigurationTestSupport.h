#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/configuration/PropertyList.h"

namespace configuration_tests {

// Writes a dictionary as an XML property list.
inline void writeList(const std::filesystem::path& file, const vitrane::app::PropertyListValue::Dictionary& dictionary)
{
    std::filesystem::create_directories(file.parent_path());
    const auto text = vitrane::app::xmlPropertyList(dictionary);
    ASSERT_TRUE(text);
    std::ofstream(file, std::ios::binary) << *text;
}

inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

} // namespace configuration_tests
