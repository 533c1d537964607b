#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/utilities/UUID.h"

namespace pagetests {

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A one-node view tree with a name.
inline std::string viewTree(
    const std::string& name, const std::string& identifier = foundation::UUID::random().uuidString())
{
    return R"({"identifier":")" + identifier + R"(","viewType":"stack","name":")" + name + R"("})";
}

// A JSON string holding the text.
inline std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// A properties file holding the local data record.
inline std::string propertiesWithRecord(const std::string& record, const std::string& extra = "")
{
    return R"({"com.vastel.vitrane.page.data":)" + quoted(record) + extra + "}";
}

inline std::string settingsText(const std::string& name, const std::string& extra = "")
{
    return R"({"name":")" + name + R"(","currentUser":7)" + extra + "}";
}

} // namespace pagetests
