#include "content/complex/LocaleOverlay.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "content/complex/LocaleOverlayModel.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/provider/SystemImage.h"

namespace vitrane::core {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::View;

namespace {

// The size of a name whose settings give none.
constexpr double defaultNameSize = 17;
constexpr double layerOutset = 20;
constexpr double layerBlur = 4;
constexpr double unbounded = std::numeric_limits<double>::infinity();

} // namespace

LocaleOverlay::LocaleOverlay(std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<LocaleOverlayModel> data,
    LocaleOverlayData customData, std::shared_ptr<PackageContentProvider> contentProvider)
    : viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
    , data_(std::move(data))
    , customData_(std::move(customData))
    , contentProvider_(std::move(contentProvider))
    , face_(contentProvider_->contentProvider())
{
}

double LocaleOverlay::resolvedFontSize() const
{
    const double size = resolvedValue(*this, [](const LocaleOverlayData& d) { return d.font.fontSize; });
    return size == -1 ? defaultNameSize : size;
}

platform::ui::FontWeight LocaleOverlay::resolvedFontWeight() const
{
    const std::string weight = resolvedValue(*this, [](const LocaleOverlayData& d) { return d.font.fontWeight; });
    return ui::fontWeightNamed(weight).value_or(platform::ui::FontWeight::regular);
}

Font LocaleOverlay::resolvedFont() const
{
    const ui::FontInfo font = resolvedValue(*this, &LocaleOverlayData::font);
    if (const auto style = font.textStyleFont()) {
        if (const auto weight = ui::fontWeightNamed(font.fontWeight))
            return style->withWeight(*weight);
        return *style;
    }
    const double size = resolvedFontSize();
    if (!font.fontDescriptorName.empty())
        return Font::custom(font.fontDescriptorName, size);
    return Font::system(size, resolvedFontWeight());
}

Color LocaleOverlay::resolvedBackgroundColor() const
{
    const auto& face = *face_;
    const std::optional<Color> color
        = resolvedValue(*this, [&face](const LocaleOverlayData& d) { return d.backgroundColor.color(face); });
    return color.value_or(Color::white());
}

View LocaleOverlay::body(platform::ui::BodyContext& context) const
{
    std::vector<View> layers;
    if (data_) {
        context.dependOn(*data_);
        if (data_->showLocaleOverlay()) {
            layers.push_back(platform::ui::ShapeView(platform::ui::Shape::rectangle())
                                 .fill(resolvedBackgroundColor())
                                 .ignoresSafeArea()
                                 .padding(platform::ui::EdgeInsets::all(-layerOutset))
                                 .blur(layerBlur)
                                 .zIndex(0));
        }
        if (data_->showLocaleName()) {
            layers.push_back(platform::ui::Text(data_->languageName())
                                 .multilineTextAlignment(platform::ui::TextAlignment::center)
                                 .font(resolvedFont())
                                 .frame(platform::ui::FrameBounds{.maxWidth = unbounded})
                                 .zIndex(1));
        }
    }
    return platform::ui::ZStack(platform::ui::Alignment::center(), std::move(layers))
        .frame(platform::ui::FrameBounds{.maxWidth = unbounded, .maxHeight = unbounded});
}

LocaleToggle::LocaleToggle(std::shared_ptr<ui::ViewData> data, std::shared_ptr<ui::ViewData> contentView,
    std::shared_ptr<PackageContentProvider> contentProvider)
    : data_(data ? std::move(data) : std::make_shared<ui::ViewData>())
    , contentView_(contentView ? std::move(contentView) : std::make_shared<ui::ViewData>())
    , contentProvider_(std::move(contentProvider))
{
}

void LocaleToggle::toggleLocale() const
{
    const auto& package = contentProvider_->package();
    if (!package)
        return;
    // The empty identifier steps to the store's next locale; a refusal is the package's to handle.
    package->selectLocale("");
    trackLanguageToggled(package->currentLocale());
}

void LocaleToggle::trackLanguageToggled(const std::string& newLanguage) const
{
    const auto& events = data_->userEvents();
    const auto event = std::find_if(events.begin(), events.end(),
        [](const ui::UserEvent& e) { return e.eventTrigger == ui::UserEventTrigger::languageToggled; });
    if (event == events.end())
        return;
    trackUserEvent(*event, std::map<std::string, std::string>{{"newLanguage", newLanguage}}, *data_,
        *contentProvider_->contentProvider());
}

View LocaleToggle::body(platform::ui::BodyContext& context) const
{
    const auto restrictTap = context.state<bool>(false);
    context.dependOn(*data_);
    const auto face = contentProvider_->contentProvider();
    // Handlers outlive this description: they act through a copy of the toggle's parts.
    const auto self = std::make_shared<LocaleToggle>(data_, contentView_, contentProvider_);
    if (!data_->views().empty()) {
        // The face keeps its own gestures; the guard drops a tap that arrives mid-switch.
        return ui::compositeView(contentView_, face).simultaneousTapGesture([self, restrictTap] {
            if (*restrictTap)
                return;
            restrictTap.set(true);
            self->toggleLocale();
            restrictTap.set(false);
        });
    }
    const auto settings = context.environment<ui::CompositeSettingsKey>();
    const auto label = contentProvider_->accessibilityLabel(
        *data_, false, settings ? settings->stateProperties : ui::StateProperties{});
    View globe
        = View(ui::systemImage(std::string("globe"), *data_, *face)).foregroundColor(data_->color().color(*face));
    View button = platform::ui::Button(globe, [self] { self->toggleLocale(); });
    return platform::ui::buttonStyle(button, platform::ui::ButtonStyle::plain()).accessibilityLabel(label);
}

} // namespace vitrane::core
