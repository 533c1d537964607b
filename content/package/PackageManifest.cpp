#include "content/package/PackageManifest.h"

#include <optional>

#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

std::string plainOr(const std::string& name, std::string_view fallback)
{
    return isPlainFileName(name) ? name : std::string(fallback);
}

// An optional key that reads as the default when missing or null and is always written.
template <auto Member> auto defaultedName(const char* key, std::string_view fallback)
{
    using namespace foundation::coding;
    using M = PackageManifest;
    return optional(key,
        accessor<M>([](const M& m) { return std::optional<std::string>(m.*Member); },
            [fallback](M& m, std::optional<std::string> name) { m.*Member = name.value_or(std::string(fallback)); }));
}

} // namespace

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::string PackageManifest::assetsDirectoryName() const
{
    return plainOr(assetsDirectory, defaultAssetsDirectory);
}

std::string PackageManifest::packageStringsName() const
{
    return plainOr(packageStrings, defaultPackageStrings);
}

std::string PackageManifest::packagePropertiesName() const
{
    return plainOr(packageProperties, defaultPackageProperties);
}

std::string PackageManifest::packageWebsitesName() const
{
    return plainOr(packageWebsites, defaultPackageWebsites);
}

const foundation::coding::RecordCoding<PackageManifest>& PackageManifest::coding()
{
    using namespace foundation::coding;
    using M = PackageManifest;
    static const RecordCoding<M> table(
        optional("version",
            accessor<M>([](const M& m) { return std::optional<std::int64_t>(m.version); },
                [](M& m, std::optional<std::int64_t> version) { m.version = version.value_or(1); })),
        required("packageVersion", &M::packageVersion), required("identifier", &M::identifier),
        defaultedName<&M::packageStrings>("packageStrings", defaultPackageStrings),
        defaultedName<&M::assetsDirectory>("assetsDirectory", defaultAssetsDirectory),
        defaultedName<&M::packageProperties>("packageProperties", defaultPackageProperties),
        defaultedName<&M::packageWebsites>("packageWebsites", defaultPackageWebsites));
    return table;
}

} // namespace vitrane::core
