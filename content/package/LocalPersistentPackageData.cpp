#include "content/package/LocalPersistentPackageData.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "content/files/JSONCoding.h"
#include "content/package/PackageFolderFormat.h"
#include "foundation/coding/Coding.h"
#include "viewengine/actions/StateProperty.h"

namespace vitrane::core {

using foundation::AnyError;

namespace {

bool sameStates(const std::optional<std::map<std::string, std::shared_ptr<ui::StateProperty>>>& a,
    const std::optional<std::map<std::string, std::shared_ptr<ui::StateProperty>>>& b)
{
    if (!a || !b)
        return !a && !b;
    if (a->size() != b->size())
        return false;
    for (auto left = a->begin(), right = b->begin(); left != a->end(); ++left, ++right) {
        if (left->first != right->first || !left->second != !right->second)
            return false;
        if (left->second && !(*left->second == *right->second))
            return false;
    }
    return true;
}

} // namespace

bool LocalPersistentPackageData::operator==(const LocalPersistentPackageData& other) const
{
    const bool sameCanvas = !previewCanvasSettings || !other.previewCanvasSettings
        ? !previewCanvasSettings && !other.previewCanvasSettings
        : *previewCanvasSettings == *other.previewCanvasSettings;
    return *settings == *other.settings && status == other.status && pageIdentifiers == other.pageIdentifiers
        && localData == other.localData && sameCanvas && contentVersion == other.contentVersion
        && sameStates(stateProperties, other.stateProperties) && defaultContentActions == other.defaultContentActions;
}

const foundation::coding::RecordCoding<LocalPersistentPackageData>& LocalPersistentPackageData::coding()
{
    using namespace foundation::coding;
    using R = LocalPersistentPackageData;
    static const RecordCoding<R> table(required("settings", &R::settings), required("status", &R::status),
        required("pageIdentifiers", &R::pageIdentifiers), optional("localData", &R::localData),
        optional("previewCanvasSettings",
            accessor<R>(
                [](const R& r) {
                    using Held = std::optional<std::shared_ptr<PreviewCanvasSettings>>;
                    return r.previewCanvasSettings ? Held(r.previewCanvasSettings) : Held();
                },
                [](R& r, std::optional<std::shared_ptr<PreviewCanvasSettings>> settings) {
                    r.previewCanvasSettings = settings ? std::move(*settings) : nullptr;
                })),
        optional("contentVersion", &R::contentVersion), optional("stateProperties", &R::stateProperties),
        optional("defaultContentActions", &R::defaultContentActions));
    return table;
}

foundation::Result<PackagePropertiesContents, AnyError> readPackageProperties(std::string_view text)
{
    using Outcome = foundation::Result<PackagePropertiesContents, AnyError>;
    auto object = parsePackagePropertiesObject(text);
    if (object.isFailure())
        return Outcome::failure(object.error());
    PackagePropertiesContents contents;
    contents.properties = std::make_shared<boost::json::object>(std::move(object.value()));
    if (const auto recordText = packageDataText(*contents.properties)) {
        auto record = decodeJSON<LocalPersistentPackageData>(*recordText);
        if (record.isSuccess())
            contents.localData = std::move(record.value());
    }
    return Outcome::success(std::move(contents));
}

foundation::Result<std::string, AnyError> packagePropertiesText(
    const boost::json::object& properties, const std::optional<LocalPersistentPackageData>& localData)
{
    using Outcome = foundation::Result<std::string, AnyError>;
    std::optional<std::string> recordText;
    if (localData) {
        auto encoded = encodeJSON(*localData);
        if (encoded.isFailure())
            return Outcome::failure(AnyError(encoded.error()));
        recordText = std::move(encoded.value());
    }
    return Outcome::success(packagePropertiesText(properties, recordText));
}

} // namespace vitrane::core
