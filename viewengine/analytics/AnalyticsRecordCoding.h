#pragma once

#include "foundation/coding/Coding.h"
#include "viewengine/analytics/AnalyticsRecord.h"

namespace vitrane::ui {

// The coding table of an analytics record line: the seventeen fields of AnalyticsRecord, which
// Record derives from, each reached as a member of Record.
template <class Record> foundation::coding::RecordCoding<Record> analyticsRecordCoding()
{
    using namespace foundation::coding;
    using Fields = AnalyticsRecord;
    const auto field = []<typename Member>(Member Fields::*member) -> Member Record::* { return member; };
    return RecordCoding<Record>(required("eventType", field(&Fields::eventType)),
        required("eventName", field(&Fields::eventName)), required("eventAttributes", field(&Fields::eventAttributes)),
        required("locale", field(&Fields::locale)), required("storeNumber", field(&Fields::storeNumber)),
        required("packageId", field(&Fields::packageId)), required("packageName", field(&Fields::packageName)),
        required("packageVersion", field(&Fields::packageVersion)), required("pageName", field(&Fields::pageName)),
        required("sessionID", field(&Fields::sessionID)), required("isSimulator", field(&Fields::isSimulator)),
        required("zudAddress", field(&Fields::zudAddress)), required("productName", field(&Fields::productName)),
        required("productType", field(&Fields::productType)), required("serialNumber", field(&Fields::serialNumber)),
        required("timestamp", field(&Fields::timestamp)), required("timeZone", field(&Fields::timeZone)));
}

} // namespace vitrane::ui
