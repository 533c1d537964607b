#include "content/package/PackageReferenceData.h"

#include <algorithm>
#include <mutex>

#include "content/dataservices/SystemDataService.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

namespace {

// Its published lists change on the main queue, so they are read there.
template <typename F> auto onMainQueue(F read)
{
    if (platform::DispatchQueue::isMainThread())
        return read();
    decltype(read()) value;
    platform::DispatchQueue::main().sync([&] { value = read(); });
    return value;
}

// The system data service.
class ServiceReferenceData final : public PackageReferenceData {
public:
    std::vector<DeviceType> subFamiliesOfUSFamily(const std::string& familyName) const override
    {
        return onMainQueue([&] {
            std::vector<DeviceType> offered;
            const auto& families = SystemDataService::shared()->productFamilies().get();
            const auto us = families.find(Country::unitedStates());
            if (us == families.end())
                return offered;
            const auto family = std::find_if(us->second.begin(), us->second.end(),
                [&](const ProductFamily& candidate) { return candidate.name == familyName; });
            if (family == us->second.end())
                return offered;
            for (const auto& subclass : family->subclasses)
                offered.push_back({subclass.code, subclass.name});
            return offered;
        });
    }
    std::vector<Project> quelmProjects() const override
    {
        return onMainQueue([] {
            const auto& projects = SystemDataService::shared()->quelmProjects().get();
            return std::vector<Project>(projects.begin(), projects.end());
        });
    }
    Project quelmProject(std::int64_t id) const override { return SystemDataService::shared()->quelmProjectWithID(id); }
};

std::mutex sourceMutex;

std::shared_ptr<const PackageReferenceData>& installedSource()
{
    static std::shared_ptr<const PackageReferenceData> source;
    return source;
}

std::shared_ptr<const PackageReferenceData> defaultSource()
{
    static const auto source = std::make_shared<const ServiceReferenceData>();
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
