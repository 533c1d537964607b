#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/coding/Codable.h"
#include "platform/reactive/ObservableObject.h"
#include "viewengine/actions/ContentAction.h"

namespace vitrane::ui {

// The observable list of a package's content actions. Every write of the list is announced to
// observers before it takes effect and then reported to updateActions, when there is one.
class ContentActionStore : public platform::ObservableObject {
public:
    using UpdateActions = std::function<void(const std::vector<ContentAction>&)>;

    explicit ContentActionStore(
        std::optional<std::vector<ContentAction>> actions = std::nullopt, UpdateActions updateActions = {});

    const std::vector<ContentAction>& actions() const { return actions_.get(); }
    void setActions(std::vector<ContentAction> actions);
    // The list's values: the current one first, then every new one.
    platform::Published<std::vector<ContentAction>>::Publisher actionsPublisher() const { return actions_.publisher(); }

    // Appends a default action of the type.
    void addAction(ContentAction::ActionType type);
    // Removes the first action equal to the given one; without one nothing changes.
    void removeAction(const ContentAction& action);

    // Two stores are equal when their lists are.
    bool operator==(const ContentActionStore& other) const { return actions() == other.actions(); }
    std::size_t hashValue() const;

    // {"actions": [...]}; a missing or unreadable list reads as empty. Stores are read with
    // decodeInto() or as shared objects.
    static const foundation::coding::RecordCoding<ContentActionStore>& coding();

private:
    platform::Published<std::vector<ContentAction>> actions_{this};
    UpdateActions updateActions_;
};

} // namespace vitrane::ui
