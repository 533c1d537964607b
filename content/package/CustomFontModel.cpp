#include "content/package/CustomFontModel.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

void CustomFontModel::setCountry(Country country)
{
    resetFontFamily();
    country_.set(std::move(country));
}

std::optional<std::string> CustomFontModel::customFontFamilyName() const
{
    if (fontFamilyName() == systemFontFamilyName)
        return std::nullopt;
    return fontFamilyName();
}

const foundation::coding::RecordCoding<CustomFontModel>& CustomFontModel::coding()
{
    using namespace foundation::coding;
    using M = CustomFontModel;
    // A model is read into a fresh one whose family is already "System", so the country is stored
    // without the reset that would drop a family read before it.
    static const RecordCoding<M> table(
        required("country",
            accessor<M>([](const M& model) { return model.country(); },
                [](M& model, Country&& country) { model.country_.set(std::move(country)); })),
        required("fontFamilyName", &M::fontFamilyName, &M::setFontFamilyName));
    return table;
}

} // namespace vitrane::core
