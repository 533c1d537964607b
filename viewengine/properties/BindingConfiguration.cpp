#include "viewengine/properties/BindingConfiguration.h"

#include "foundation/coding/Coding.h"

namespace vitrane::ui {

const BindingConfiguration& BindingConfiguration::defaultValue()
{
    static const BindingConfiguration value;
    return value;
}

const foundation::coding::RecordCoding<BindingConfiguration>& BindingConfiguration::coding()
{
    using namespace foundation::coding;
    using B = BindingConfiguration;
    static const RecordCoding<B> table(sparse("productProviderIdentifier", &B::productProviderIdentifier),
        sparse("textGeneratorIdentifier", &B::textGeneratorIdentifier));
    return table;
}

} // namespace vitrane::ui
