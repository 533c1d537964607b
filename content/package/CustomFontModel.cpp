#include "content/package/CustomFontModel.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {
// The country as a field. Country's static empty() looks to the coding table like a test for
// emptiness, so the field holds it in a wrapper of its own.
struct CountryField {
    Country country;
};
} // namespace

} // namespace vitrane::core

template <> struct foundation::coding::Coder<vitrane::core::CountryField> {
    static bool decode(const boost::json::value& json, vitrane::core::CountryField& out, Decoder& decoder)
    {
        return Coder<vitrane::core::Country>::decode(json, out.country, decoder);
    }
    static bool encode(const vitrane::core::CountryField& value, boost::json::value& out, Encoder& encoder)
    {
        return Coder<vitrane::core::Country>::encode(value.country, out, encoder);
    }
};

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
            accessor<M>([](const M& model) { return CountryField{model.country()}; },
                [](M& model, CountryField&& field) { model.country_.set(std::move(field.country)); })),
        required("fontFamilyName", &M::fontFamilyName, &M::setFontFamilyName));
    return table;
}

} // namespace vitrane::core
