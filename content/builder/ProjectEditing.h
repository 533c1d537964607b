#pragma once

#include <memory>

namespace vitrane::core {

class QuelmProject;
struct DSGroup;

// The marketing projects as the builder's editing handles them: the copy a holder edits on its own
// and the group the project picker shows for no project. The player takes the projects its packages
// name as they are.

// A new project with the same values; its products change apart from the original's.
std::shared_ptr<QuelmProject> copyOf(const QuelmProject& project);

// The group of no project (not named empty(): a record with empty() reads as a collection).
const DSGroup& emptyDSGroup();

} // namespace vitrane::core
