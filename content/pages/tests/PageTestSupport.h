#pragma once

#include <string>

#include "content/records/tests/FolderRecordTestSupport.h"

namespace pagetests {

using namespace recordtests;

// A properties file holding the local data record.
inline std::string propertiesWithRecord(const std::string& record, const std::string& extra = "")
{
    return propertiesHolding("com.vastel.vitrane.page.data", record, extra);
}

inline std::string settingsText(const std::string& name, const std::string& extra = "")
{
    return R"({"name":")" + name + R"(","currentUser":7)" + extra + "}";
}

} // namespace pagetests
