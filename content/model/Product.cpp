#include "content/model/Product.h"

#include <initializer_list>
#include <string_view>

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {
std::string joinedNonEmpty(std::initializer_list<std::string_view> parts)
{
    std::string result;
    for (const auto part : parts) {
        if (part.empty())
            continue;
        if (!result.empty())
            result += '.';
        result += part;
    }
    return result;
}
} // namespace

std::string Product::displayName() const
{
    if (manufacturerPartNumber.empty())
        return name;
    return manufacturerPartNumber + " - " + name;
}

std::string Product::classAndSubClassCode() const
{
    return customClassCode + "." + customSubClassCode;
}

std::string Product::fullCustomSubClassCode() const
{
    return joinedNonEmpty({customClassCode, customSubClassCode});
}

std::string Product::fullCustomPPNCode() const
{
    return joinedNonEmpty({customClassCode, customSubClassCode, customPPNCode});
}

std::vector<std::string> partNumbers(const std::vector<Product>& products)
{
    std::vector<std::string> numbers;
    numbers.reserve(products.size());
    for (const auto& product : products)
        numbers.push_back(product.manufacturerPartNumber);
    return numbers;
}

std::size_t Product::hash() const
{
    return hashOf(name, manufacturerPartNumber, customClassCode, customSubClassCode, customPPNCode);
}

const foundation::coding::RecordCoding<Product>& Product::coding()
{
    using namespace foundation::coding;
    using P = Product;
    static const RecordCoding<P> table(required("name", &P::name),
        required("manufacturerPartNumber", &P::manufacturerPartNumber),
        required("customClassCode", &P::customClassCode), required("customSubClassCode", &P::customSubClassCode),
        required("customPPNCode", &P::customPPNCode));
    return table;
}

} // namespace vitrane::core
