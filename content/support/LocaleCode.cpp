#include "content/support/LocaleCode.h"

#include <array>
#include <random>

namespace vitrane::core {

namespace {

struct CountryGroup {
    std::string_view regionLetters;
    std::string_view name;
};

constexpr std::array<CountryGroup, 26> countryGroups{{
    {"AU", "Australia"},
    {"AT", "Austria"},
    {"BE", "Belgium"},
    {"BR", "Brazil"},
    {"CA", "Canada"},
    {"CN", "China"},
    {"FR", "France"},
    {"DE", "Germany"},
    {"HK", "Hong Kong"},
    {"IT", "Italy"},
    {"CH", "Switzerland"},
    {"JP", "Japan"},
    {"MO", "Macao"},
    {"MX", "Mexico"},
    {"NL", "Netherlands"},
    {"SG", "Singapore"},
    {"KR", "South Korea"},
    {"ES", "Spain"},
    {"SE", "Sweden"},
    {"TW", "Taiwan"},
    {"TH", "Thailand"},
    {"TR", "Turkey"},
    {"AE", "United Arab Emirates"},
    {"US", "United States"},
    {"GB", "United Kingdom"},
    {"", "Global"},
}};

struct CodeEntry {
    LocaleCode code;
    std::string_view rawValue;
    std::size_t group;
};

constexpr CodeEntry codeEntries[] = {
#define VITRANE_LOCALE_CODE_ENTRY(code, group) {LocaleCode::code, #code, group},
    VITRANE_LOCALE_CODES(VITRANE_LOCALE_CODE_ENTRY)
#undef VITRANE_LOCALE_CODE_ENTRY
};

constexpr auto allCodes = [] {
    std::array<LocaleCode, std::size(codeEntries)> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = codeEntries[i].code;
    return codes;
}();

const CodeEntry& entry(LocaleCode code)
{
    return codeEntries[static_cast<std::size_t>(code)];
}

// The regional indicator of an upper-case ASCII letter, in UTF-8 (U+1F1E6 for A).
void appendRegionalIndicator(std::string& out, char letter)
{
    const char32_t scalar = 0x1F1E6 + static_cast<char32_t>(letter - 'A');
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
}

std::size_t uniformIndex(std::size_t bound)
{
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(generator);
}

} // namespace

std::span<const LocaleCode> LocaleCodes::allCases()
{
    return allCodes;
}

std::optional<LocaleCode> LocaleCodes::fromRawValue(std::string_view text)
{
    for (const auto& candidate : codeEntries) {
        const auto raw = candidate.code == LocaleCode::global ? std::string_view("Global") : candidate.rawValue;
        if (raw == text)
            return candidate.code;
    }
    return std::nullopt;
}

std::string_view LocaleCodes::rawValue(LocaleCode code)
{
    return code == LocaleCode::global ? std::string_view("Global") : entry(code).rawValue;
}

std::string LocaleCodes::flag(LocaleCode code, const RandomIndexSource& random)
{
    if (code == LocaleCode::global) {
        static constexpr std::array<std::string_view, 3> globes{"\U0001F30D", "\U0001F30E", "\U0001F30F"};
        const auto index = random ? random(globes.size()) : uniformIndex(globes.size());
        return std::string(globes[index % globes.size()]);
    }
    const auto letters = countryGroups[entry(code).group].regionLetters;
    std::string flag;
    appendRegionalIndicator(flag, letters[0]);
    appendRegionalIndicator(flag, letters[1]);
    return flag;
}

std::string_view LocaleCodes::countryName(LocaleCode code)
{
    return countryGroups[entry(code).group].name;
}

std::vector<std::string> LocaleCodes::displayNames(
    const std::vector<std::string>& codes, const RandomIndexSource& random)
{
    std::vector<std::string> names;
    for (const auto& text : codes) {
        if (const auto code = fromRawValue(text))
            names.push_back(flag(*code, random) + " " + std::string(countryName(*code)));
    }
    return names;
}

} // namespace vitrane::core
