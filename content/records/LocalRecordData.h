#pragma once

#include <memory>
#include <vector>

#include "foundation/utilities/UUID.h"

namespace vitrane::core {

class QuelmProject;

// What the local data records of the folder record kinds share.

// Sorts identifiers by their upper-case texts, smallest first (component files) or greatest first
// (page files); equal texts keep their order.
void sortAscending(std::vector<foundation::UUID>& identifiers);
void sortDescending(std::vector<foundation::UUID>& identifiers);

// All values of two projects, not only those their equality compares; two absent projects are the
// same.
bool sameProjectValues(const std::shared_ptr<const QuelmProject>& a, const std::shared_ptr<const QuelmProject>& b);

} // namespace vitrane::core
