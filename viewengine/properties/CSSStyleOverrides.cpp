#include "viewengine/properties/CSSStyleOverrides.h"

#include <algorithm>

#include "foundation/coding/Coding.h"

namespace vitrane::ui {

namespace {

char selectorKind(const std::string& selector)
{
    return selector.front() == '.' || selector.front() == '#' ? selector.front() : ' ';
}

} // namespace

bool CSSStyleOverrides::Override::isValid() const
{
    return !existingSelector.empty() && !overridingSelector.empty()
        && selectorKind(existingSelector) == selectorKind(overridingSelector);
}

std::string CSSStyleOverrides::Override::id() const
{
    return existingSelector + "->" + overridingSelector;
}

const foundation::coding::RecordCoding<CSSStyleOverrides::Override>& CSSStyleOverrides::Override::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Override> table(required("existingSelector", &Override::existingSelector),
        required("overridingSelector", &Override::overridingSelector));
    return table;
}

const CSSStyleOverrides& CSSStyleOverrides::defaultValue()
{
    static const CSSStyleOverrides value;
    return value;
}

void CSSStyleOverrides::addOverride(std::string existingSelector, std::string overridingSelector)
{
    Override entry{std::move(existingSelector), std::move(overridingSelector)};
    if (std::find(overrides.begin(), overrides.end(), entry) == overrides.end())
        overrides.push_back(std::move(entry));
}

const foundation::coding::RecordCoding<CSSStyleOverrides>& CSSStyleOverrides::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<CSSStyleOverrides> table(required("overrides", &CSSStyleOverrides::overrides));
    return table;
}

} // namespace vitrane::ui
