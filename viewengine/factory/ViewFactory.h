#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/coding/RawValues.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/provider/StateProperties.h"

namespace vitrane::ui {

class CascadeAnimationController;
class CompositeSettings;
class ContentProvider;
struct DestinationViewDescriptor;
class ViewData;

// The view types the factory builds: one per kind (two pairs of kinds share one) and the five
// button views of a button node.
enum class FactoryView {
    vstackView,
    hstackView,
    zstackView,
    listView,
    rectangleView,
    systemImageView,
    imageView,
    spacerView,
    textContentView,
    collapsibleTextView,
    customView, // view and custom
    customPageView,
    tabView,
    scrollView,
    webView, // localWebView and remoteWebView
    textFieldView,
    secureFieldView,
    navigationView,
    navigationLinkView,
    pickerView,
    multiLevelPickerView,
    datePickerView,
    sliderView,
    toggleView,
    stepperView,
    dividerView,
    formView,
    sectionView,
    videoView,
    linkButtonView,
    pageTabView,
    activityIndicator,
    colorView,
    collectionView,
    conditionalView,
    gridView,
    repeatingView,
    disclosureGroupView,
    contextView,
    viewThatFitsView,
    menuView,
    textGeneratorView,
    localeValueResolverView,
    bentoView,
    buttonViewWithPopover,
    buttonViewWithModal,
    buttonViewWithAlert,
    buttonViewWithAppIdentifier,
    buttonView,
};
inline constexpr std::size_t factoryViewCount = static_cast<std::size_t>(FactoryView::buttonView) + 1;

constexpr auto rawValues(FactoryView)
{
    using F = FactoryView;
    return foundation::rawValueTable<F>({{F::vstackView, "VStackView"}, {F::hstackView, "HStackView"},
        {F::zstackView, "ZStackView"}, {F::listView, "ListView"}, {F::rectangleView, "RectangleView"},
        {F::systemImageView, "SystemImageView"}, {F::imageView, "ImageView"}, {F::spacerView, "SpacerView"},
        {F::textContentView, "TextContentView"}, {F::collapsibleTextView, "CollapsibleTextView"},
        {F::customView, "CustomView"}, {F::customPageView, "CustomPageView"}, {F::tabView, "VitraneTabView"},
        {F::scrollView, "VitraneScrollView"}, {F::webView, "VitraneWebView"}, {F::textFieldView, "TextFieldView"},
        {F::secureFieldView, "SecureFieldView"}, {F::navigationView, "VitraneNavigationView"},
        {F::navigationLinkView, "NavigationLinkView"}, {F::pickerView, "PickerView"},
        {F::multiLevelPickerView, "MultiLevelPickerView"}, {F::datePickerView, "DatePickerView"},
        {F::sliderView, "SliderView"}, {F::toggleView, "ToggleView"}, {F::stepperView, "StepperView"},
        {F::dividerView, "DividerView"}, {F::formView, "FormView"}, {F::sectionView, "SectionView"},
        {F::videoView, "VitraneVideoView"}, {F::linkButtonView, "LinkButtonView"}, {F::pageTabView, "PageTabView"},
        {F::activityIndicator, "ActivityIndicator"}, {F::colorView, "ColorView"}, {F::collectionView, "CollectionView"},
        {F::conditionalView, "ConditionalView"}, {F::gridView, "GridView"}, {F::repeatingView, "RepeatingView"},
        {F::disclosureGroupView, "DisclosureGroupView"}, {F::contextView, "ContextView"},
        {F::viewThatFitsView, "ViewThatFitsView"}, {F::menuView, "MenuView"},
        {F::textGeneratorView, "TextGeneratorView"}, {F::localeValueResolverView, "LocaleValueResolverView"},
        {F::bentoView, "BentoView"}, {F::buttonViewWithPopover, "ButtonViewWithPopover"},
        {F::buttonViewWithModal, "ButtonViewWithModal"}, {F::buttonViewWithAlert, "ButtonViewWithAlert"},
        {F::buttonViewWithAppIdentifier, "ButtonViewWithAppIdentifier"}, {F::buttonView, "ButtonView"}});
}

// Everything the factory hands the view it builds. Fields a kind does not take keep their
// defaults, which are also the seeds of the views' own state: an empty text, false flags, page 0.
struct ViewArguments {
    FactoryView view = FactoryView::vstackView;
    std::shared_ptr<ViewData> data;
    std::shared_ptr<ContentProvider> contentProvider;
    // The enclosing container's geometry, for the kinds that take one.
    std::optional<platform::ui::GeometryProxy> geometry;
    // The page's store itself, for the kinds that build a model from it at once (multi-level
    // picker, text generator, bento view); every other view finds it in its environment.
    std::shared_ptr<CompositeSettings> settings;
    // The page's state records, for text.
    StateProperties stateProperties;
    // Initial text of a text or secure field.
    std::string initialText;
    // Initial on-state of a toggle, active flag of a link, whether a popover or alert is shown.
    bool initialFlag = false;
    // Initial page of a page tab view.
    int initialPage = 0;
    // A navigation link's destination: the shared default one.
    const DestinationViewDescriptor* destinationDescriptor = nullptr;
    // The controller a container shares among its children, made anew on every build.
    std::shared_ptr<CascadeAnimationController> cascadeAnimationController;
    // A section's first header, footer and content node; a link button's first description and
    // button node; a blank node where the list is empty.
    std::shared_ptr<ViewData> header;
    std::shared_ptr<ViewData> footer;
    std::shared_ptr<ViewData> sectionContent;
    std::shared_ptr<ViewData> descriptionView;
    std::shared_ptr<ViewData> buttonView;
};

// The view of every view type, built from its arguments. A view type not built yet shows a
// placeholder that draws nothing and names the node's kind.
class ViewBuilders {
public:
    using Builder = std::function<platform::ui::View(const ViewArguments&)>;
    // A view type's body described inside the factory's own component: what the view's component
    // would describe, run with the factory's context (its dependencies are the factory's). A view
    // built this way costs no component of its own (no element, state or watches); it suits views
    // that keep no state of their own. The node itself is already a dependency of that context.
    using BodyBuilder = platform::ui::View (*)(const ViewArguments&, platform::ui::BodyContext&);

    // Placeholders only.
    ViewBuilders();
    // The engine's views.
    static const std::shared_ptr<const ViewBuilders>& standard();

    platform::ui::View build(const ViewArguments& arguments) const;
    // Sets a view type's builder; any body builder it had is dropped.
    void set(FactoryView view, Builder builder);
    // Sets a view type's body builder beside its builder (which the factory uses where the body
    // cannot stand in for the view: inside another component, or with builders of its own).
    void setBody(FactoryView view, BodyBuilder builder);
    BodyBuilder bodyBuilder(FactoryView view) const { return bodyBuilders_[static_cast<std::size_t>(view)]; }

private:
    std::array<Builder, factoryViewCount> builders_;
    std::array<BodyBuilder, factoryViewCount> bodyBuilders_{};
};

// The builders the factories below use; the engine's own unless a view above says otherwise.
struct ViewBuildersKey {
    using Value = std::shared_ptr<const ViewBuilders>;
    static constexpr const char* name = "viewBuilders";
    static Value defaultValue() { return ViewBuilders::standard(); }
};

// What a view of a kind not built yet shows: nothing. Its description names the node's kind.
platform::ui::View placeholderView(const ViewArguments& arguments);

// The view of one node: reads the node's kind as stored (never through variations) and builds
// the view of that kind, or a button node's buttons in their five places (popover, modal, alert,
// external app, plain). A view keeps its identity, and its state, while the node keeps its kind;
// a new kind replaces it. The page root sets the page's store in the environment above; a kind
// that needs the store is not built without one (the error is logged).
class ViewFactory final : public platform::ui::Component {
public:
    ViewFactory(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    // Held apart: most nodes have none, and a page holds a factory per node.
    std::shared_ptr<const platform::ui::GeometryProxy> geometry_;
};

// The factory of a node as a view.
platform::ui::View viewFactory(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
