#include "app/planogram/PlanoState.h"

#include "app/errors/QVAError.h"

namespace vitrane::app {

std::string_view titleKey(PlanoState state)
{
    switch (state) {
    case PlanoState::holdPlanoDeviceNearby:
        return "QVA.Planogram.Sync.Instructions";
    case PlanoState::beaming:
        return "QVA.Planogram.Sync.LoadingData";
    case PlanoState::done:
        return "QVA.Done.Title";
    }
    return "";
}

std::string_view defaultTitle(PlanoState state)
{
    switch (state) {
    case PlanoState::holdPlanoDeviceNearby:
        return "Hold Plano Tavisk Nearby";
    case PlanoState::beaming:
        return "Loading Plano Data\u2026";
    case PlanoState::done:
        return "Done";
    }
    return "";
}

std::string localizedTitle(PlanoState state)
{
    return localizedString(titleKey(state), defaultTitle(state));
}

std::string errorDescription(PlanoSyncError)
{
    return localizedString("QVA.PlanogramFetchFailed", "Plano Fetch Failed");
}

std::string recoverySuggestion(PlanoSyncError)
{
    return localizedString("QVA.Planogram.PlanoSyncAgain",
        "Please sync to Plano again. If the issue persists, raise a Tessival incident.");
}

} // namespace vitrane::app
