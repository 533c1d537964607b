#include "content/complex/RuntimeURLGeneratorData.h"

#include <string_view>

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const RuntimeURLGeneratorData& RuntimeURLGeneratorData::defaultValue()
{
    static const RuntimeURLGeneratorData value;
    return value;
}

std::size_t RuntimeURLGeneratorData::hashValue() const
{
    return ui::hashOf(mockState, mockStateValue, std::string_view(featureName),
        std::string_view(publishedValueIdentifier), variations);
}

const foundation::coding::RecordCoding<RuntimeURLGeneratorData>& RuntimeURLGeneratorData::coding()
{
    using namespace foundation::coding;
    using R = RuntimeURLGeneratorData;
    static const RecordCoding<R> table(lenient("mockState", &R::mockState),
        lenient("mockStateValue", &R::mockStateValue), lenient("featureName", &R::featureName),
        lenient("publishedValueIdentifier", &R::publishedValueIdentifier), lenient("variations", &R::variations));
    return table;
}

const foundation::coding::RecordCoding<RuntimeURLGeneratorResponse>& RuntimeURLGeneratorResponse::coding()
{
    using namespace foundation::coding;
    using R = RuntimeURLGeneratorResponse;
    static const RecordCoding<R> table(required("url", &R::url));
    return table;
}

} // namespace vitrane::core
