#include "viewengine/page/NavigationStackState.h"

#include <algorithm>

#include "platform/defaults/UserDefaults.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

namespace {

const std::string navigationStackEnabledKey = "navigationStackEnabledKey";

PagePresentationState::Page pageOf(const DestinationViewDescriptor& destination)
{
    return {destination.destinationViewID, destination.destinationViewName, false};
}

} // namespace

const DestinationViewDescriptor& DestinationViewDescriptor::defaultValue()
{
    static const DestinationViewDescriptor descriptor;
    return descriptor;
}

bool NavigationStackState::isNavigationStackEnabled()
{
    const auto defaults = platform::UserDefaults::standard();
    defaults->registerDefaults({{navigationStackEnabledKey, platform::DefaultsValue(true)}});
    return defaults->boolForKey(navigationStackEnabledKey);
}

void NavigationStackState::setNavigationStackPath(std::vector<DestinationViewDescriptor> path)
{
    auto old = navigationStackPath_.get();
    navigationStackPath_ = std::move(path);
    navigationStackPathDidChange(old);
}

void NavigationStackState::push(const DestinationViewDescriptor& destination)
{
    const auto& path = navigationStackPath();
    if (std::find(path.begin(), path.end(), destination) != path.end())
        return;
    auto grown = path;
    grown.push_back(destination);
    setNavigationStackPath(std::move(grown));
}

void NavigationStackState::pop(const std::optional<DestinationViewDescriptor>& destination)
{
    auto path = navigationStackPath();
    if (destination) {
        const auto found = std::find(path.begin(), path.end(), *destination);
        if (found == path.end())
            return;
        path.erase(found, path.end());
    } else {
        if (path.empty())
            return;
        path.pop_back();
    }
    setNavigationStackPath(std::move(path));
}

void NavigationStackState::navigationStackPathDidChange(const std::vector<DestinationViewDescriptor>& old)
{
    const auto& path = navigationStackPath();
    if (path.size() > old.size())
        pushedView_ = path.back();
    else if (path.size() < old.size()) {
        poppedView_ = old.back();
        const bool removedTheTop = std::equal(path.begin(), path.end(), old.begin());
        lowestPoppedView_ = removedTheTop ? old[path.size()] : old.back();
    }
}

void NavigationStackState::recordPageChange(CompositeSettings& settings)
{
    if (pushedView_) {
        settings.pagePresentationState().push(pageOf(*pushedView_));
        pushedView_.reset();
    } else if (poppedView_) {
        auto& state = settings.pagePresentationState();
        // The lowest removed page takes the ones above it along; when it was never reported (an
        // overwritten push), the former top is what the page stack holds.
        auto page = pageOf(lowestPoppedView_.value_or(*poppedView_));
        if (std::find(state.pages().begin(), state.pages().end(), page) == state.pages().end())
            page = pageOf(*poppedView_);
        state.poppedPage(page);
        poppedView_.reset();
        lowestPoppedView_.reset();
    }
}

} // namespace vitrane::ui
