#pragma once

// Field access to the settings record in a complex node's general data. Brings in the coding
// mechanism: include it only where settings are edited.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "content/providers/ComplexViewType.h"
#include "foundation/coding/Coding.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Binding.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace detail {
// The node's general data read as a Record, dates as `dates` says (ISO 8601 for the translator's
// reads and writes); nothing when it does not read.
template <typename Record>
std::optional<Record> generalDataRecord(
    const ui::ViewData& node, foundation::coding::DateStrategy dates = foundation::coding::DateStrategy::iso8601)
{
    const auto& bytes = node.generalData();
    auto decoded = foundation::coding::decode<Record>(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {.dates = dates});
    if (decoded.isFailure())
        return std::nullopt;
    return std::move(decoded).value();
}
} // namespace detail

// Reads and writes single fields of a node's settings record straight in its general data. It
// keeps no copy of the record: every read decodes the node's current bytes, so changes made by
// anyone are seen. A write re-encodes the whole record (every field, pretty-printed with sorted
// keys, ISO 8601 dates) into the node, which announces the change as for any node property.
// Bindings announce on the translator after the node's change. Used on the main thread.
template <foundation::coding::Codable Record>
class GeneralDataTranslator : public platform::ObservableObject,
                              public std::enable_shared_from_this<GeneralDataTranslator<Record>> {
public:
    explicit GeneralDataTranslator(std::shared_ptr<ui::ViewData> data)
        : data_(std::move(data))
    {
    }

    const std::shared_ptr<ui::ViewData>& data() const { return data_; }
    void setData(std::shared_ptr<ui::ViewData> data) { data_ = std::move(data); }

    // The field of the record the node holds now, or `fallback` when its general data does not
    // read as a Record.
    template <typename Field> Field value(Field Record::*field, Field fallback) const
    {
        if (!data_)
            return fallback;
        auto record = detail::generalDataRecord<Record>(*data_);
        return record ? std::move(*record).*field : std::move(fallback);
    }

    // Sets the field and writes the whole record back; nothing changes when the general data does
    // not read as a Record or the record cannot be written.
    template <typename Field> void setValue(Field newValue, Field Record::*field)
    {
        if (!data_)
            return;
        auto record = detail::generalDataRecord<Record>(*data_);
        if (!record)
            return;
        (*record).*field = std::move(newValue);
        auto text = foundation::coding::encode(
            *record, {.dates = foundation::coding::DateStrategy::iso8601, .prettyPrinted = true, .sortedKeys = true});
        if (text.isFailure())
            return;
        const auto& written = text.value();
        data_->setGeneralData(std::vector<std::uint8_t>(written.begin(), written.end()));
    }

    // A two-way binding to the field. It holds the translator weakly: once the translator is
    // gone it reads `fallback` and ignores writes.
    template <typename Field> platform::ui::Binding<Field> binding(Field Record::*field, Field fallback)
    {
        std::weak_ptr<GeneralDataTranslator> weak = this->weak_from_this();
        return platform::ui::Binding<Field>(
            [weak, field, fallback] {
                if (auto translator = weak.lock())
                    return translator->value(field, fallback);
                return fallback;
            },
            [weak, field](Field newValue) {
                if (auto translator = weak.lock())
                    translator->setValue(std::move(newValue), field);
                if (auto translator = weak.lock())
                    translator->sendObjectWillChange();
            });
    }

private:
    std::shared_ptr<ui::ViewData> data_;
};

// A translator for a complex node whose general data reads as a Record (whatever its kind);
// nothing for another node, a content that names no kind, or general data that does not read.
// This test reads dates in the coder's own default form (seconds since 2001-01-01), not as
// ISO 8601: a record with a date it cannot do without is accepted only with such a number.
template <foundation::coding::Codable Record>
std::shared_ptr<GeneralDataTranslator<Record>> generalDataTranslator(const std::shared_ptr<ui::ViewData>& node)
{
    if (!node || !complexViewType(*node))
        return nullptr;
    if (!detail::generalDataRecord<Record>(*node, foundation::coding::DateStrategy::secondsSinceReferenceDate))
        return nullptr;
    return std::make_shared<GeneralDataTranslator<Record>>(node);
}

} // namespace vitrane::core
