// Feature-flag catalogues and versions from arbitrary bytes: whatever decodes as a catalogue
// writes, reads back to the same fields (ids are new on every reading) and writes the same text;
// the availability rule takes any version texts and keeps its bounds.
#include "foundation/featureflags/ActiveConfigurationProfiles.h"
#include "foundation/featureflags/FeatureFlag.h"
#include "fuzz/FuzzSupport.h"
#include "platform/identity/AppIdentity.h"

namespace {

using namespace foundation::featureflags;

enum class FuzzProfile { qa };
constexpr auto rawValues(FuzzProfile)
{
    return foundation::rawValueTable<FuzzProfile>({{FuzzProfile::qa, "qa"}});
}
std::string_view certificateName(FuzzProfile)
{
    return "qa";
}

bool sameFlagFields(const FeatureFlag& a, const FeatureFlag& b)
{
    return a.name == b.name && a.description == b.description && a.identifier == b.identifier
        && a.availability == b.availability && a.options == b.options && a.requiresRestart == b.requiresRestart
        && a.owner == b.owner;
}

bool sameFields(const FeatureFlagData& a, const FeatureFlagData& b)
{
    if (a.sections.size() != b.sections.size())
        return false;
    for (std::size_t i = 0; i < a.sections.size(); ++i) {
        const auto& x = a.sections[i];
        const auto& y = b.sections[i];
        if (x.name != y.name || x.description != y.description || x.features.size() != y.features.size())
            return false;
        for (std::size_t j = 0; j < x.features.size(); ++j) {
            if (!sameFlagFields(x.features[j], y.features[j]))
                return false;
        }
    }
    return true;
}

void checkVersion(std::string_view text)
{
    const auto read = readVersion(text);
    if (read)
        fuzz::check(!text.empty() && text.front() != ' ' && text.back() != ' ', "a read version is one number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    fuzz::checkRoundTrip<FeatureFlagData>(text, foundation::coding::DateStrategy::iso8601, sameFields);

    // Three lines: the application version, "available" and "deprecated".
    fuzz::Input input(data, size);
    const auto application = input.line();
    const auto available = input.line();
    const auto deprecated = input.line();
    for (const auto version : {application, available, deprecated})
        checkVersion(version);
    FeatureFlagAvailability availability{std::string(available), std::string(deprecated), {"qa"}, false};
    const auto groups = [](const std::vector<std::string>&) { return true; };
    const bool offered = availability.allows(application, groups);
    const auto app = readVersion(application);
    const auto lowest = readVersion(available);
    const auto bound = readVersion(deprecated);
    const bool expected = app && lowest && *app >= *lowest && !(bound && *app >= *bound);
    fuzz::check(offered == expected, "availability is the conjunction of its bounds");
    availability.obsolete = true;
    fuzz::check(!availability.allows(application, groups), "an obsolete flag is never offered");

    // Through the application identity and the list of active profiles.
    FeatureFlag flag;
    flag.availability = {std::string(available), std::nullopt, {"qa"}, false};
    platform::ScopedAppIdentity identity([&] {
        platform::AppIdentity made;
        made.version = std::string(application);
        return made;
    }());
    fuzz::check(!flag.isAvailable(), "no active profile, no flag");
    ActiveConfigurationProfiles::set({FuzzProfile::qa});
    fuzz::check(flag.isAvailable() == (app && lowest && *app >= *lowest), "an active group offers the flag");
    ActiveConfigurationProfiles::set({});
    return 0;
}
