#include "foundation/featureflags/FeatureFlag.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "foundation/featureflags/ActiveConfigurationProfiles.h"
#include "foundation/featureflags/FeatureFlagCoding.h"
#include "platform/identity/AppIdentity.h"

namespace foundation::featureflags {

namespace {

// The C locale, made once: strtod_l reads with it whatever locale the program has set.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<double> readVersion(std::string_view text)
{
    if (text.empty() || isSpace(text.front()))
        return std::nullopt;
    const std::string terminated(text); // a zero byte inside the text is left over
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, cLocale());
    if (end != terminated.c_str() + terminated.size() || end == terminated.c_str())
        return std::nullopt;
    return value;
}

const foundation::coding::RecordCoding<FeatureFlagOwner>& FeatureFlagOwner::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<FeatureFlagOwner> table(
        required("name", &FeatureFlagOwner::name), required("url", &FeatureFlagOwner::url));
    return table;
}

const foundation::coding::RecordCoding<FeatureFlagAvailability>& FeatureFlagAvailability::coding()
{
    using namespace foundation::coding;
    using A = FeatureFlagAvailability;
    static const RecordCoding<A> table(required("available", &A::available), optional("deprecated", &A::deprecated),
        required("groups", &A::groups), required("obsolete", &A::obsolete));
    return table;
}

bool FeatureFlagAvailability::allows(
    std::string_view applicationVersion, const std::function<bool(const std::vector<std::string>&)>& groupTest) const
{
    const auto application = readVersion(applicationVersion);
    if (!application)
        return false;
    const auto lowest = readVersion(available);
    if (!lowest)
        return false;
    if (deprecated) {
        if (const auto bound = readVersion(*deprecated); bound && *application >= *bound)
            return false;
    }
    if (!groupTest(groups))
        return false;
    return *application >= *lowest && !obsolete;
}

bool FeatureFlagAvailability::allows(const std::function<bool(const std::vector<std::string>&)>& groupTest) const
{
    return allows(platform::AppIdentity::current().version, groupTest);
}

bool ActiveProfilesGroupRule::matches(const std::vector<std::string>& groups)
{
    bool matched = false;
    ActiveConfigurationProfiles::read([&](const std::vector<AnyConfigurationProfile>& profiles) {
        for (const auto& group : groups) {
            for (const auto& profile : profiles) {
                if (group == profile.rawValue()) {
                    matched = true;
                    return;
                }
            }
        }
    });
    return matched;
}

template class BasicFeatureFlag<ActiveProfilesGroupRule>;
template class BasicFeatureFlagSection<ActiveProfilesGroupRule>;
template struct BasicFeatureFlagData<ActiveProfilesGroupRule>;

} // namespace foundation::featureflags
