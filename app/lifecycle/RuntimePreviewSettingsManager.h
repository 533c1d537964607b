#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/ports/LifecyclePorts.h"
#include "content/package/RuntimePreviewSettings.h"
#include "foundation/future/Future.h"

namespace vitrane::app {

class Lifecycle;

// The builder's runtime preview settings last applied: the store, country, products and media
// device type the previewed package is shown under. A change of the media device type alone
// refreshes the shown package's attract loops. Main queue only.
class RuntimePreviewSettingsManager final : public LifecycleRuntimePreviewSettings,
                                            public std::enable_shared_from_this<RuntimePreviewSettingsManager> {
public:
    explicit RuntimePreviewSettingsManager(std::weak_ptr<Lifecycle> lifecycle);

    const std::optional<core::RuntimePreviewSettings>& appliedRuntimePreviewSettings() const { return applied_; }
    // Records settings without acting on them (the settings of a document just opened).
    void setAppliedRuntimePreviewSettings(core::RuntimePreviewSettings settings) { applied_ = std::move(settings); }

    // Refuses settings equal to the applied ones at once; otherwise applies them on a later turn of
    // the main queue and then calls the completion (also when that application refuses them).
    std::optional<RuntimePreviewSettingsManagerError> applyRuntimePreviewSettings(
        const core::RuntimePreviewSettings& settings, std::function<void()> completion) override;
    // Applies the settings on the main queue; completes there with the refusal, or nothing.
    foundation::Future<std::optional<RuntimePreviewSettingsManagerError>> applyRuntimePreviewSettings(
        core::RuntimePreviewSettings settings);

    // True when none are applied or the applied ones are not equal.
    bool differsFromApplied(const core::RuntimePreviewSettings& settings) const;
    // True when none are applied, or the hero products (in order) or the country differ.
    bool changesHeroProductsOrCountry(const core::RuntimePreviewSettings& settings) const;

private:
    std::optional<RuntimePreviewSettingsManagerError> apply(core::RuntimePreviewSettings settings);

    std::weak_ptr<Lifecycle> lifecycle_;
    std::optional<core::RuntimePreviewSettings> applied_;
};

} // namespace vitrane::app
