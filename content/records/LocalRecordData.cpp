#include "content/records/LocalRecordData.h"

#include <algorithm>

#include "content/model/QuelmProject.h"

namespace vitrane::core {

void sortAscending(std::vector<foundation::UUID>& identifiers)
{
    std::stable_sort(identifiers.begin(), identifiers.end(),
        [](const auto& a, const auto& b) { return a.uuidString() < b.uuidString(); });
}

void sortDescending(std::vector<foundation::UUID>& identifiers)
{
    std::stable_sort(identifiers.begin(), identifiers.end(),
        [](const auto& a, const auto& b) { return a.uuidString() > b.uuidString(); });
}

bool sameProjectValues(const std::shared_ptr<const QuelmProject>& a, const std::shared_ptr<const QuelmProject>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b && a->name() == b->name() && a->description() == b->description() && a->products() == b->products()
        && a->source() == b->source();
}

} // namespace vitrane::core
