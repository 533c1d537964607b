#include "content/dataservices/StoreHours.h"

#include <utility>

#include "foundation/coding/Coding.h"

namespace vitrane::core {

Store::Day::Day(std::string date, double midnightTimeInUTCSeconds, double startTime, double endTime)
    : date(std::move(date))
    , midnightTimeInUTCSeconds(midnightTimeInUTCSeconds)
    , startTime(startTime)
    , endTime(endTime)
{
}

const foundation::coding::RecordCoding<Store::Day>& Store::Day::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Day> table(required("date", &Day::date),
        required("midnightTimeInUTCSeconds", &Day::midnightTimeInUTCSeconds), required("startTime", &Day::startTime),
        required("endTime", &Day::endTime));
    return table;
}

const foundation::coding::RecordCoding<Store::StoreHours>& Store::StoreHours::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<StoreHours> table(required("storeNumber", &StoreHours::storeNumber),
        required("timezone", &StoreHours::timezone), required("locales", &StoreHours::locales),
        required("days", &StoreHours::days));
    return table;
}

} // namespace vitrane::core
