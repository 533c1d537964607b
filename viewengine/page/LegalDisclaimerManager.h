#pragma once

#include <functional>
#include <map>
#include <string>

#include "foundation/utilities/UUID.h"

namespace vitrane::ui {

class ViewData;

// The legal disclaimers of one page root: which nodes the root covers. A page's store keeps one
// manager per root in a process-wide registry, so bindings can find the manager of any node.
class LegalDisclaimerManager {
public:
    // Posted with the manager's `id` as object when its numbered disclaimers change.
    static const std::string& legalDisclaimersUpdatedNotification();

    // Covers the root and all its descendants.
    explicit LegalDisclaimerManager(const ViewData& rootView);
    LegalDisclaimerManager(const LegalDisclaimerManager&) = delete;
    LegalDisclaimerManager& operator=(const LegalDisclaimerManager&) = delete;

    const foundation::UUID& id() const { return id_; }
    // The identifier texts of the covered nodes.
    const std::map<std::string, bool, std::less<>>& allViewDataIDs() const { return allViewDataIDs_; }

    void registerViewDataID(const ViewData& node);
    // Covers the root and its descendants as they are now, and nothing else.
    void registerTree(const ViewData& rootView);

private:
    foundation::UUID id_ = foundation::UUID::random();
    std::map<std::string, bool, std::less<>> allViewDataIDs_;
};

} // namespace vitrane::ui
