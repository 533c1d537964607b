#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/model/DeviceType.h"
#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

class QuelmProject;

// What the local data records of the folder record kinds share.

// Sorts identifiers by their upper-case texts, smallest first (component files) or greatest first
// (page files); equal texts keep their order.
void sortAscending(std::vector<foundation::UUID>& identifiers);
void sortDescending(std::vector<foundation::UUID>& identifiers);

// All values of two projects, not only those their equality compares; two absent projects are the
// same.
bool sameProjectValues(const std::shared_ptr<const QuelmProject>& a, const std::shared_ptr<const QuelmProject>& b);

// The local data record of a kind's legacy folder form (format version 3), read to migrate: it
// holds the view tree as Base64 JSON bytes. Kind is a folder record kind (FolderRecord.h). Read,
// it is filled as the current record is (fillFromSettings). The coding is defined in
// LocalRecordDataDefinitions.h and instantiated once, by the source of the kind's current record.
template <typename Kind> struct LegacyLocalRecordData {
    using Settings = typename Kind::Settings;

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::string status;
    std::vector<foundation::UUID> componentIdentifiers;
    std::string viewData;
    std::shared_ptr<const QuelmProject> quelmProject;
    std::optional<std::string> quelmProduct;
    std::optional<std::vector<DeviceType>> productFamilies;

    static const foundation::coding::RecordCoding<LegacyLocalRecordData>& coding();
};

} // namespace vitrane::core
