// Package style sheets on any bytes: the sheet loads whole or fails with a message, and every
// selector it holds answers a style lookup.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "viewengine/style/StyleManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::ui;
    const std::string text(fuzz::text(data, size));
    const auto sheet = StyleSheetStore::fromText(text);
    if (sheet.isFailure()) {
        fuzz::check(!sheet.error().description().empty(), "a refused sheet says why");
        return 0;
    }
    for (const auto& selector : sheet.value().selectors()) {
        fuzz::check(sheet.value().parsedCss().contains(selector), "selectors are the sheet's");
        for (const auto& [property, _] : sheet.value().parsedCss().at(selector)) {
            (void)sheet.value().intValue(selector, property);
            (void)sheet.value().color(selector, property);
            (void)sheet.value().font(selector, property, 14);
        }
    }
    fuzz::check(StyleManager::loadStyleSheet(text).isSuccess(), "what parses loads");
    for (const auto& selector : StyleManager::state()->selectors) {
        const auto style = StyleManager::style(StyleManager::Selector::type(selector));
        fuzz::check(!style || !style->isEmpty(), "a style found says something");
    }
    return 0;
}
