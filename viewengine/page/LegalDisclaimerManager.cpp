#include "viewengine/page/LegalDisclaimerManager.h"

#include <vector>

#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

const std::string& LegalDisclaimerManager::legalDisclaimersUpdatedNotification()
{
    static const std::string name = "LegalDisclaimerManager.legalDisclaimersUpdated";
    return name;
}

LegalDisclaimerManager::LegalDisclaimerManager(const ViewData& rootView)
{
    registerTree(rootView);
}

void LegalDisclaimerManager::registerViewDataID(const ViewData& node)
{
    allViewDataIDs_.insert_or_assign(node.identifier().uuidString(), true);
}

void LegalDisclaimerManager::registerTree(const ViewData& rootView)
{
    allViewDataIDs_.clear();
    registerViewDataID(rootView);
    // A work list rather than recursion: page trees can nest deeply.
    std::vector<const ViewData*> pending{&rootView};
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        for (const auto list : ViewData::childViewKeyPaths()) {
            for (const auto& child : node->children(list)) {
                if (!child)
                    continue;
                registerViewDataID(*child);
                pending.push_back(child.get());
            }
        }
    }
}

} // namespace vitrane::ui
