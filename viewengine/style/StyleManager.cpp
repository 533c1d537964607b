#include "viewengine/style/StyleManager.h"

#include <algorithm>
#include <atomic>

namespace vitrane::ui {

namespace {

std::shared_ptr<const StyleManager::State> emptyState()
{
    return std::make_shared<const StyleManager::State>();
}

std::shared_ptr<const StyleManager::State>& slot()
{
    static std::shared_ptr<const StyleManager::State> current = emptyState();
    return current;
}

} // namespace

std::string StyleManager::Selector::text() const
{
    switch (kind) {
    case Kind::klass:
        return "." + name;
    case Kind::id:
        return "#" + name;
    case Kind::type:
        break;
    }
    return name;
}

std::shared_ptr<const StyleManager::State> StyleManager::state()
{
    return std::atomic_load(&slot());
}

void StyleManager::reset()
{
    std::atomic_store(&slot(), emptyState());
}

void StyleManager::install(StyleSheetStore sheet)
{
    auto next = std::make_shared<State>();
    next->selectors = sheet.selectors();
    for (const auto& selector : next->selectors) {
        if (selector.starts_with("."))
            next->classSelectors.push_back(selector);
        else if (selector.starts_with("#"))
            next->idSelectors.push_back(selector);
        else
            next->typeSelectors.push_back(selector);
    }
    next->currentStyleSheet = std::make_shared<const StyleSheetStore>(std::move(sheet));
    std::atomic_store(&slot(), std::shared_ptr<const State>(std::move(next)));
}

foundation::Result<bool, StyleSheetError> StyleManager::loadStyleSheet(const std::filesystem::path& file)
{
    auto sheet = StyleSheetStore::fromFile(file);
    if (sheet.isFailure())
        return foundation::Result<bool, StyleSheetError>::failure(sheet.error());
    install(std::move(sheet.value()));
    return foundation::Result<bool, StyleSheetError>::success(true);
}

foundation::Result<bool, StyleSheetError> StyleManager::loadStyleSheet(const std::string& text)
{
    auto sheet = StyleSheetStore::fromText(text);
    if (sheet.isFailure())
        return foundation::Result<bool, StyleSheetError>::failure(sheet.error());
    install(std::move(sheet.value()));
    return foundation::Result<bool, StyleSheetError>::success(true);
}

std::optional<FormattedTextStyle> StyleManager::style(
    const Selector& selector, const std::vector<CSSStyleOverrides::Override>* overrides)
{
    const auto current = state();
    if (!current->currentStyleSheet)
        return std::nullopt;
    std::string text = selector.text();
    if (overrides) {
        for (const auto& override : *overrides) {
            if (override.isValid() && override.existingSelector == text) {
                text = override.overridingSelector;
                break;
            }
        }
    }
    const auto& sheet = *current->currentStyleSheet;
    if (!sheet.parsedCss().contains(text))
        return std::nullopt;
    FormattedTextStyle style;
    style.colorValue = sheet.stringValue(text, "color");
    if (const auto font = sheet.font(text, "font", 14)) {
        style.fontFamilyValue = font->fontName;
        style.fontSizeValue = font->size;
    } else {
        style.fontFamilyValue = sheet.stringValue(text, "font-family");
        style.fontSizeValue = sheet.doubleValue(text, "font-size");
    }
    style.fontWeightValue = sheet.stringValue(text, "font-weight");
    style.fixedFontSizeValue = sheet.doubleValue(text, "fixed-font-size");
    style.whiteSpaceValue = sheet.whiteSpace(text, "white-space");
    if (style.isEmpty())
        return std::nullopt;
    return style;
}

} // namespace vitrane::ui
