// The texts a node shows, picked by the first byte ('0' to '3'):
//   0  placeholders found and replaced in the rest of the input; the first line is the
//      provider's text for every placeholder's binding;
//   1  the same with the text repeated 100 000 times (at most 256 KiB), for long texts from
//      small inputs;
//   2  a date (eight bytes, the clock's ticks since 1970) written with a pattern (the rest);
//   3  a number (eight bytes) written with a number of decimal places (eight bytes).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/TextValue.h"

namespace {

using namespace vitrane::ui;

void checkPlaceholders(std::string_view text, const std::vector<std::string_view>& placeholders)
{
    const char* after = text.data();
    for (const auto placeholder : placeholders) {
        fuzz::check(placeholder.size() >= 4 && placeholder.starts_with("${") && placeholder.ends_with('}'),
            "a placeholder is ${name}");
        fuzz::check(placeholder.substr(2, placeholder.size() - 3).find_first_of("{}") == std::string_view::npos,
            "a placeholder's name holds no brace");
        fuzz::check(placeholder.data() >= after && placeholder.data() + placeholder.size() <= text.data() + text.size(),
            "placeholders lie in the text, in order, apart");
        after = placeholder.data() + placeholder.size();
    }
}

void checkTokens(std::string_view replacement, const std::string& text)
{
    const auto placeholders = tokenPlaceholders(text);
    checkPlaceholders(text, placeholders);

    // Every placeholder has a token, bound to the replacement text.
    testsupport::FixedContent content;
    TextTokens tokens;
    for (const auto placeholder : placeholders) {
        const auto name = placeholder.substr(2, placeholder.size() - 3);
        if (tokens.try_emplace(std::string(placeholder), name).second)
            content.texts.try_emplace(std::string(name), replacement);
    }
    std::vector<std::string> legal;
    for (const auto& [placeholder, binding] : tokens)
        legal.push_back(placeholder);
    const testsupport::FixedContentProvider provider(std::move(content));
    const StateProperties properties;
    const TextBindingContext context{provider, ViewData::defaultNode(), properties};

    const auto replaced = replacingTokens(text, tokens, {}, context);
    fuzz::check(replaced.size() <= std::max(text.size(), maximumTokenTextLength), "replacing stops at the limit");
    fuzz::check(replacingTokens(text, tokens, legal, context) == text, "legal-disclaimer placeholders stay");
}

std::string repeated(std::string_view text)
{
    constexpr std::size_t times = 100'000;
    constexpr std::size_t limit = 1 << 18;
    std::string made;
    for (std::size_t i = 0; i < times && !text.empty() && made.size() + text.size() <= limit; ++i)
        made += text;
    return made;
}

void checkDate(fuzz::Input input)
{
    const std::chrono::system_clock::time_point date(std::chrono::system_clock::duration(input.value<std::int64_t>()));
    const auto text = formattedDate(date, input.rest());
    fuzz::check(platform::isValidUTF8(text), "a written date is UTF-8");
}

void checkDecimal(fuzz::Input input)
{
    const auto value = input.value<double>();
    const auto places = input.value<std::int64_t>();
    const auto text = decimalText(value, places);
    const auto* end = text.data() + text.size();
    if (places < 1) {
        std::int64_t whole = 0;
        fuzz::check(std::from_chars(text.data(), end, whole).ptr == end, "a whole part reads as a whole number");
        return;
    }
    double read = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, read);
    fuzz::check(error == std::errc() && stop == end, "a decimal text reads as a number");
    fuzz::check(std::isnan(value) == std::isnan(read), "a decimal text keeps NaN");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    switch (input.byte() % 4) {
    case 0: {
        const auto replacement = input.line();
        checkTokens(replacement, std::string(input.rest()));
        break;
    }
    case 1: {
        const auto replacement = input.line();
        checkTokens(replacement, repeated(input.rest()));
        break;
    }
    case 2:
        checkDate(input);
        break;
    case 3:
        checkDecimal(input);
        break;
    }
    return 0;
}
