#include "content/dataservices/ServerProducts.h"

#include "content/dataservices/Selectable.h"
#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

static_assert(Selectable<ServerProducts::ProductType>);

ServerProducts::ProductType ServerProducts::ProductType::fromSelection(std::string selectionValue, std::string title)
{
    return ProductType{std::move(title), std::move(selectionValue), {}, std::nullopt};
}

std::size_t ServerProducts::ProductType::hash() const
{
    std::size_t seed = 0;
    hashCombine(seed, title);
    hashCombine(seed, value);
    hashCombine(seed, code);
    hashCombine(seed, dictionaries.has_value() ? 1 : 0);
    if (dictionaries) {
        hashCombine(seed, dictionaries->size());
        for (const auto& child : *dictionaries)
            hashCombine(seed, child.hash());
    }
    return seed;
}

const foundation::coding::RecordCoding<ServerProducts::ProductType>& ServerProducts::ProductType::coding()
{
    using namespace foundation::coding;
    using P = ProductType;
    static const RecordCoding<P> table(required("title", &P::title), required("value", &P::value),
        required("code", &P::code), optional("dictionaries", &P::dictionaries));
    return table;
}

const foundation::coding::RecordCoding<ServerProducts>& ServerProducts::coding()
{
    using namespace foundation::coding;
    using P = ServerProducts;
    static const RecordCoding<P> table(optional("geo", &P::geo), required("products", &P::products));
    return table;
}

} // namespace vitrane::core
