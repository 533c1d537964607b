#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// What a view node is. The raw value of every kind is its case name, which is what packages store.
enum class ViewType {
    vstack,
    hstack,
    zstack,
    list,
    rectangle,
    systemImage,
    image,
    spacer,
    text,
    collapsibleText,
    view,
    page,
    tab,
    button,
    custom,
    scrollView,
    localWebView,
    remoteWebView,
    textField,
    secureField,
    navigationView,
    navigationLink,
    picker,
    multiLevelPicker,
    datePicker,
    slider,
    toggle,
    stepper,
    divider,
    form,
    section,
    empty,
    video,
    linkButton,
    pageTabView,
    activityIndicatorView,
    color,
    collectionView,
    conditionalView,
    gridView,
    repeatingView,
    disclosureGroup,
    context,
    viewThatFits,
    menu,
    textGenerator,
    localeValueResolver,
    bentoView,
};

constexpr auto rawValues(ViewType)
{
    using V = ViewType;
    return foundation::rawValueTable<ViewType>({{V::vstack, "vstack"}, {V::hstack, "hstack"}, {V::zstack, "zstack"},
        {V::list, "list"}, {V::rectangle, "rectangle"}, {V::systemImage, "systemImage"}, {V::image, "image"},
        {V::spacer, "spacer"}, {V::text, "text"}, {V::collapsibleText, "collapsibleText"}, {V::view, "view"},
        {V::page, "page"}, {V::tab, "tab"}, {V::button, "button"}, {V::custom, "custom"}, {V::scrollView, "scrollView"},
        {V::localWebView, "localWebView"}, {V::remoteWebView, "remoteWebView"}, {V::textField, "textField"},
        {V::secureField, "secureField"}, {V::navigationView, "navigationView"}, {V::navigationLink, "navigationLink"},
        {V::picker, "picker"}, {V::multiLevelPicker, "multiLevelPicker"}, {V::datePicker, "datePicker"},
        {V::slider, "slider"}, {V::toggle, "toggle"}, {V::stepper, "stepper"}, {V::divider, "divider"},
        {V::form, "form"}, {V::section, "section"}, {V::empty, "empty"}, {V::video, "video"},
        {V::linkButton, "linkButton"}, {V::pageTabView, "pageTabView"},
        {V::activityIndicatorView, "activityIndicatorView"}, {V::color, "color"}, {V::collectionView, "collectionView"},
        {V::conditionalView, "conditionalView"}, {V::gridView, "gridView"}, {V::repeatingView, "repeatingView"},
        {V::disclosureGroup, "disclosureGroup"}, {V::context, "context"}, {V::viewThatFits, "viewThatFits"},
        {V::menu, "menu"}, {V::textGenerator, "textGenerator"}, {V::localeValueResolver, "localeValueResolver"},
        {V::bentoView, "bentoView"}});
}

// The kinds that lay their children out themselves. Lists, forms, sections, pages, tabs and
// repeating views hold children too but are not among them.
constexpr bool isLayoutContainer(ViewType type)
{
    switch (type) {
    case ViewType::vstack:
    case ViewType::hstack:
    case ViewType::zstack:
    case ViewType::scrollView:
    case ViewType::collectionView:
    case ViewType::gridView:
    case ViewType::viewThatFits:
        return true;
    default:
        return false;
    }
}

} // namespace vitrane::ui
