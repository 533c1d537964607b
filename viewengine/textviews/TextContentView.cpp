#include "viewengine/textviews/TextContentView.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/extensions/StringExtensions.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/modifiers/AccessibilityModifiers.h"
#include "viewengine/modifiers/ChainModifiers.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/DisclaimerSubscription.h"
#include "viewengine/modifiers/FontModifiers.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/textviews/TextModifiers.h"

namespace vitrane::ui {

using platform::ui::View;

TextContentViewData::TextContentViewData(
    std::shared_ptr<ViewData> data, const StateProperties& stateProperties, const ContentProvider& contentProvider)
    : text_(formatTextValue(*data, stateProperties, contentProvider))
    , allTokens_(tokenStrings(text_))
    , data_(std::move(data))
{
}

TextContentView::TextContentView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    const StateProperties& stateProperties)
    : viewData_(data)
    , data_(std::make_shared<const TextContentViewData>(std::move(data), stateProperties, *contentProvider))
    , contentProvider_(std::move(contentProvider))
{
}

std::string TextContentView::displayText(platform::ui::LayoutDirection layout) const
{
    if (layout == platform::ui::LayoutDirection::rightToLeft && viewData_->autoInsertRtlTag())
        return insertingRtlMarks(data_->text());
    return data_->text();
}

std::vector<std::string> TextContentView::disclaimerTokens() const
{
    const std::vector<std::string>& listed = viewData_->legalDisclaimerTokens();
    std::vector<std::string> tokens;
    for (const auto& token : data_->allTokens()) {
        if (std::find(listed.begin(), listed.end(), token) != listed.end())
            tokens.push_back(token);
    }
    return tokens;
}

bool TextContentView::hasDisclaimerTokens() const
{
    return !disclaimerTokens().empty();
}

std::string TextContentView::numberedText(const std::string& displayText) const
{
    return numberedText(displayText, disclaimerTokens());
}

std::string TextContentView::numberedText(const std::string& displayText, const std::vector<std::string>& tokens) const
{
    if (tokens.empty())
        return displayText;
    const auto manager = CompositeSettings::legalDisclaimerManagerCovering(*viewData_);
    if (!manager)
        return displayText;
    // Each call formats for the content's locale; no formatter is shared between pages.
    const std::string locale = contentProvider_->currentLocale();
    std::string text = displayText;
    for (const auto& token : tokens)
        text = foundation::replacingOccurrences(text, token, manager->superscriptNumber(token, locale).value_or(""));
    return text;
}

bool TextContentView::shouldRenderEmptyText() const
{
    return resolvedValue(*viewData_, &ViewData::rendersEmptyString, *contentProvider_);
}

View TextContentView::applyTextModifiers(
    const View& content, std::optional<std::optional<int>> inheritedLineLimit) const
{
    QVModifiers modifiers;
    auto lineLimit = std::make_unique<LineLimitModifier>(viewData_, contentProvider_);
    const auto limit = lineLimit->resolvedLimit();
    // A limit the parent already applies is not applied again.
    const auto& inherited = inheritedLineLimit;
    const bool appliedByParent = inherited
        && (limit ? inherited->has_value()
                    && **inherited == static_cast<int>(std::min<std::int64_t>(*limit, std::numeric_limits<int>::max()))
                  : !inherited->has_value());
    if (!appliedByParent)
        modifiers.push_back(std::move(lineLimit));
    modifiers.push_back(std::make_unique<LineSpacingModifier>(viewData_, contentProvider_));
    modifiers.push_back(std::make_unique<TextColorModifier>(viewData_, contentProvider_));
    modifiers.push_back(std::make_unique<TextBackgroundColorModifier>(viewData_, contentProvider_));
    modifiers.push_back(std::make_unique<MinimumScaleFactorModifier>(viewData_, contentProvider_));
    return applyModifiers(content, modifiers);
}

void TextContentView::applyStateProperties(const StateProperties& properties) const
{
    if (properties.empty())
        return;
    if (const auto found = properties.find(viewData_->statePropertyKey()); found != properties.end())
        viewData_->setProperty(found->second);
}

void TextContentView::handleCustomContentUpdate(const platform::Notification& notification) const
{
    const auto* info = notification.object.get<ContentProviderUpdateInfo>();
    if (!info)
        return;
    if (viewData_->customContentProviders().contains(info->providerIdentifier))
        viewData_->sendObjectWillChange();
    // Without a prefix, any environment content counts.
    if (info->providerIdentifier == ContentProviderUpdateInfo::environmentProviderIdentifier
        && contentProvider_->shouldUpdate(*viewData_, info->updatedContentPrefix.value_or("")))
        viewData_->sendObjectWillChange();
}

void TextContentView::refresh() const
{
    viewData_->sendObjectWillChange();
}

View TextContentView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(*viewData_);
    return describe(context);
}

View TextContentView::describe(platform::ui::BodyContext& context) const
{
    const auto settings = context.environment<CompositeSettingsKey>();
    const std::string display = displayText(context.environment<platform::ui::LayoutDirectionKey>());
    if (display.empty() && !shouldRenderEmptyText())
        return placeholder(settings);
    return pipeline(display, context, settings);
}

View TextContentView::placeholder(const std::shared_ptr<CompositeSettings>& settings) const
{
    // The view value is short-lived; the reactions hold what they need themselves.
    auto self = std::make_shared<const TextContentView>(*this);
    View view = View(platform::ui::Text(data_->text())).frame(0, 0).hidden().accessibilityHidden(true);
    if (settings) {
        view = receiving(view, "actionPublisher", settings->actionPublisher,
            [self](const StateProperties& properties) { self->applyStateProperties(properties); });
    }
    // A text that follows a generator may be empty until the generator first publishes: it keeps
    // listening so that publication can fill it.
    if (const ContentSubscriptionModifier follower(viewData_, contentProvider_); follower.isApplicable())
        view = follower.body(view);
    auto& center = platform::NotificationCenter::defaultCenter();
    return receiving(view, customContentUpdatedNotification, center.publisher(customContentUpdatedNotification),
        [self](const platform::Notification& notification) { self->handleCustomContentUpdate(notification); });
}

View TextContentView::pipeline(const std::string& displayText, platform::ui::BodyContext& context,
    const std::shared_ptr<CompositeSettings>& settings) const
{
    const auto& node = *viewData_;
    const auto& provider = *contentProvider_;
    const auto resolved = [&](auto read) { return resolvedValue(node, read, provider); };
    auto tokens = disclaimerTokens();
    const std::string numbered = numberedText(displayText, tokens);

    platform::ui::Text text = FormattedText::styledText(numbered, node, provider.customFontFamilyName());
    if (resolved(&ViewData::italicize))
        text = text.italic();
    // A value equal to the blank node's (0) is not applied; a NaN always is.
    const auto& blank = ViewData::defaultNode();
    if (const double offset = resolved(&ViewData::baselineOffset); !(offset == blank.baselineOffset()))
        text = text.baselineOffset(offset);
    if (const double kerning = resolved(&ViewData::kerning); !(kerning == blank.kerning()))
        text = text.kerning(kerning);
    if (const double tracking = resolved(&ViewData::tracking); !(tracking == blank.tracking()))
        text = text.tracking(tracking);
    if (resolved(&ViewData::useUnderline))
        text = text.underline(true, resolved(&ViewData::underlineColor).color(provider));
    if (resolved(&ViewData::useStrikethrough))
        text = text.strikethrough(true, resolved(&ViewData::strikethroughColor).color(provider));

    // The font is the text's own: no element of its own for a font modifier.
    if (const FontModifier font(viewData_, contentProvider_); font.isApplicable())
        text = font.applied(text);
    View view = text;
    // An empty text asked to render is one line high; with a background it is a band of that
    // line across the width it is given, as its frame shows, instead of a background of no width.
    if (numbered.empty() && TextBackgroundColorModifier(viewData_, contentProvider_).isApplicable())
        view = view.frame(
            platform::ui::FrameBounds{.maxWidth = platform::ui::infinity}, platform::ui::Alignment::leading());
    view = MultiLineModifier(context.environment<platform::ui::SizeCategoryKey>(), viewData_, contentProvider_)
               .body(view);
    view = applyTextModifiers(view, context.environment<platform::ui::LineLimitKey>());
    // The common behaviour is decided in this body unless it follows the device's orientation: a
    // turn must not describe the text again (it changes with the node or the page only), so that
    // one keeps a component of its own.
    view = applyCommonViewBehaviour(view, viewData_, contentProvider_, settings, context);
    view = accessibilityModifier(view, settings, viewData_, contentProvider_);
    // A text without disclaimer tokens has no announcements to hear: no view for them. Its tokens
    // come with its text, and a new text evaluates this again.
    if (tokens.empty())
        return view;
    const bool subscribes = !tokens.empty();
    view = disclaimerSubscription(view, viewData_, contentProvider_, std::move(tokens));
    return onDisclaimerChange(
        view, viewData_, [subscribes] { return subscribes; },
        [self = std::make_shared<const TextContentView>(*this)] { self->refresh(); });
}

} // namespace vitrane::ui
