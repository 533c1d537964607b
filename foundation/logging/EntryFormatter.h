#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/RawValues.h"
#include "foundation/logging/Entry.h"

namespace foundation::logging {

// Turns an entry into text. Formatters are shared between appenders and
// loggers, so an implementation guards whatever state it keeps.
class EntryFormatter : public std::enable_shared_from_this<EntryFormatter> {
public:
    virtual ~EntryFormatter() = default;
    virtual std::string stringForEntry(const EntryPtr& entry) = 0;
    // Appends the entry's text to out. Appenders keep out between entries, so a
    // formatter that appends in place writes an entry without allocating.
    virtual void appendEntry(std::string& out, const EntryPtr& entry) { out += stringForEntry(entry); }
};

using EntryFormatterPtr = std::shared_ptr<EntryFormatter>;

class CodableEntryFormatter;

// A formatter together with the kind that names it in configurations.
struct EntryFormatterDescription {
    enum class FormatterType { basic, splunk };

    EntryFormatterPtr formatter;
    FormatterType formatterType;

    // The same formatter object with the same type.
    bool operator==(const EntryFormatterDescription&) const = default;
};

constexpr auto rawValues(EntryFormatterDescription::FormatterType)
{
    using Type = EntryFormatterDescription::FormatterType;
    return foundation::rawValueTable<Type>({{Type::basic, "basic"}, {Type::splunk, "splunk"}});
}

// "basic" / "splunk".
std::string_view rawValue(EntryFormatterDescription::FormatterType type);
std::optional<EntryFormatterDescription::FormatterType> formatterTypeFromRawValue(std::string_view text);

// A formatter that can describe itself, so configurations can be written out.
class CodableEntryFormatter : public EntryFormatter {
public:
    virtual EntryFormatterDescription formatterDescription() = 0;
};

} // namespace foundation::logging
