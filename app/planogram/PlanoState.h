#pragma once

#include <string>
#include <string_view>

namespace vitrane::app {

// The step of the planogram sync that the sync screen shows, with its title.
enum class PlanoState : int {
    holdPlanoDeviceNearby = 0, // waiting for the tablet's beam
    beaming = 1, // identifier received, details being fetched
    done = 2, // details received without error
};

// The title of the state through the application's translations (current locale), the default
// text when there is none.
std::string localizedTitle(PlanoState state);
std::string_view titleKey(PlanoState state);
std::string_view defaultTitle(PlanoState state);

// Why a planogram sync asks for another attempt; it has one case.
enum class PlanoSyncError { retry };

// "Plano Fetch Failed", translated.
std::string errorDescription(PlanoSyncError error);
// "Please sync to Plano again. ...", translated.
std::string recoverySuggestion(PlanoSyncError error);

} // namespace vitrane::app
