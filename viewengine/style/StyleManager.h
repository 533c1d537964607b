#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewengine/properties/CSSStyleOverrides.h"
#include "viewengine/style/FormattedTextStyle.h"
#include "viewengine/style/StyleSheetStore.h"

namespace vitrane::ui {

// The style sheet current for the whole process, and the text styles it gives tag names, classes
// and ids. A load publishes one immutable snapshot at once, so a reader on another thread sees
// either the old sheet with its lists or the new one, never a mix.
class StyleManager {
public:
    static constexpr const char* styleSheetFileName = "style.css";

    struct Selector {
        enum class Kind { type, klass, id };
        Kind kind = Kind::type;
        std::string name;

        static Selector type(std::string name) { return {Kind::type, std::move(name)}; }
        static Selector klass(std::string name) { return {Kind::klass, std::move(name)}; }
        static Selector id(std::string name) { return {Kind::id, std::move(name)}; }
        // The name, "." + name or "#" + name.
        std::string text() const;
    };

    struct State {
        std::shared_ptr<const StyleSheetStore> currentStyleSheet;
        std::vector<std::string> selectors;
        std::vector<std::string> typeSelectors;
        std::vector<std::string> classSelectors;
        std::vector<std::string> idSelectors;
    };

    // On failure the previous sheet stays current.
    static foundation::Result<bool, StyleSheetError> loadStyleSheet(const std::filesystem::path& file);
    static foundation::Result<bool, StyleSheetError> loadStyleSheet(const std::string& text);

    static std::shared_ptr<const State> state();
    static std::shared_ptr<const StyleSheetStore> currentStyleSheet() { return state()->currentStyleSheet; }

    // The style of a selector after the first valid override that names it; none without a sheet,
    // for a selector the sheet lacks, or when the rule sets none of the text properties.
    static std::optional<FormattedTextStyle> style(
        const Selector& selector, const std::vector<CSSStyleOverrides::Override>* overrides = nullptr);

    // Forgets the current sheet; for tests.
    static void reset();

private:
    static void install(StyleSheetStore sheet);
};

} // namespace vitrane::ui
