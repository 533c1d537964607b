#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::core {

// The kinds of content entity the builder server's archive requests tell apart. Raw values are
// the case names, matched exactly ("Page" is none): foundation::fromRawValue<EntityType>(text),
// foundation::rawValue(type), foundation::allCases<EntityType>().
enum class EntityType { package, page, component };
constexpr auto rawValues(EntityType)
{
    return foundation::rawValueTable<EntityType>(
        {{EntityType::package, "package"}, {EntityType::page, "page"}, {EntityType::component, "component"}});
}

} // namespace vitrane::core
