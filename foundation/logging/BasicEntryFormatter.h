#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/logging/EntryFormatter.h"
#include "foundation/logging/LRUCache.h"

namespace foundation::logging {

class DatePatternFormatter;

// Formats entries by a format text of literal text and "${...}" tokens:
//
//   "${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${message}"
//   -> 2024/05/01 13:45:12.345 [Info] Started
//
// Tokens: ${message}, ${level(capitalized|lowercase|uppercase|emoji)},
// ${date} (the package's default date form), ${date(<UTS #35 pattern>[,
// <time zone>])} (GMT unless a zone is named), ${file}, ${function}, ${line},
// ${thread}, ${forced}, ${bundle(identifier|name)} and ${raw(text)}. Names
// are matched without regard to case, but exactly: "${message }" and an
// unknown token print themselves. With caching on, the text of each of the
// last 16 entries is kept, so appenders sharing the formatter format an entry
// once.
class BasicEntryFormatter final : public CodableEntryFormatter {
public:
    enum class BundleDetail { identifier, name };
    enum class LevelDisplayStyle { capitalized, lowercase, uppercase, emoji };

    // One piece of a parsed format.
    struct Component {
        enum class Kind { bundle, date, level, raw, forced, file, function, line, message, thread };

        Kind kind = Kind::raw;
        BundleDetail bundleDetail = BundleDetail::identifier;
        LevelDisplayStyle levelStyle = LevelDisplayStyle::capitalized;
        // For date: the pattern formatter; null for the default date form.
        std::shared_ptr<const DatePatternFormatter> dateFormatter;
        // For raw: the text.
        std::string text;

        static Component raw(std::string text);
        static Component plain(Kind kind);
        static Component bundle(BundleDetail detail);
        static Component level(LevelDisplayStyle style);
        // A default date without a formatter.
        static Component date(std::shared_ptr<const DatePatternFormatter> formatter = nullptr);

        // The text form, as written to JSON: "${LEVEL(EMOJI)}", "${DATE(HH:mm,
        // UTC)}", raw text as it is. All of them together rebuild the format.
        std::string description() const;
    };

    static constexpr std::size_t cacheSizeLimit = 16;

    explicit BasicEntryFormatter(std::string_view format, bool cachesResults = false);
    explicit BasicEntryFormatter(std::vector<Component> components, bool cachesResults = false);

    // Shared formatters made once, with caching on:
    // "${date} [${level(emoji)}] ${message}"
    static const std::shared_ptr<BasicEntryFormatter>& standard();
    // "${date} [${file}.${function}:${line} ${level(emoji)}] ${message}"
    static const std::shared_ptr<BasicEntryFormatter>& withSourceLocation();

    static std::vector<Component> parseComponents(std::string_view format);
    // The component of one token ("${...}"); any other text is raw.
    static Component component(std::string_view token);

    const std::vector<Component>& components() const { return components_; }
    bool cachesResults() const { return cache_ != nullptr; }
    // The components' text forms joined: a format text of the same behaviour.
    std::string formatString() const;

    std::string stringForEntry(const EntryPtr& entry) override;
    // Allocates nothing once out and the cache's texts have grown to the entries' length.
    void appendEntry(std::string& out, const EntryPtr& entry) override;
    // Appends the text of the entry without looking at the cache.
    void append(std::string& out, const Entry& entry) const;

    EntryFormatterDescription formatterDescription() override;

private:
    std::vector<Component> components_;
    std::unique_ptr<SynchronizedLRUCache<Entry, std::string>> cache_;
};

// "capitalized", "lowercase", "uppercase", "emoji".
std::string_view rawValue(BasicEntryFormatter::LevelDisplayStyle style);
// "identifier", "name".
std::string_view rawValue(BasicEntryFormatter::BundleDetail detail);

// A level as the style shows it ("Info", "info", "INFO", "ℹ️").
std::string_view levelText(Level level, BasicEntryFormatter::LevelDisplayStyle style);

} // namespace foundation::logging
