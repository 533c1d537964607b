#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/support/LocaleCodeList.inc"

namespace vitrane::core {

// The region and locale codes of the retail countries the content tools work with, and "Global".
// Each raw value is the case's name ("en_CA"), but the last case's, which is "Global". The
// Netherlands' region case is BQ; there is no NL.
enum class LocaleCode {
#define VITRANE_LOCALE_CODE_CASE(code, group) code,
    VITRANE_LOCALE_CODES(VITRANE_LOCALE_CODE_CASE)
#undef VITRANE_LOCALE_CODE_CASE
};

// Picks an index below the bound; the globe of "Global" is chosen through it.
using RandomIndexSource = std::function<std::size_t(std::size_t bound)>;

struct LocaleCodes {
    // The 127 cases in declaration order.
    static std::span<const LocaleCode> allCases();
    // The case whose raw value equals the text exactly (case-sensitive).
    static std::optional<LocaleCode> fromRawValue(std::string_view text);
    static std::string_view rawValue(LocaleCode code);
    // The country's flag (two regional indicators); for Global one of three globes, picked anew
    // on each call through the random source (uniform by default).
    static std::string flag(LocaleCode code, const RandomIndexSource& random = {});
    static std::string_view countryName(LocaleCode code);
    // "<flag> <country name>" for each text that is a raw value, in order; the others are skipped.
    static std::vector<std::string> displayNames(
        const std::vector<std::string>& codes, const RandomIndexSource& random = {});
};

} // namespace vitrane::core
