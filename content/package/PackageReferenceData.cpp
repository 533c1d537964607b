#include "content/package/PackageReferenceData.h"

#include <mutex>

namespace vitrane::core {

namespace {

// Until the system data service is wired in: nothing is known.
class NoReferenceData final : public PackageReferenceData {
public:
    std::vector<DeviceType> subFamiliesOfUSFamily(const std::string&) const override { return {}; }
    std::vector<Project> quelmProjects() const override { return {}; }
    Project quelmProject(std::int64_t) const override { return nullptr; }
};

std::mutex sourceMutex;

std::shared_ptr<const PackageReferenceData>& installedSource()
{
    static std::shared_ptr<const PackageReferenceData> source;
    return source;
}

std::shared_ptr<const PackageReferenceData> defaultSource()
{
    static const auto source = std::make_shared<const NoReferenceData>();
    return source;
}

} // namespace

std::shared_ptr<const PackageReferenceData> PackageReferenceData::current()
{
    std::lock_guard lock(sourceMutex);
    const auto& source = installedSource();
    return source ? source : defaultSource();
}

void PackageReferenceData::setCurrent(std::shared_ptr<const PackageReferenceData> source)
{
    std::lock_guard lock(sourceMutex);
    installedSource() = std::move(source);
}

} // namespace vitrane::core
