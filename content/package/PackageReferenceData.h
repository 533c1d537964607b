#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/model/DeviceType.h"
#include "content/model/QuelmProject.h"

namespace vitrane::core {

// What the package settings read of the system's reference data: the sub-families of the United
// States product families and the known marketing projects. The process-wide source reads the
// system data service (its published lists on the main queue: a reader on another thread waits
// for the main queue); it can be replaced as a whole.
class PackageReferenceData {
public:
    using Project = std::shared_ptr<const QuelmProject>;

    virtual ~PackageReferenceData() = default;

    // The sub-classes (code and name) of the first United States product family with this name, in
    // their order; none without such a family.
    virtual std::vector<DeviceType> subFamiliesOfUSFamily(const std::string& familyName) const = 0;
    // The known projects, in the service's order.
    virtual std::vector<Project> quelmProjects() const = 0;
    // The first known project with this id; null when there is none.
    virtual Project quelmProject(std::int64_t id) const = 0;

    // The source in force (safe from any thread).
    static std::shared_ptr<const PackageReferenceData> current();
    // Null restores the system data service.
    static void setCurrent(std::shared_ptr<const PackageReferenceData> source);
};

} // namespace vitrane::core
