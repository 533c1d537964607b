#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/featureflags/FeatureFlag.h"

namespace platform {
class UserDefaults;
}

namespace foundation::featureflags {

// Keeps whether flags are switched on in a user-defaults store: a flag that is on holds true
// under "FF_" + its identifier, a flag that is off has no key. Answers from the store alone,
// whatever the flag's availability. Relies on the store for use from several threads.
class FeatureFlagService {
public:
    explicit FeatureFlagService(std::shared_ptr<platform::UserDefaults> defaults);

    const std::shared_ptr<platform::UserDefaults>& defaults() const { return defaults_; }
    const std::string& featureFlagPrefix() const { return featureFlagPrefix_; }

    // Stores true, or removes the key; then calls the completion (when given) once, at once,
    // with true.
    void setFlag(const FeatureFlag& flag, bool enabled, const std::function<void(bool)>& completion = {});
    bool isEnabled(const FeatureFlag& flag) const;
    // The catalogue of the JSON bytes; empty without bytes or when they do not decode (then the
    // store is left alone). The keys of obsolete flags of a decoded catalogue are removed.
    FeatureFlagData loadFeatureFlags(const std::optional<std::string_view>& json);
    // Removes the key of every obsolete flag of the catalogue.
    void removeObsoleteOverrides(const FeatureFlagData& catalogue);
    // Removes every key of the store that begins with "FF_" (exactly; "ff_" stays).
    void resetAllOverrides();
    bool isEnabled(std::string_view identifier) const;

private:
    std::string key(std::string_view identifier) const { return featureFlagPrefix_ + std::string(identifier); }

    std::shared_ptr<platform::UserDefaults> defaults_;
    const std::string featureFlagPrefix_ = "FF_";
};

} // namespace foundation::featureflags
