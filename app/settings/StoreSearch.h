#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/dataservices/Store.h"
#include "platform/ui/description/Component.h"

namespace vitrane::app {

class Session;

// The content of the "storeSearch" window: every store the application knows (the store
// manager's list, read at each rendering and never followed), found by name or number and picked
// into the session's selected store, after which the window closes (the environment's dismiss
// action). Until the list has arrived it shows a spinner alone; the window shows the list only
// once it renders anew (opened again, or its search text changed). Main thread only.
class StoreSearch : public platform::ui::Component {
public:
    static constexpr const char* windowIdentifier = "storeSearch";
    static constexpr const char* windowTitle = "All Stores";

    // Picks into the session of the application's lifecycle (SettingsZudContent's source).
    StoreSearch();
    explicit StoreSearch(std::shared_ptr<Session> session);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // The stores, in their order, whose display name, name or number contains the search text,
    // each lower-cased the same in every locale; the text is not trimmed. An empty text: all.
    static std::vector<vitrane::core::Store> filteredStores(
        const std::vector<vitrane::core::Store>& stores, const std::string& searchText);
    static bool matches(const vitrane::core::Store& store, const std::string& searchText);

private:
    std::shared_ptr<Session> session_;
};

} // namespace vitrane::app
