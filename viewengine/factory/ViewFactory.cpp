#include "viewengine/factory/ViewFactory.h"

#include <iterator>
#include <utility>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/factory/StandardViews.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/CascadeAnimationInfo.h"

namespace vitrane::ui {

namespace {

using platform::ui::View;
using F = FactoryView;

// What a row hands its view beyond node, provider and geometry.
enum class Extra : std::uint8_t {
    none,
    settings, // the page's store itself
    stateProperties, // the store's state records
    destination, // the shared default destination
    cascade, // a new cascade controller
    sectionChildren,
    linkButtonChildren,
    buttonGroup,
    nothing, // no view at all
};

struct Row {
    F view;
    bool geometry;
    Extra extra;
};

// One row per kind, in the kinds' order.
constexpr std::array<Row, 48> caseTable{{
    {F::vstackView, true, Extra::cascade}, // vstack
    {F::hstackView, true, Extra::cascade}, // hstack
    {F::zstackView, true, Extra::none}, // zstack
    {F::listView, true, Extra::none}, // list
    {F::rectangleView, true, Extra::none}, // rectangle
    {F::systemImageView, true, Extra::none}, // systemImage
    {F::imageView, true, Extra::none}, // image
    {F::spacerView, true, Extra::none}, // spacer
    {F::textContentView, true, Extra::stateProperties}, // text
    {F::collapsibleTextView, true, Extra::none}, // collapsibleText
    {F::customView, true, Extra::none}, // view
    {F::customPageView, true, Extra::none}, // page
    {F::tabView, true, Extra::none}, // tab
    {F::buttonView, true, Extra::buttonGroup}, // button
    {F::customView, true, Extra::none}, // custom
    {F::scrollView, true, Extra::none}, // scrollView
    {F::webView, true, Extra::none}, // localWebView
    {F::webView, true, Extra::none}, // remoteWebView
    {F::textFieldView, true, Extra::none}, // textField
    {F::secureFieldView, true, Extra::none}, // secureField
    {F::navigationView, true, Extra::none}, // navigationView
    {F::navigationLinkView, true, Extra::destination}, // navigationLink
    {F::pickerView, true, Extra::none}, // picker
    {F::multiLevelPickerView, true, Extra::settings}, // multiLevelPicker
    {F::datePickerView, true, Extra::none}, // datePicker
    {F::sliderView, true, Extra::none}, // slider
    {F::toggleView, true, Extra::none}, // toggle
    {F::stepperView, true, Extra::none}, // stepper
    {F::dividerView, true, Extra::none}, // divider
    {F::formView, true, Extra::none}, // form
    {F::sectionView, true, Extra::sectionChildren}, // section
    {F::vstackView, false, Extra::nothing}, // empty
    {F::videoView, true, Extra::none}, // video
    {F::linkButtonView, true, Extra::linkButtonChildren}, // linkButton
    {F::pageTabView, true, Extra::none}, // pageTabView
    {F::activityIndicator, true, Extra::none}, // activityIndicatorView
    {F::colorView, true, Extra::none}, // color
    {F::collectionView, true, Extra::cascade}, // collectionView
    {F::conditionalView, true, Extra::none}, // conditionalView
    {F::gridView, true, Extra::cascade}, // gridView
    {F::repeatingView, true, Extra::cascade}, // repeatingView
    {F::disclosureGroupView, true, Extra::none}, // disclosureGroup
    {F::contextView, true, Extra::none}, // context
    {F::viewThatFitsView, true, Extra::none}, // viewThatFits
    {F::menuView, false, Extra::none}, // menu
    {F::textGeneratorView, false, Extra::settings}, // textGenerator
    {F::localeValueResolverView, false, Extra::none}, // localeValueResolver
    {F::bentoView, false, Extra::settings}, // bentoView
}};
static_assert(caseTable[static_cast<std::size_t>(ViewType::bentoView)].view == F::bentoView);
static_assert(caseTable[static_cast<std::size_t>(ViewType::empty)].extra == Extra::nothing);

// The view types whose standard view is a component of a type no other view type builds: that
// type alone keeps the view (and its state) while the node's kind maps to the view type and
// replaces it when the kind changes, so the view needs no row component around it (one element
// less per node). The controls build through functions that may share types, and keep their row.
constexpr bool ownComponentType(F view)
{
    switch (view) {
    case F::buttonView:
    case F::buttonViewWithPopover:
    case F::buttonViewWithModal:
    case F::buttonViewWithAlert:
    case F::buttonViewWithAppIdentifier:
    case F::linkButtonView:
    case F::menuView:
    case F::pickerView:
    case F::multiLevelPickerView:
    case F::datePickerView:
    case F::sliderView:
    case F::toggleView:
    case F::stepperView:
        return false;
    default:
        return true;
    }
}

// One component type per view type, so that the runtime keeps a view (and its state) while the
// node's kind maps to the same view type and replaces it when the kind changes.
template <F V> class FactoryRow final : public platform::ui::Component {
public:
    FactoryRow(ViewArguments arguments, std::shared_ptr<const ViewBuilders> builders)
        : arguments_(std::move(arguments))
        , builders_(std::move(builders))
    {
    }
    View body(platform::ui::BodyContext&) const override { return builders_->build(arguments_); }
    std::string name() const override { return std::string(foundation::rawValue(V)); }

private:
    ViewArguments arguments_;
    std::shared_ptr<const ViewBuilders> builders_;
};

using RowMaker = View (*)(ViewArguments&&, const std::shared_ptr<const ViewBuilders>&);

template <std::size_t... I> constexpr std::array<RowMaker, sizeof...(I)> rowMakers(std::index_sequence<I...>)
{
    return {{[](ViewArguments&& arguments, const std::shared_ptr<const ViewBuilders>& builders) {
        return platform::ui::makeView<FactoryRow<static_cast<F>(I)>>(std::move(arguments), builders);
    }...}};
}
constexpr auto makers = rowMakers(std::make_index_sequence<factoryViewCount>());

View rowView(ViewArguments&& arguments, const std::shared_ptr<const ViewBuilders>& builders)
{
    return makers[static_cast<std::size_t>(arguments.view)](std::move(arguments), builders);
}

// The first node of a list, or a new blank one.
std::shared_ptr<ViewData> firstOrBlank(const ViewDataList& nodes)
{
    return nodes.empty() || !nodes.front() ? std::make_shared<ViewData>() : nodes.front();
}

class PlaceholderView final : public platform::ui::Component {
public:
    explicit PlaceholderView(ViewType kind)
        : kind_(kind)
    {
    }
    View body(platform::ui::BodyContext&) const override { return platform::ui::EmptyView(); }
    std::string arguments() const override { return "kind: " + std::string(foundation::rawValue(kind_)); }

private:
    ViewType kind_;
};

} // namespace

ViewBuilders::ViewBuilders()
{
    builders_.fill(placeholderView);
}

const std::shared_ptr<const ViewBuilders>& ViewBuilders::standard()
{
    // A view type no topic builds yet keeps its placeholder.
    static const std::shared_ptr<const ViewBuilders> builders = [] {
        auto made = std::make_shared<ViewBuilders>();
        registerContainerViews(*made);
        registerGraphicViews(*made);
        registerTextViews(*made);
        registerControlViews(*made);
        registerMediaViews(*made);
        registerWebViews(*made);
        registerNavigationViews(*made);
        registerTileViews(*made);
        return std::shared_ptr<const ViewBuilders>(std::move(made));
    }();
    return builders;
}

View ViewBuilders::build(const ViewArguments& arguments) const
{
    return builders_[static_cast<std::size_t>(arguments.view)](arguments);
}

void ViewBuilders::set(FactoryView view, Builder builder)
{
    builders_[static_cast<std::size_t>(view)] = builder ? std::move(builder) : Builder(placeholderView);
    bodyBuilders_[static_cast<std::size_t>(view)] = nullptr;
}

void ViewBuilders::setBody(FactoryView view, BodyBuilder builder)
{
    bodyBuilders_[static_cast<std::size_t>(view)] = builder;
}

View placeholderView(const ViewArguments& arguments)
{
    return platform::ui::makeView<PlaceholderView>(arguments.data ? arguments.data->viewType() : ViewType::empty);
}

ViewFactory::ViewFactory(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , geometry_(geometry ? std::make_shared<const platform::ui::GeometryProxy>(*geometry) : nullptr)
{
}

View ViewFactory::body(platform::ui::BodyContext& context) const
{
    if (!data_)
        return platform::ui::EmptyView();
    context.dependOn(*data_);
    const auto settings = context.environment<CompositeSettingsKey>();
    if (settings)
        context.dependOn(*settings);

    const ViewType kind = data_->viewType();
    const Row& row = caseTable[static_cast<std::size_t>(kind)];
    if (row.extra == Extra::nothing)
        return platform::ui::EmptyView();

    const auto builders = context.environment<ViewBuildersKey>();
    ViewArguments arguments;
    arguments.view = row.view;
    arguments.data = data_;
    arguments.contentProvider = contentProvider_;
    if (row.geometry && geometry_)
        arguments.geometry = *geometry_;

    switch (row.extra) {
    case Extra::settings:
    case Extra::stateProperties:
        if (!settings) {
            Logger::log(LogType::error,
                "No page settings above a " + std::string(foundation::rawValue(kind)) + " node ("
                    + data_->identifier().uuidString() + "); it is not shown");
            return platform::ui::EmptyView();
        }
        if (row.extra == Extra::settings)
            arguments.settings = settings;
        else
            arguments.stateProperties = settings->stateProperties;
        break;
    case Extra::destination:
        arguments.destinationDescriptor = &DestinationViewDescriptor::defaultValue();
        break;
    case Extra::cascade:
        arguments.cascadeAnimationController = CascadeAnimationController::make(data_->cascadeAnimationInfo().delay);
        break;
    case Extra::sectionChildren:
        arguments.header = firstOrBlank(data_->headerViews());
        arguments.footer = firstOrBlank(data_->footerViews());
        arguments.sectionContent = firstOrBlank(data_->sectionContents());
        break;
    case Extra::linkButtonChildren:
        arguments.descriptionView = firstOrBlank(data_->views());
        arguments.buttonView = firstOrBlank(data_->buttonViews());
        break;
    case Extra::buttonGroup: {
        // Each filled slot keeps its own place, so a button keeps its state while the flags of
        // the other slots change.
        const bool flags[] = {data_->showPopover(), data_->showModal(), data_->showAlert(), data_->openExternalApp(),
            isPlainButton(*data_)};
        constexpr F slots[] = {F::buttonViewWithPopover, F::buttonViewWithModal, F::buttonViewWithAlert,
            F::buttonViewWithAppIdentifier, F::buttonView};
        std::vector<View> buttons;
        buttons.reserve(std::size(slots));
        for (std::size_t slot = 0; slot < std::size(slots); ++slot) {
            if (!flags[slot]) {
                buttons.emplace_back(platform::ui::EmptyView());
                continue;
            }
            ViewArguments button = arguments;
            button.view = slots[slot];
            buttons.push_back(rowView(std::move(button), builders));
        }
        return platform::ui::Group(std::move(buttons));
    }
    case Extra::none:
    case Extra::nothing:
        break;
    }
    if (ownComponentType(arguments.view) && builders == ViewBuilders::standard()) {
        // A view whose body can be described here keeps its identity through the factory's: the
        // body of another view type has another root (those views are components of their own
        // types), so a change of kind still replaces it.
        if (const auto describe = builders->bodyBuilder(arguments.view))
            return describe(arguments, context);
        return builders->build(arguments);
    }
    return rowView(std::move(arguments), builders);
}

View viewFactory(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return platform::ui::makeView<ViewFactory>(std::move(data), std::move(contentProvider), std::move(geometry));
}

} // namespace vitrane::ui
