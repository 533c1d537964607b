#pragma once

#include <optional>
#include <string>

#include "platform/ui/graphics/Font.h"
#include "viewengine/style/WhiteSpaceProperty.h"

namespace vitrane::ui {

// The style of one marked-up run. An absent field says nothing, so styles from several sources
// combine field by field.
struct FormattedTextStyle {
    std::optional<std::string> colorValue = std::nullopt;
    std::optional<std::string> fontFamilyValue = std::nullopt;
    std::optional<std::string> fontWeightValue = std::nullopt;
    std::optional<double> fontSizeValue = std::nullopt;
    // Wins over fontSizeValue.
    std::optional<double> fixedFontSizeValue = std::nullopt;
    std::optional<WhiteSpaceProperty> whiteSpaceValue = std::nullopt;

    // The colour and family texts when not empty.
    std::optional<std::string> color() const;
    std::optional<std::string> fontFamily() const;
    std::optional<double> fontSize() const { return fontSizeValue; }
    std::optional<double> fixedFontSize() const { return fixedFontSizeValue; }
    // A weight name or its number ("bold", "700"), in any letter case.
    std::optional<platform::ui::FontWeight> fontWeight() const;

    bool isEmpty() const;
    // Takes the other style's value for every field this one lacks.
    void fill(const std::optional<FormattedTextStyle>& other);

    bool operator==(const FormattedTextStyle&) const = default;
};

} // namespace vitrane::ui
