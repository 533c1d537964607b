#pragma once

#include <string>

#include "content/records/tests/FolderRecordTestSupport.h"

namespace componenttests {

using namespace recordtests;

// The local data record of the current form, as its properties file holds it.
inline std::string propertiesWithRecord(const std::string& record, const std::string& extra = "")
{
    return propertiesHolding("com.vastel.vitrane.component.data", record, extra);
}

inline std::string settingsText(const std::string& name)
{
    return R"({"name":")" + name + R"(","currentUser":"editor"})";
}

} // namespace componenttests
