#include "foundation/logging/BasicEntryFormatter.h"

#include <array>
#include <charconv>

#include "foundation/logging/DatePatternFormatter.h"
#include "foundation/logging/DefaultDateFormatter.h"
#include "platform/identity/AppIdentity.h"
#include "platform/support/NoDestructor.h"

namespace foundation::logging {

namespace {

using Component = BasicEntryFormatter::Component;
using Kind = Component::Kind;
using LevelDisplayStyle = BasicEntryFormatter::LevelDisplayStyle;

// Token names are ASCII: only ASCII letters change case.
std::string withCase(std::string_view text, bool upper)
{
    std::string out(text);
    char from = upper ? 'a' : 'A';
    for (char& c : out) {
        if (c >= from && c <= from + 25) {
            c = static_cast<char>(c - from + (upper ? 'A' : 'a'));
        }
    }
    return out;
}

std::string upperCased(std::string_view text)
{
    return withCase(text, true);
}

std::string lowerCased(std::string_view text)
{
    return withCase(text, false);
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\n\r\v\f";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The argument of a token named by `opening` ("${LEVEL("): the text as written
// between the parenthesis and a final ")}"; the whole upper-cased token when
// it does not end so.
std::string argument(std::string_view token, const std::string& upper, std::string_view opening)
{
    if (!upper.ends_with(")}")) {
        return upper;
    }
    return std::string(token.substr(opening.size(), token.size() - opening.size() - 2));
}

Component dateComponent(const std::string& argument)
{
    std::string_view text = argument;
    auto comma = text.rfind(',');
    auto last = comma == std::string_view::npos ? text : text.substr(comma + 1);
    std::string pattern;
    auto zone = DatePatternFormatter::timeZoneIdentifier(trimmed(last));
    if (zone) {
        pattern = comma == std::string_view::npos ? std::string() : std::string(text.substr(0, comma));
    } else {
        pattern = argument;
    }
    return Component::date(
        DatePatternFormatter::make(std::move(pattern), zone.value_or(std::string(DefaultDateFormatter::timeZone))));
}

constexpr std::array<std::string_view, 7> capitalizedNames{
    "Trace", "Verbose", "Debug", "Info", "Warning", "Error", "Fatal"};
constexpr std::array<std::string_view, 7> upperNames{"TRACE", "VERBOSE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
constexpr std::array<std::string_view, 7> emojis{
    "\U0001F463", "\u2602\uFE0F", "\U0001F98B", "\u2139\uFE0F", "\u26A0\uFE0F", "\U0001F525", "\u2620\uFE0F"};

template <typename I> void appendDecimal(std::string& out, I value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

std::string_view rawValue(LevelDisplayStyle style)
{
    constexpr std::array<std::string_view, 4> names{"capitalized", "lowercase", "uppercase", "emoji"};
    return names[static_cast<std::size_t>(style)];
}

std::string_view rawValue(BasicEntryFormatter::BundleDetail detail)
{
    return detail == BasicEntryFormatter::BundleDetail::name ? "name" : "identifier";
}

std::string_view levelText(Level level, LevelDisplayStyle style)
{
    auto index = static_cast<std::size_t>(level);
    switch (style) {
    case LevelDisplayStyle::lowercase:
        return rawValue(level);
    case LevelDisplayStyle::uppercase:
        return upperNames[index];
    case LevelDisplayStyle::emoji:
        return emojis[index];
    case LevelDisplayStyle::capitalized:
        break;
    }
    return capitalizedNames[index];
}

Component Component::raw(std::string text)
{
    Component component;
    component.kind = Kind::raw;
    component.text = std::move(text);
    return component;
}

Component Component::plain(Kind kind)
{
    Component component;
    component.kind = kind;
    return component;
}

Component Component::bundle(BundleDetail detail)
{
    Component component;
    component.kind = Kind::bundle;
    component.bundleDetail = detail;
    return component;
}

Component Component::level(LevelDisplayStyle style)
{
    Component component;
    component.kind = Kind::level;
    component.levelStyle = style;
    return component;
}

Component Component::date(std::shared_ptr<const DatePatternFormatter> formatter)
{
    Component component;
    component.kind = Kind::date;
    component.dateFormatter = std::move(formatter);
    return component;
}

std::string Component::description() const
{
    switch (kind) {
    case Kind::bundle:
        return bundleDetail == BundleDetail::name ? "${BUNDLE(NAME)}" : "${BUNDLE(IDENTIFIER)}";
    case Kind::date:
        if (!dateFormatter) {
            return "${DATE}";
        }
        return "${DATE(" + dateFormatter->pattern() + ", " + dateFormatter->timeZone() + ")}";
    case Kind::level:
        return "${LEVEL(" + upperCased(rawValue(levelStyle)) + ")}";
    case Kind::raw:
        return text;
    case Kind::forced:
        return "${FORCED}";
    case Kind::file:
        return "${FILE}";
    case Kind::function:
        return "${FUNCTION}";
    case Kind::line:
        return "${LINE}";
    case Kind::message:
        return "${MESSAGE}";
    case Kind::thread:
        return "${THREAD}";
    }
    return text;
}

BasicEntryFormatter::BasicEntryFormatter(std::string_view format, bool cachesResults)
    : BasicEntryFormatter(parseComponents(format), cachesResults)
{
}

BasicEntryFormatter::BasicEntryFormatter(std::vector<Component> components, bool cachesResults)
    : components_(std::move(components))
{
    if (cachesResults) {
        cache_ = std::make_unique<SynchronizedLRUCache<Entry, std::string>>(cacheSizeLimit);
    }
}

const std::shared_ptr<BasicEntryFormatter>& BasicEntryFormatter::standard()
{
    static platform::NoDestructor<std::shared_ptr<BasicEntryFormatter>> formatter(
        std::make_shared<BasicEntryFormatter>("${date} [${level(emoji)}] ${message}", true));
    return *formatter;
}

const std::shared_ptr<BasicEntryFormatter>& BasicEntryFormatter::withSourceLocation()
{
    static platform::NoDestructor<std::shared_ptr<BasicEntryFormatter>> formatter(std::make_shared<BasicEntryFormatter>(
        "${date} [${file}.${function}:${line} ${level(emoji)}] ${message}", true));
    return *formatter;
}

std::vector<Component> BasicEntryFormatter::parseComponents(std::string_view format)
{
    // A token is "${", a run without "}", and "}": the first "}" after the
    // first "${" closes it, so tokens never nest.
    std::vector<Component> components;
    for (;;) {
        auto start = format.find("${");
        auto end = start == std::string_view::npos ? start : format.find('}', start + 2);
        if (end == std::string_view::npos) {
            if (!format.empty() || components.empty()) {
                components.push_back(Component::raw(std::string(format)));
            }
            return components;
        }
        if (start > 0) {
            components.push_back(Component::raw(std::string(format.substr(0, start))));
        }
        components.push_back(component(format.substr(start, end - start + 1)));
        format.remove_prefix(end + 1);
        if (format.empty()) {
            return components;
        }
    }
}

Component BasicEntryFormatter::component(std::string_view token)
{
    if (!token.starts_with("${") || !token.ends_with("}")) {
        return Component::raw(std::string(token));
    }
    auto upper = upperCased(token);
    constexpr std::array<std::pair<std::string_view, Kind>, 6> plainTokens{
        {{"${FORCED}", Kind::forced}, {"${FILE}", Kind::file}, {"${FUNCTION}", Kind::function}, {"${LINE}", Kind::line},
            {"${MESSAGE}", Kind::message}, {"${THREAD}", Kind::thread}}};
    for (const auto& [name, kind] : plainTokens) {
        if (upper == name) {
            return Component::plain(kind);
        }
    }
    if (upper.starts_with("${BUNDLE(")) {
        return Component::bundle(
            lowerCased(argument(token, upper, "${BUNDLE(")) == "name" ? BundleDetail::name : BundleDetail::identifier);
    }
    if (upper.starts_with("${LEVEL(")) {
        auto style = lowerCased(argument(token, upper, "${LEVEL("));
        for (auto candidate : {LevelDisplayStyle::capitalized, LevelDisplayStyle::lowercase,
                 LevelDisplayStyle::uppercase, LevelDisplayStyle::emoji}) {
            if (style == rawValue(candidate)) {
                return Component::level(candidate);
            }
        }
        return Component::level(LevelDisplayStyle::capitalized);
    }
    if (upper.starts_with("${DATE(")) {
        return dateComponent(argument(token, upper, "${DATE("));
    }
    if (upper.starts_with("${DATE")) {
        return Component::date();
    }
    if (upper.starts_with("${RAW(")) {
        return Component::raw(token.size() > 8 ? std::string(token.substr(6, token.size() - 8)) : std::string());
    }
    return Component::raw(std::string(token));
}

std::string BasicEntryFormatter::formatString() const
{
    std::string text;
    for (const auto& component : components_) {
        text += component.description();
    }
    return text;
}

void BasicEntryFormatter::append(std::string& out, const Entry& entry) const
{
    const auto& context = entry.context();
    for (const auto& component : components_) {
        switch (component.kind) {
        case Kind::bundle: {
            auto identity = platform::AppIdentity::current();
            const auto& text = component.bundleDetail == BundleDetail::name ? identity.name : identity.bundleIdentifier;
            out += text.empty() ? std::string_view("N/A") : std::string_view(text);
            break;
        }
        case Kind::date:
            if (!component.dateFormatter || !component.dateFormatter->append(out, context.date)) {
                DefaultDateFormatter::append(out, context.date);
            }
            break;
        case Kind::level:
            out += levelText(context.level, component.levelStyle);
            break;
        case Kind::raw:
            out += component.text;
            break;
        case Kind::forced:
            out += context.forced ? "true" : "false";
            break;
        case Kind::file:
            out += context.file;
            break;
        case Kind::function:
            out += context.function;
            break;
        case Kind::line:
            appendDecimal(out, context.line);
            break;
        case Kind::message:
            out += entry.message();
            break;
        case Kind::thread:
            appendDecimal(out, context.thread);
            break;
        }
    }
}

std::string BasicEntryFormatter::stringForEntry(const EntryPtr& entry)
{
    std::string text;
    if (cache_ && cache_->copyValue(entry, text)) {
        return text;
    }
    text.reserve(64 + entry->message().size());
    append(text, *entry);
    if (cache_) {
        cache_->setValue(text, entry);
    }
    return text;
}

void BasicEntryFormatter::appendEntry(std::string& out, const EntryPtr& entry)
{
    if (cache_ && cache_->appendValue(entry, out)) {
        return;
    }
    const auto start = out.size();
    append(out, *entry);
    if (cache_) {
        // Stored into the storage of the text it evicts.
        cache_->setValue(std::string_view(out).substr(start), entry);
    }
}

EntryFormatterDescription BasicEntryFormatter::formatterDescription()
{
    return EntryFormatterDescription{shared_from_this(), EntryFormatterDescription::FormatterType::basic};
}

} // namespace foundation::logging
