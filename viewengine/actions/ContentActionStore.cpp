#include "viewengine/actions/ContentActionStore.h"

#include <algorithm>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

ContentActionStore::ContentActionStore(std::optional<std::vector<ContentAction>> actions, UpdateActions updateActions)
    : actions_(this, std::move(actions).value_or(std::vector<ContentAction>{}))
    , updateActions_(std::move(updateActions))
{
}

void ContentActionStore::setActions(std::vector<ContentAction> actions)
{
    actions_.set(std::move(actions));
    if (updateActions_)
        updateActions_(actions_.get());
}

void ContentActionStore::addAction(ContentAction::ActionType type)
{
    auto actions = this->actions();
    actions.emplace_back().type = type;
    setActions(std::move(actions));
}

void ContentActionStore::removeAction(const ContentAction& action)
{
    auto actions = this->actions();
    const auto found = std::find(actions.begin(), actions.end(), action);
    if (found == actions.end())
        return;
    actions.erase(found);
    setActions(std::move(actions));
}

std::size_t ContentActionStore::hashValue() const
{
    return hashOf(actions());
}

const foundation::coding::RecordCoding<ContentActionStore>& ContentActionStore::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ContentActionStore> table(lenient("actions",
        accessor<ContentActionStore>(
            [](const ContentActionStore& store) -> const std::vector<ContentAction>& { return store.actions(); },
            [](ContentActionStore& store, std::vector<ContentAction>&& actions) {
                store.setActions(std::move(actions));
            })));
    return table;
}

} // namespace vitrane::ui
