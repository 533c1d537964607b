#include "viewengine/node/ViewDataText.h"

#include "platform/ui/description/Modifier.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/DateInfo.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/properties/SelectionInfo.h"
#include "viewengine/properties/TextAlignmentOption.h"
#include "viewengine/properties/TextFonts.h"
#include "viewengine/properties/TextValue.h"

namespace vitrane::ui {

double effectiveFontSize(const ViewData& node)
{
    return effectiveFontSize(node.font());
}

platform::ui::Font textFont(const ViewData& node, const std::optional<std::string>& fontName)
{
    return textFont(node.font(), fontName);
}

platform::ui::Font formattedTextFont(const ViewData& node, const std::optional<std::string>& fontName)
{
    return formattedTextFont(node.font(), fontName);
}

platform::ui::Font nsFont(const ViewData& node, const std::optional<std::string>& fontName)
{
    return nsFont(node.font(), fontName);
}

std::string formatTextValue(
    const ViewData& node, const StateProperties& stateProperties, const ContentProvider& contentProvider)
{
    const auto resolved = [&](auto read) { return resolvedValue(node, read, contentProvider); };
    std::string content;
    TextValueSource source;
    if (resolved(&ViewData::useDateText))
        source.date = DateTextFormat{node.dateText().pickerKey, node.dateText().dateFormat};
    else if (resolved(&ViewData::useSliderText))
        source.slider = &node.sliderContent();
    else if (resolved(&ViewData::useStepperText))
        source.stepper = &node.stepperContent();
    else
        source.content = content = resolved(&ViewData::content);
    return formatTextValue(source, resolved(&ViewData::tokens), node.legalDisclaimerTokens(),
        TextBindingContext{contentProvider, node, stateProperties});
}

std::string replacingTokens(const ViewData& node, std::string text, const StateProperties& stateProperties,
    const ContentProvider& contentProvider)
{
    // Without a placeholder the tokens need not be resolved.
    if (text.find('$') == std::string::npos)
        return text;
    return replacingTokens(std::move(text), resolvedValue(node, &ViewData::tokens, contentProvider),
        node.legalDisclaimerTokens(), TextBindingContext{contentProvider, node, stateProperties});
}

platform::ui::TextAlignment effectiveMultilineTextAlignment(
    const ViewData& node, std::optional<platform::ui::ContentSizeCategory> sizeCategory)
{
    return effectiveMultilineTextAlignment(node.multiTextAlignment(), node.accessibilityMultiTextAlignment(),
        node.useAXTextAlignmentForSizeCategoriesLargerThan(), sizeCategory);
}

} // namespace vitrane::ui
