#include "content/support/AppVersionInfo.h"

#include "foundation/coding/Coding.h"

#ifndef VITRANE_APP_VERSION
#define VITRANE_APP_VERSION ""
#endif
#ifndef VITRANE_APP_BUILD_NUMBER
#define VITRANE_APP_BUILD_NUMBER ""
#endif

namespace vitrane::core {

const AppVersionInfo& AppVersionInfo::current()
{
    static const AppVersionInfo info{VITRANE_APP_VERSION, VITRANE_APP_BUILD_NUMBER};
    return info;
}

const foundation::coding::RecordCoding<AppVersionInfo>& AppVersionInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<AppVersionInfo> table(required("appVersion", &AppVersionInfo::appVersion),
        required("appBuildNumber", &AppVersionInfo::appBuildNumber));
    return table;
}

} // namespace vitrane::core
