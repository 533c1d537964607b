// The text helpers on any bytes: hex colours, lines, words, characters,
// trims and searches.
#include <string>

#include "foundation/extensions/CharacterSet.h"
#include "foundation/extensions/Characters.h"
#include "foundation/extensions/StringExtensions.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace foundation;
    const auto text = fuzz::text(data, size);
    const bool wellFormed = platform::isValidUTF8(text);

    if (const auto colour = rgbaComponents(text); colour.isSuccess()) {
        const auto& c = colour.value();
        for (const double component : {c.red, c.green, c.blue, c.alpha})
            fuzz::check(component >= 0 && component <= 1, "colour components lie in [0, 1]");
        fuzz::check(text.starts_with('#'), "a colour starts with #");
    } else {
        fuzz::check(colour.error().input == text, "a refused colour carries its input");
    }

    std::string joined;
    for (const auto& character : characters(text))
        joined.append(character);
    if (wellFormed)
        fuzz::check(joined == text, "the characters make up the text");
    std::string sliced;
    for (const auto& character : characterSlice(text))
        sliced.append(character);
    fuzz::check(sliced == joined, "the character slice is the characters");

    const auto split = lines(text);
    std::size_t lineBytes = 0;
    for (const auto& line : split)
        lineBytes += line.size();
    fuzz::check(!split.empty() && lineBytes <= text.size(), "lines hold at most the text");
    for (const auto& word : words(text))
        fuzz::check(!word.empty() && word.size() <= text.size(), "words are parts of the text");

    const auto half = text.substr(0, text.size() / 2);
    fuzz::check(occurrences(text, half) <= text.size() + 1, "occurrences are bounded");
    (void)removingPrefix(text, half);
    (void)droppingHexPrefix(text);
    const auto trimmedText = trimmed(text, CharacterSet::whitespacesAndNewlines());
    fuzz::check(trimmedText.size() <= text.size(), "trimming never adds");
    (void)containsOnlyCharacters(text, "0", "9");
    std::string copy(text);
    trimLeading(copy, [](std::string_view character) { return character == " "; });
    trimTrailing(copy, [](std::string_view character) { return character == "\n"; });
    (void)keepingCharacters(text, [](std::string_view character) { return character.size() == 1; });
    return 0;
}
