#pragma once

#include <memory>

namespace vitrane::core {

class ComponentSettings;
class QuelmProject;

// A component's settings as the builder's editing changes them: the project it takes from the
// catalogue or an import, and a copy of the whole settings. The player reads component settings
// from their files and never changes them.

// The project the settings hold from now on, shared with whoever else holds it; none puts the
// placeholder QuelmProject::empty() back.
void setQuelmProject(ComponentSettings& settings, std::shared_ptr<QuelmProject> project);

// A new settings object with the same values (sharing the project).
std::shared_ptr<ComponentSettings> copyOf(const ComponentSettings& settings);

} // namespace vitrane::core
