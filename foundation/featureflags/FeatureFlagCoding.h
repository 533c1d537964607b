#pragma once

// The coding tables of the flag, section and catalogue records, for the sources that instantiate
// them for a group test (FeatureFlag.cpp here, the content library's copy).

#include "foundation/coding/Coding.h"
#include "foundation/featureflags/FeatureFlag.h"

namespace foundation::featureflags {

template <typename GroupRule>
const foundation::coding::RecordCoding<BasicFeatureFlag<GroupRule>>& BasicFeatureFlag<GroupRule>::coding()
{
    using namespace foundation::coding;
    using F = BasicFeatureFlag<GroupRule>;
    static const RecordCoding<F> table(required("name", &F::name), optional("description", &F::description),
        required("identifier", &F::identifier), required("availability", &F::availability),
        required("options", &F::options), required("requiresRestart", &F::requiresRestart),
        required("owner", &F::owner));
    return table;
}

template <typename GroupRule>
const foundation::coding::RecordCoding<BasicFeatureFlagSection<GroupRule>>& BasicFeatureFlagSection<GroupRule>::coding()
{
    using namespace foundation::coding;
    using S = BasicFeatureFlagSection<GroupRule>;
    static const RecordCoding<S> table(
        required("name", &S::name), optional("description", &S::description), required("features", &S::features));
    return table;
}

template <typename GroupRule>
const foundation::coding::RecordCoding<BasicFeatureFlagData<GroupRule>>& BasicFeatureFlagData<GroupRule>::coding()
{
    using namespace foundation::coding;
    using D = BasicFeatureFlagData<GroupRule>;
    static const RecordCoding<D> table(required("sections", &D::sections));
    return table;
}

} // namespace foundation::featureflags
