#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

// The records of a feature-flag catalogue and the rule that decides whether a flag is offered on
// this installation. The flag, section and catalogue records are templates over the group test of
// that rule, so that the content library's copy (content/featureflags/) shares their fields and
// coding (FeatureFlagCoding.h) and differs only in that test.
namespace foundation::featureflags {

// Reads a version text as one number in the C locale, as strtod reads it (hexadecimal numbers,
// "inf" and "nan" included): absent when the text is empty, starts with white space or has
// anything left over.
std::optional<double> readVersion(std::string_view text);

// Who is responsible for a flag. The address is kept as written.
struct FeatureFlagOwner {
    std::string name;
    std::string url;

    bool operator==(const FeatureFlagOwner&) const = default;
    // "name", "url" required.
    static const foundation::coding::RecordCoding<FeatureFlagOwner>& coding();
};

// When a flag is offered: versions are texts read by readVersion().
struct FeatureFlagAvailability {
    std::string available; // the first version that offers the flag
    std::optional<std::string> deprecated; // the first version that no longer does
    std::vector<std::string> groups; // the configuration-profile groups offered the flag
    bool obsolete = false; // withdrawn

    bool operator==(const FeatureFlagAvailability&) const = default;
    // "available", "groups", "obsolete" required; "deprecated" optional, left out when absent.
    static const foundation::coding::RecordCoding<FeatureFlagAvailability>& coding();

    // Whether the flag is offered at the application version, the group test given: the
    // application version and `available` must read, the version must be below a readable
    // `deprecated` (an unreadable one sets no bound) and at least `available`, the group test
    // must pass and the flag must not be obsolete.
    bool allows(std::string_view applicationVersion,
        const std::function<bool(const std::vector<std::string>&)>& groupTest) const;
    // The same at the application identity's version.
    bool allows(const std::function<bool(const std::vector<std::string>&)>& groupTest) const;
};

// One flag; identifiable by an id that is new for every flag made or decoded and never coded.
template <typename GroupRule> class BasicFeatureFlag {
public:
    std::string name;
    std::optional<std::string> description;
    std::string identifier; // the stable key of the flag's override
    FeatureFlagAvailability availability;
    std::vector<std::string> options;
    bool requiresRestart = false;
    FeatureFlagOwner owner;

    const UUID& id() const { return id_; }
    // Computed on every call.
    bool isAvailable() const { return availability.allows(&GroupRule::matches); }

    bool operator==(const BasicFeatureFlag&) const = default;
    // "name", "identifier", "availability", "options", "requiresRestart", "owner" required;
    // "description" optional, left out when absent.
    static const foundation::coding::RecordCoding<BasicFeatureFlag>& coding();

private:
    UUID id_ = UUID::random();
};

// A named group of flags; identifiable like a flag.
template <typename GroupRule> class BasicFeatureFlagSection {
public:
    using Flag = BasicFeatureFlag<GroupRule>;

    BasicFeatureFlagSection() = default;
    BasicFeatureFlagSection(std::string name, std::optional<std::string> description, std::vector<Flag> features)
        : name(std::move(name))
        , description(std::move(description))
        , features(std::move(features))
    {
    }

    std::string name;
    std::optional<std::string> description;
    std::vector<Flag> features;

    const UUID& id() const { return id_; }

    bool operator==(const BasicFeatureFlagSection&) const = default;
    // "name", "features" required; "description" optional, left out when absent.
    static const foundation::coding::RecordCoding<BasicFeatureFlagSection>& coding();

private:
    UUID id_ = UUID::random();
};

// A catalogue: its sections in catalogue order.
template <typename GroupRule> struct BasicFeatureFlagData {
    std::vector<BasicFeatureFlagSection<GroupRule>> sections;

    bool operator==(const BasicFeatureFlagData&) const = default;
    // "sections" required.
    static const foundation::coding::RecordCoding<BasicFeatureFlagData>& coding();
};

// The group test of this library: the first group equal (exactly) to the raw value of an active
// configuration profile passes.
struct ActiveProfilesGroupRule {
    static bool matches(const std::vector<std::string>& groups);
};

using FeatureFlag = BasicFeatureFlag<ActiveProfilesGroupRule>;
using FeatureFlagSection = BasicFeatureFlagSection<ActiveProfilesGroupRule>;
using FeatureFlagData = BasicFeatureFlagData<ActiveProfilesGroupRule>;

extern template class BasicFeatureFlag<ActiveProfilesGroupRule>;
extern template class BasicFeatureFlagSection<ActiveProfilesGroupRule>;
extern template struct BasicFeatureFlagData<ActiveProfilesGroupRule>;

} // namespace foundation::featureflags
