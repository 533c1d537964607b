#include <array>
#include <unordered_set>
#include <vector>

#include "viewengine/engine/Logger.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

namespace vitrane::ui {

namespace {

// One property's part of an update: brings the receiver's value in line with the source's.
using UpdateStep = void (*)(ViewData& receiver, const ViewData& source);

// A row's update rule (ViewDataProperties.inc), split into its kind and its step:
// VITRANE_UPDATE_<kind>(name, Name, step) is expanded for every row, a kept row with step 0.
#define VITRANE_UPDATE_RULE_compared(step) compared, step
#define VITRANE_UPDATE_RULE_always(step) always, step
#define VITRANE_UPDATE_RULE_kept kept, 0
#define VITRANE_UPDATE_ROW(name, Name, rule) VITRANE_UPDATE_SPLIT_ROW(name, Name, rule)
#define VITRANE_UPDATE_SPLIT_ROW(name, Name, kind, step) VITRANE_UPDATE_##kind(name, Name, step)
#define VITRANE_UPDATE_ROWS(number, Type, name, Name, key, update, ...)                                                \
    VITRANE_UPDATE_ROW(name, Name, VITRANE_UPDATE_RULE_##update)

// The properties an update assigns.
constexpr std::size_t updatedCount = [] {
    std::size_t count = 0;
#define VITRANE_UPDATE_compared(name, Name, step) ++count;
#define VITRANE_UPDATE_always(name, Name, step) ++count;
#define VITRANE_UPDATE_kept(name, Name, step)
#define VITRANE_NODE_PROPERTY VITRANE_UPDATE_ROWS
#include "viewengine/node/ViewDataProperties.inc"
#undef VITRANE_UPDATE_compared
#undef VITRANE_UPDATE_always
    return count;
}();

// The steps of an update, in the order it takes (and announces) them. A setter takes its value by
// copy, so a value read from this same node stays valid.
constexpr std::array<UpdateStep, updatedCount> updateSteps = [] {
    std::array<UpdateStep, updatedCount> steps{};
#define VITRANE_UPDATE_compared(name, Name, step)                                                                      \
    steps[(step)-1] = [](ViewData& receiver, const ViewData& source) {                                                 \
        if (!(receiver.name() == source.name()))                                                                       \
            receiver.set##Name(source.name());                                                                         \
    };
#define VITRANE_UPDATE_always(name, Name, step)                                                                        \
    steps[(step)-1] = [](ViewData& receiver, const ViewData& source) { receiver.set##Name(source.name()); };
#define VITRANE_NODE_PROPERTY VITRANE_UPDATE_ROWS
#include "viewengine/node/ViewDataProperties.inc"
#undef VITRANE_UPDATE_compared
#undef VITRANE_UPDATE_always
#undef VITRANE_UPDATE_kept
    return steps;
}();

#undef VITRANE_UPDATE_RULE_compared
#undef VITRANE_UPDATE_RULE_always
#undef VITRANE_UPDATE_RULE_kept
#undef VITRANE_UPDATE_ROW
#undef VITRANE_UPDATE_SPLIT_ROW
#undef VITRANE_UPDATE_ROWS

// Steps run from 1 to the count, each given to one row: a step past the count does not compile,
// and a step given twice leaves another one empty.
constexpr bool everyStepTaken()
{
    for (const auto step : updateSteps) {
        if (!step)
            return false;
    }
    return true;
}
static_assert(everyStepTaken(), "each update step needs exactly one row");

// Whether `target` is held anywhere below `holder`: in a child list or as a variation's node, at
// any depth. Each node is looked at once, however often it is shared.
bool holdsNode(const ViewData& holder, const ViewData& target)
{
    std::vector<const ViewData*> pending{&holder};
    std::unordered_set<const ViewData*> seen{&holder};
    const auto consider = [&](const std::shared_ptr<ViewData>& node) {
        if (node && seen.insert(node.get()).second)
            pending.push_back(node.get());
    };
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        if (node == &target)
            return true;
        node->forEachChildList([&](const ViewDataList& children) {
            for (const auto& child : children)
                consider(child);
        });
        for (const auto& variation : node->variations())
            consider(variation.data);
    }
    return false;
}

} // namespace

bool ViewData::updateFromViewData(const ViewData& source)
{
    // The receiver would take over a subtree that holds it: a node that is its own descendant
    // sends every walk round in circles and is never released.
    if (&source != this && holdsNode(source, *this)) {
        Logger::log(LogType::error,
            "A view cannot be updated from a view that contains it; the update was refused. View: "
                + foundation::toCodingString(identifier_));
        return false;
    }
    for (const auto step : updateSteps)
        step(*this, source);
    return true;
}

} // namespace vitrane::ui
