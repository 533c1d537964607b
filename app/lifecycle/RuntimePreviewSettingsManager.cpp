#include "app/lifecycle/RuntimePreviewSettingsManager.h"

#include <string>
#include <utility>

#include "app/lifecycle/Lifecycle.h"
#include "content/package/Package.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::app {

RuntimePreviewSettingsManager::RuntimePreviewSettingsManager(std::weak_ptr<Lifecycle> lifecycle)
    : lifecycle_(std::move(lifecycle))
{
}

bool RuntimePreviewSettingsManager::differsFromApplied(const core::RuntimePreviewSettings& settings) const
{
    return !applied_ || !(*applied_ == settings);
}

bool RuntimePreviewSettingsManager::changesHeroProductsOrCountry(const core::RuntimePreviewSettings& settings) const
{
    if (!applied_)
        return true;
    if (!(applied_->heroProducts == settings.heroProducts))
        return true;
    const auto& before = applied_->country;
    const auto& after = settings.country;
    return before.countryCode3L != after.countryCode3L || before.countryCode2L != after.countryCode2L;
}

std::optional<RuntimePreviewSettingsManagerError> RuntimePreviewSettingsManager::applyRuntimePreviewSettings(
    const core::RuntimePreviewSettings& settings, std::function<void()> completion)
{
    if (!differsFromApplied(settings))
        return RuntimePreviewSettingsManagerError::settingsIdentical;
    applyRuntimePreviewSettings(settings).onCompleteOnMain(
        [completion = std::move(completion)](const std::optional<RuntimePreviewSettingsManagerError>&) {
            // A refusal on the main queue is dropped: the caller has been answered already.
            if (completion)
                completion();
        });
    return std::nullopt;
}

foundation::Future<std::optional<RuntimePreviewSettingsManagerError>>
RuntimePreviewSettingsManager::applyRuntimePreviewSettings(core::RuntimePreviewSettings settings)
{
    foundation::Future<std::optional<RuntimePreviewSettingsManagerError>> future;
    platform::DispatchQueue::main().async(
        [weak = weak_from_this(), settings = std::move(settings), future]() mutable {
            const auto self = weak.lock();
            future.complete(self ? self->apply(std::move(settings)) : std::nullopt);
        });
    return future;
}

std::optional<RuntimePreviewSettingsManagerError> RuntimePreviewSettingsManager::apply(
    core::RuntimePreviewSettings settings)
{
    if (!differsFromApplied(settings))
        return RuntimePreviewSettingsManagerError::settingsIdentical;
    if (changesHeroProductsOrCountry(settings)) {
        applied_ = std::move(settings);
        return std::nullopt;
    }
    const auto previousDeviceType = applied_ ? std::optional<std::string>(applied_->zmmDeviceType) : std::nullopt;
    const std::string deviceType = settings.zmmDeviceType;
    applied_ = std::move(settings);
    const auto lifecycle = lifecycle_.lock();
    if (!lifecycle || !lifecycle->rootViewController())
        return std::nullopt;
    const auto package = lifecycle->rootViewController()->currentPackage();
    if (package && previousDeviceType != deviceType)
        lifecycle->updateAttractLoops(*package);
    return std::nullopt;
}

} // namespace vitrane::app
