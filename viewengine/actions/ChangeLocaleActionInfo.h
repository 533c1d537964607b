#pragma once

#include <cstddef>
#include <string>

#include "foundation/coding/Codable.h"
#include "viewengine/provider/LocaleChangeStyle.h"

namespace vitrane::ui {

// What a change-locale action does: move on to the package's next locale, or switch to the
// locale named by the content bound to propertyBinding. The content provider carries it out.
struct ChangeLocaleActionInfo {
    using LocaleChangeStyle = vitrane::ui::LocaleChangeStyle;

    LocaleChangeStyle localeChangeStyle = LocaleChangeStyle::toggle;
    std::string propertyBinding;

    bool operator==(const ChangeLocaleActionInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, both always written.
    static const foundation::coding::RecordCoding<ChangeLocaleActionInfo>& coding();
};

} // namespace vitrane::ui
