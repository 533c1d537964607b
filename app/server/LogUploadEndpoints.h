#pragma once

#include <filesystem>
#include <string>

#include "content/backend/Endpoint.h"

namespace vitrane::app::endpoints {

using vitrane::core::Endpoint;

// One zipped log archive sent as the multipart part "file" ("application/zip", the archive's
// file name) with the device's serial number, without authorisation.
Endpoint logUpload(const std::filesystem::path& zipURL, const std::string& serialNumber, const std::string& path,
    const std::string& errorDescription);
// "/zuul/api/v1/logs/user-event": analytics logs.
Endpoint userEventLogUpload(const std::filesystem::path& zipURL, const std::string& serialNumber);
// "/api/v1/logs/system-event": system-event logs.
Endpoint systemEventLogUpload(const std::filesystem::path& zipURL, const std::string& serialNumber);

} // namespace vitrane::app::endpoints
