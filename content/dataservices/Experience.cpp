#include "content/dataservices/Experience.h"

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::size_t Experience::hash() const
{
    std::size_t seed = 0;
    hashCombine(seed, expId);
    hashCombine(seed, name);
    hashCombine(seed, leadWithAccessory);
    return seed;
}

const foundation::coding::RecordCoding<Experience>& Experience::coding()
{
    using namespace foundation::coding;
    using E = Experience;
    static const RecordCoding<E> table(
        required("expId", &E::expId), required("name", &E::name), required("leadWithAccessory", &E::leadWithAccessory));
    return table;
}

} // namespace vitrane::core
