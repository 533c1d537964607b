#include "app/essentials/GeoLocale.h"

#include <utility>

#include "foundation/coding/Coding.h"

namespace vitrane::app::essentials {

const foundation::coding::RecordCoding<GeoLocale>& GeoLocale::coding()
{
    using namespace foundation::coding;
    using G = GeoLocale;
    auto text = [](std::string G::*member) {
        return accessor<G>([member](const G& locale) -> const std::string& { return locale.*member; },
            [member](G& locale, std::string&& value) { locale.*member = std::move(value); });
    };
    static const RecordCoding<G> table(required("locale", text(&G::code_)),
        required("defaultName", text(&G::defaultName_)), required("localizedName", text(&G::localizedName_)),
        required("storeSupportedLocaleID",
            accessor<G>([](const G& locale) { return locale.storeSupportedLocaleID_; },
                [](G& locale, std::int64_t&& value) { locale.storeSupportedLocaleID_ = value; })));
    return table;
}

} // namespace vitrane::app::essentials
