#pragma once

#include "foundation/coding/Coding.h"

namespace vitrane::ui {

// The coding table of an analytics record line: the seventeen fields every record type of the
// analytics and system-event logs carries under the same names (the user events' record here, the
// application's system-event record above), so both write the same keys.
template <class Record>
foundation::coding::RecordCoding<Record> analyticsRecordCoding()
{
    using namespace foundation::coding;
    using E = Record;
    return RecordCoding<E>(required("eventType", &E::eventType), required("eventName", &E::eventName),
        required("eventAttributes", &E::eventAttributes), required("locale", &E::locale),
        required("storeNumber", &E::storeNumber), required("packageId", &E::packageId),
        required("packageName", &E::packageName), required("packageVersion", &E::packageVersion),
        required("pageName", &E::pageName), required("sessionID", &E::sessionID),
        required("isSimulator", &E::isSimulator), required("zudAddress", &E::zudAddress),
        required("productName", &E::productName), required("productType", &E::productType),
        required("serialNumber", &E::serialNumber), required("timestamp", &E::timestamp),
        required("timeZone", &E::timeZone));
}

} // namespace vitrane::ui
