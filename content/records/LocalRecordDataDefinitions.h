#pragma once

// What the local data records of a kind do alike when read and made, and the coding of the
// kind's legacy record, for the one source of each kind's current record, which instantiates it
// (`template struct LegacyLocalRecordData<Kind>;`) with the kind's header included.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/model/QuelmProject.h"
#include "content/records/LocalRecordData.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

// Fills what a local data record left out from its settings (Kind's project, product and
// families), and sorts the nested identifiers as every written record has them, so what is read
// writes back the same.
template <typename Kind, typename Record> void fillFromSettings(Record& record)
{
    Kind::sortIdentifiers(record.componentIdentifiers);
    if (!record.settings)
        record.settings = std::make_shared<typename Kind::Settings>();
    if (!record.quelmProject)
        record.quelmProject = record.settings->quelmProject();
    if (!record.quelmProduct)
        record.quelmProduct = Kind::quelmProduct(*record.settings);
    if (!record.productFamilies)
        record.productFamilies = Kind::productFamilies(*record.settings);
}

// A current local data record of the kind with the settings, status, nested identifiers and
// content version given, and the rest taken from the settings (fillFromSettings).
template <typename Kind, typename Record>
Record madeLocalRecord(std::shared_ptr<typename Kind::Settings> settings, std::string status,
    std::vector<foundation::UUID> componentIdentifiers, std::int64_t contentVersion)
{
    Record record;
    record.settings = std::move(settings);
    record.status = std::move(status);
    record.componentIdentifiers = std::move(componentIdentifiers);
    record.contentVersion = contentVersion;
    fillFromSettings<Kind>(record);
    return record;
}

// Whether two current local data records hold the same values in the fields every kind has,
// besides the settings (each kind compares its own).
template <typename Record> bool sameLocalRecordFields(const Record& a, const Record& b)
{
    return a.status == b.status && a.componentIdentifiers == b.componentIdentifiers
        && sameProjectValues(a.quelmProject, b.quelmProject) && a.quelmProduct == b.quelmProduct
        && a.productFamilies == b.productFamilies && a.contentVersion == b.contentVersion;
}

// The coding of a current local data record: the fields every kind has and writes first, then
// the kind's own `fields` in the order given (the order the kind's written records have).
template <typename Record, typename... Fields>
foundation::coding::RecordCoding<Record> localRecordCoding(Fields... fields)
{
    using namespace foundation::coding;
    return RecordCoding<Record>(required("settings", &Record::settings), required("status", &Record::status),
        required("componentIdentifiers", &Record::componentIdentifiers), lenient("quelmProject", &Record::quelmProject),
        lenient("quelmProduct", &Record::quelmProduct), std::move(fields)...);
}

template <typename Kind>
const foundation::coding::RecordCoding<LegacyLocalRecordData<Kind>>& LegacyLocalRecordData<Kind>::coding()
{
    using namespace foundation::coding;
    using Record = LegacyLocalRecordData;
    static const RecordCoding<Record> table
        = RecordCoding<Record>(required("settings", &Record::settings), required("status", &Record::status),
            required("componentIdentifiers", &Record::componentIdentifiers),
            required<Base64>("viewData", &Record::viewData), lenient("quelmProject", &Record::quelmProject),
            lenient("quelmProduct", &Record::quelmProduct), lenient("productFamilies", &Record::productFamilies))
              .afterDecoding([](Record& record, ObjectReader&) { fillFromSettings<Kind>(record); });
    return table;
}

} // namespace vitrane::core
