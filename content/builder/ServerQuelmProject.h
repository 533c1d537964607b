#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/model/QuelmProject.h"
#include "foundation/coding/Codable.h"

namespace vitrane::core {

// One entry of the server's project list. A source that is missing or none of the known values
// does not fail the project: it reads as absent and is reported as an error system event.
struct ServerQuelmProject {
    std::string description;
    std::map<std::string, std::vector<std::string>> localesWithProducts;
    std::int64_t id = 0;
    std::string name;
    DSGroup group;
    std::optional<ProjectContentSource> source;

    bool operator==(const ServerQuelmProject&) const = default;

    static const foundation::coding::RecordCoding<ServerQuelmProject>& coding();
};

} // namespace vitrane::core
