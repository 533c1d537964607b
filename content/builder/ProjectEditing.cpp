#include "content/builder/ProjectEditing.h"

#include "content/model/QuelmProject.h"

namespace vitrane::core {

std::shared_ptr<QuelmProject> copyOf(const QuelmProject& project)
{
    return std::make_shared<QuelmProject>(
        project.dsGroup(), project.id(), project.name(), project.description(), project.products(), project.source());
}

const DSGroup& emptyDSGroup()
{
    static const DSGroup group;
    return group;
}

} // namespace vitrane::core
