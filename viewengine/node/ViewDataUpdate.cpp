#include <array>
#include <unordered_set>
#include <vector>

#include "viewengine/engine/Logger.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

// The properties an update handles, in the order it handles (and announces) them:
//   VITRANE_UPDATE_COMPARED(name, Name)  assigned when the source's value differs
//   VITRANE_UPDATE_ALWAYS(name, Name)    assigned whatever the receiver holds (the children, the
//                                        alert and the video type)
//   VITRANE_UPDATE_BYTES(name, Name)     the general data: compared by bytes; assigning it empties
//                                        the decoded cache
#define VITRANE_UPDATE_ENTRIES                                                                                         \
    VITRANE_UPDATE_COMPARED(content, Content)                                                                          \
    VITRANE_UPDATE_COMPARED(colorScheme, ColorScheme)                                                                  \
    VITRANE_UPDATE_COMPARED(colorSchemeScope, ColorSchemeScope)                                                        \
    VITRANE_UPDATE_COMPARED(viewLayout, ViewLayout)                                                                    \
    VITRANE_UPDATE_COMPARED(viewThatFitsAxis, ViewThatFitsAxis)                                                        \
    VITRANE_UPDATE_COMPARED(hiddenForOrientation, HiddenForOrientation)                                                \
    VITRANE_UPDATE_COMPARED(hiddenForSizeCategoryLargerThan, HiddenForSizeCategoryLargerThan)                          \
    VITRANE_UPDATE_COMPARED(hiddenForSizeCategorySmallerThan, HiddenForSizeCategorySmallerThan)                        \
    VITRANE_UPDATE_COMPARED(name, Name)                                                                                \
    VITRANE_UPDATE_COMPARED(displayName, DisplayName)                                                                  \
    VITRANE_UPDATE_COMPARED(systemImage, SystemImage)                                                                  \
    VITRANE_UPDATE_COMPARED(dateText, DateText)                                                                        \
    VITRANE_UPDATE_COMPARED(sliderContent, SliderContent)                                                              \
    VITRANE_UPDATE_COMPARED(sliderKey, SliderKey)                                                                      \
    VITRANE_UPDATE_COMPARED(stepperContent, StepperContent)                                                            \
    VITRANE_UPDATE_COMPARED(padding, Padding)                                                                          \
    VITRANE_UPDATE_COMPARED(textColor, TextColor)                                                                      \
    VITRANE_UPDATE_COMPARED(textStyleOverrides, TextStyleOverrides)                                                    \
    VITRANE_UPDATE_COMPARED(font, Font)                                                                                \
    VITRANE_UPDATE_COMPARED(baselineOffset, BaselineOffset)                                                            \
    VITRANE_UPDATE_COMPARED(italicize, Italicize)                                                                      \
    VITRANE_UPDATE_COMPARED(kerning, Kerning)                                                                          \
    VITRANE_UPDATE_COMPARED(tracking, Tracking)                                                                        \
    VITRANE_UPDATE_COMPARED(strikethroughColor, StrikethroughColor)                                                    \
    VITRANE_UPDATE_COMPARED(useStrikethrough, UseStrikethrough)                                                        \
    VITRANE_UPDATE_COMPARED(underlineColor, UnderlineColor)                                                            \
    VITRANE_UPDATE_COMPARED(useUnderline, UseUnderline)                                                                \
    VITRANE_UPDATE_COMPARED(lineLimit, LineLimit)                                                                      \
    VITRANE_UPDATE_COMPARED(color, Color)                                                                              \
    VITRANE_UPDATE_COMPARED(stroke, Stroke)                                                                            \
    VITRANE_UPDATE_COMPARED(strokeWidth, StrokeWidth)                                                                  \
    VITRANE_UPDATE_COMPARED(cornerRadius, CornerRadius)                                                                \
    VITRANE_UPDATE_COMPARED(opacity, Opacity)                                                                          \
    VITRANE_UPDATE_COMPARED(renderingMode, RenderingMode)                                                              \
    VITRANE_UPDATE_COMPARED(frameMode, FrameMode)                                                                      \
    VITRANE_UPDATE_COMPARED(relativeWidth, RelativeWidth)                                                              \
    VITRANE_UPDATE_COMPARED(relativeHeight, RelativeHeight)                                                            \
    VITRANE_UPDATE_COMPARED(relativeWidthToParent, RelativeWidthToParent)                                              \
    VITRANE_UPDATE_COMPARED(relativeHeightToParent, RelativeHeightToParent)                                            \
    VITRANE_UPDATE_COMPARED(width, Width)                                                                              \
    VITRANE_UPDATE_COMPARED(height, Height)                                                                            \
    VITRANE_UPDATE_COMPARED(flexibleFrameInfo, FlexibleFrameInfo)                                                      \
    VITRANE_UPDATE_COMPARED(alignment, Alignment)                                                                      \
    VITRANE_UPDATE_COMPARED(horizontalAlignment, HorizontalAlignment)                                                  \
    VITRANE_UPDATE_COMPARED(verticalAlignment, VerticalAlignment)                                                      \
    VITRANE_UPDATE_COMPARED(frameOrientationVariations, FrameOrientationVariations)                                    \
    VITRANE_UPDATE_COMPARED(rotationAngle, RotationAngle)                                                              \
    VITRANE_UPDATE_COMPARED(ignoreSafeAreaInsets, IgnoreSafeAreaInsets)                                                \
    VITRANE_UPDATE_COMPARED(zAlignment, ZAlignment)                                                                    \
    VITRANE_UPDATE_COMPARED(scaleInfo, ScaleInfo)                                                                      \
    VITRANE_UPDATE_COMPARED(isLazyStack, IsLazyStack)                                                                  \
    VITRANE_UPDATE_COMPARED(pinLazyStackHeaders, PinLazyStackHeaders)                                                  \
    VITRANE_UPDATE_COMPARED(pinLazyStackFooters, PinLazyStackFooters)                                                  \
    VITRANE_UPDATE_COMPARED(isCapsule, IsCapsule)                                                                      \
    VITRANE_UPDATE_COMPARED(buttonStyle, ButtonStyle)                                                                  \
    VITRANE_UPDATE_COMPARED(disabled, Disabled)                                                                        \
    VITRANE_UPDATE_COMPARED(hidesForInvalidLink, HidesForInvalidLink)                                                  \
    VITRANE_UPDATE_COMPARED(spacing, Spacing)                                                                          \
    VITRANE_UPDATE_COMPARED(radius, Radius)                                                                            \
    VITRANE_UPDATE_COMPARED(offset, Offset)                                                                            \
    VITRANE_UPDATE_COMPARED(actions, Actions)                                                                          \
    VITRANE_UPDATE_COMPARED(editBeganActions, EditBeganActions)                                                        \
    VITRANE_UPDATE_COMPARED(editEndedActions, EditEndedActions)                                                        \
    VITRANE_UPDATE_COMPARED(onAppearActions, OnAppearActions)                                                          \
    VITRANE_UPDATE_COMPARED(scrollPositionActionInfo, ScrollPositionActionInfo)                                        \
    VITRANE_UPDATE_COMPARED(onDisappearActions, OnDisappearActions)                                                    \
    VITRANE_UPDATE_COMPARED(onSessionResetActions, OnSessionResetActions)                                              \
    VITRANE_UPDATE_COMPARED(contentActions, ContentActions)                                                            \
    VITRANE_UPDATE_ALWAYS(views, Views)                                                                                \
    VITRANE_UPDATE_ALWAYS(buttonViews, ButtonViews)                                                                    \
    VITRANE_UPDATE_ALWAYS(sheetviews, Sheetviews)                                                                      \
    VITRANE_UPDATE_COMPARED(modalPresentationStyle, ModalPresentationStyle)                                            \
    VITRANE_UPDATE_COMPARED(shadow, Shadow)                                                                            \
    VITRANE_UPDATE_COMPARED(animationInfo, AnimationInfo)                                                              \
    VITRANE_UPDATE_COMPARED(expansionAnimationInfo, ExpansionAnimationInfo)                                            \
    VITRANE_UPDATE_COMPARED(resizable, Resizable)                                                                      \
    VITRANE_UPDATE_COMPARED(imageScale, ImageScale)                                                                    \
    VITRANE_UPDATE_COMPARED(interpolation, Interpolation)                                                              \
    VITRANE_UPDATE_COMPARED(orientation, Orientation)                                                                  \
    VITRANE_UPDATE_COMPARED(contentMode, ContentMode)                                                                  \
    VITRANE_UPDATE_COMPARED(antialiased, Antialiased)                                                                  \
    VITRANE_UPDATE_COMPARED(scrollDirection, ScrollDirection)                                                          \
    VITRANE_UPDATE_COMPARED(showsIndicators, ShowsIndicators)                                                          \
    VITRANE_UPDATE_COMPARED(scrollClipsContent, ScrollClipsContent)                                                    \
    VITRANE_UPDATE_COMPARED(scrollTargetBehavior, ScrollTargetBehavior)                                                \
    VITRANE_UPDATE_COMPARED(contentMargin, ContentMargin)                                                              \
    VITRANE_UPDATE_COMPARED(scrollBounceBehavior, ScrollBounceBehavior)                                                \
    VITRANE_UPDATE_COMPARED(dynamicScrollingBehavior, DynamicScrollingBehavior)                                        \
    VITRANE_UPDATE_COMPARED(siteName, SiteName)                                                                        \
    VITRANE_UPDATE_COMPARED(webURL, WebURL)                                                                            \
    VITRANE_UPDATE_COMPARED(keyboard, Keyboard)                                                                        \
    VITRANE_UPDATE_COMPARED(pickerType, PickerType)                                                                    \
    VITRANE_UPDATE_COMPARED(pickerKey, PickerKey)                                                                      \
    VITRANE_UPDATE_COMPARED(customPickerStyle, CustomPickerStyle)                                                      \
    VITRANE_UPDATE_COMPARED(multiLevelPickerConfiguration, MultiLevelPickerConfiguration)                              \
    VITRANE_UPDATE_COMPARED(collectionViewConfiguration, CollectionViewConfiguration)                                  \
    VITRANE_UPDATE_COMPARED(repeatingViewConfiguration, RepeatingViewConfiguration)                                    \
    VITRANE_UPDATE_COMPARED(menuConfiguration, MenuConfiguration)                                                      \
    VITRANE_UPDATE_COMPARED(textGeneratorConfiguration, TextGeneratorConfiguration)                                    \
    VITRANE_UPDATE_COMPARED(bentoViewConfiguration, BentoViewConfiguration)                                            \
    VITRANE_UPDATE_COMPARED(pickerConfiguration, PickerConfiguration)                                                  \
    VITRANE_UPDATE_COMPARED(viewTagBinding, ViewTagBinding)                                                            \
    VITRANE_UPDATE_COMPARED(publishedValueName, PublishedValueName)                                                    \
    VITRANE_UPDATE_COMPARED(toggleKey, ToggleKey)                                                                      \
    VITRANE_UPDATE_ALWAYS(toggleLabels, ToggleLabels)                                                                  \
    VITRANE_UPDATE_ALWAYS(sliderLabels, SliderLabels)                                                                  \
    VITRANE_UPDATE_ALWAYS(sliderMinLabels, SliderMinLabels)                                                            \
    VITRANE_UPDATE_ALWAYS(sliderMaxLabels, SliderMaxLabels)                                                            \
    VITRANE_UPDATE_COMPARED(rangeStart, RangeStart)                                                                    \
    VITRANE_UPDATE_COMPARED(rangeEnd, RangeEnd)                                                                        \
    VITRANE_UPDATE_COMPARED(step, Step)                                                                                \
    VITRANE_UPDATE_COMPARED(stepperKey, StepperKey)                                                                    \
    VITRANE_UPDATE_COMPARED(dateComponents, DateComponents)                                                            \
    VITRANE_UPDATE_COMPARED(minSpacerLength, MinSpacerLength)                                                          \
    VITRANE_UPDATE_COMPARED(tabImage, TabImage)                                                                        \
    VITRANE_UPDATE_COMPARED(tabTitle, TabTitle)                                                                        \
    VITRANE_UPDATE_ALWAYS(headerViews, HeaderViews)                                                                    \
    VITRANE_UPDATE_ALWAYS(footerViews, FooterViews)                                                                    \
    VITRANE_UPDATE_ALWAYS(sectionContents, SectionContents)                                                            \
    VITRANE_UPDATE_ALWAYS(alertInfo, AlertInfo)                                                                        \
    VITRANE_UPDATE_COMPARED(accessibilityInfo, AccessibilityInfo)                                                      \
    VITRANE_UPDATE_COMPARED(altStateAccessibilityInfo, AltStateAccessibilityInfo)                                      \
    VITRANE_UPDATE_COMPARED(showAlert, ShowAlert)                                                                      \
    VITRANE_UPDATE_COMPARED(showModal, ShowModal)                                                                      \
    VITRANE_UPDATE_COMPARED(useSliderText, UseSliderText)                                                              \
    VITRANE_UPDATE_COMPARED(useStepperText, UseStepperText)                                                            \
    VITRANE_UPDATE_COMPARED(useDateText, UseDateText)                                                                  \
    VITRANE_UPDATE_COMPARED(useDynamicText, UseDynamicText)                                                            \
    VITRANE_UPDATE_COMPARED(dynamicTextKey, DynamicTextKey)                                                            \
    VITRANE_UPDATE_COMPARED(doesDismiss, DoesDismiss)                                                                  \
    VITRANE_UPDATE_COMPARED(selectionInfo, SelectionInfo)                                                              \
    VITRANE_UPDATE_COMPARED(showPopover, ShowPopover)                                                                  \
    VITRANE_UPDATE_ALWAYS(popoverViews, PopoverViews)                                                                  \
    VITRANE_UPDATE_COMPARED(userEvents, UserEvents)                                                                    \
    VITRANE_UPDATE_COMPARED(viewKey, ViewKey)                                                                          \
    VITRANE_UPDATE_COMPARED(videoURL, VideoURL)                                                                        \
    VITRANE_UPDATE_ALWAYS(videoPlayButtons, VideoPlayButtons)                                                          \
    VITRANE_UPDATE_ALWAYS(videoPauseButtons, VideoPauseButtons)                                                        \
    VITRANE_UPDATE_ALWAYS(videoType, VideoType)                                                                        \
    VITRANE_UPDATE_COMPARED(loopVideo, LoopVideo)                                                                      \
    VITRANE_UPDATE_COMPARED(tapToPause, TapToPause)                                                                    \
    VITRANE_UPDATE_COMPARED(autoPlay, AutoPlay)                                                                        \
    VITRANE_UPDATE_COMPARED(videoLayout, VideoLayout)                                                                  \
    VITRANE_UPDATE_COMPARED(infiniteWidth, InfiniteWidth)                                                              \
    VITRANE_UPDATE_COMPARED(infiniteHeight, InfiniteHeight)                                                            \
    VITRANE_UPDATE_BYTES(generalData, GeneralData)                                                                     \
    VITRANE_UPDATE_COMPARED(bindingConfiguration, BindingConfiguration)                                                \
    VITRANE_UPDATE_COMPARED(customContentProviders, CustomContentProviders)                                            \
    VITRANE_UPDATE_COMPARED(isHidden, IsHidden)                                                                        \
    VITRANE_UPDATE_COMPARED(tokens, Tokens)                                                                            \
    VITRANE_UPDATE_COMPARED(fixedHorizontal, FixedHorizontal)                                                          \
    VITRANE_UPDATE_COMPARED(fixedVertical, FixedVertical)                                                              \
    VITRANE_UPDATE_COMPARED(useBlur, UseBlur)                                                                          \
    VITRANE_UPDATE_COMPARED(multiTextAlignment, MultiTextAlignment)                                                    \
    VITRANE_UPDATE_COMPARED(isClipped, IsClipped)                                                                      \
    VITRANE_UPDATE_COMPARED(clipStyle, ClipStyle)                                                                      \
    VITRANE_UPDATE_COMPARED(hideOnExport, HideOnExport)                                                                \
    VITRANE_UPDATE_COMPARED(exportOnce, ExportOnce)                                                                    \
    VITRANE_UPDATE_COMPARED(isLegacyScroll, IsLegacyScroll)                                                            \
    VITRANE_UPDATE_COMPARED(hasScrollBounce, HasScrollBounce)                                                          \
    VITRANE_UPDATE_COMPARED(namespaceID, NamespaceID)                                                                  \
    VITRANE_UPDATE_COMPARED(matchedGeometryProperties, MatchedGeometryProperties)                                      \
    VITRANE_UPDATE_COMPARED(observedProperty, ObservedProperty)                                                        \
    VITRANE_UPDATE_COMPARED(backgroundStyle, BackgroundStyle)                                                          \
    VITRANE_UPDATE_COMPARED(backgroundImageInfo, BackgroundImageInfo)                                                  \
    VITRANE_UPDATE_COMPARED(foregroundStyle, ForegroundStyle)                                                          \
    VITRANE_UPDATE_COMPARED(gradient, Gradient)                                                                        \
    VITRANE_UPDATE_COMPARED(showForDataIdentifier, ShowForDataIdentifier)                                              \
    VITRANE_UPDATE_COMPARED(qrCodeInfo, QrCodeInfo)                                                                    \
    VITRANE_UPDATE_COMPARED(scrollActions, ScrollActions)                                                              \
    VITRANE_UPDATE_COMPARED(dataBindingIdentifier, DataBindingIdentifier)                                              \
    VITRANE_UPDATE_COMPARED(toggleHeadColor, ToggleHeadColor)                                                          \
    VITRANE_UPDATE_COMPARED(toggleStyle, ToggleStyle)                                                                  \
    VITRANE_UPDATE_COMPARED(toggleDefaultState, ToggleDefaultState)                                                    \
    VITRANE_UPDATE_COMPARED(animatesStateChanges, AnimatesStateChanges)                                                \
    VITRANE_UPDATE_COMPARED(toggleTintColor, ToggleTintColor)                                                          \
    VITRANE_UPDATE_COMPARED(pageTabInfo, PageTabInfo)                                                                  \
    VITRANE_UPDATE_COMPARED(zIndex, ZIndex)                                                                            \
    VITRANE_UPDATE_COMPARED(transitions, Transitions)                                                                  \
    VITRANE_UPDATE_COMPARED(isAnimating, IsAnimating)                                                                  \
    VITRANE_UPDATE_COMPARED(navigationInfo, NavigationInfo)                                                            \
    VITRANE_UPDATE_ALWAYS(navigationLinkContent, NavigationLinkContent)                                                \
    VITRANE_UPDATE_ALWAYS(navigationLinkDestinationContent, NavigationLinkDestinationContent)                          \
    VITRANE_UPDATE_ALWAYS(navigationToolbarLeadingContent, NavigationToolbarLeadingContent)                            \
    VITRANE_UPDATE_ALWAYS(navigationToolbarTrailingContent, NavigationToolbarTrailingContent)                          \
    VITRANE_UPDATE_COMPARED(reloadNavigationViewForLocaleChange, ReloadNavigationViewForLocaleChange)                  \
    VITRANE_UPDATE_COMPARED(activityIndicatorStyle, ActivityIndicatorStyle)                                            \
    VITRANE_UPDATE_COMPARED(textMinimumScaleFactor, TextMinimumScaleFactor)                                            \
    VITRANE_UPDATE_COMPARED(showForImageClass, ShowForImageClass)                                                      \
    VITRANE_UPDATE_COMPARED(layoutPriority, LayoutPriority)                                                            \
    VITRANE_UPDATE_COMPARED(lineSpacing, LineSpacing)                                                                  \
    VITRANE_UPDATE_COMPARED(isAutoGenerated, IsAutoGenerated)                                                          \
    VITRANE_UPDATE_COMPARED(isSelfSizing, IsSelfSizing)                                                                \
    VITRANE_UPDATE_COMPARED(selfSizingAssetScaleFactor, SelfSizingAssetScaleFactor)                                    \
    VITRANE_UPDATE_COMPARED(blurEffectStyle, BlurEffectStyle)                                                          \
    VITRANE_UPDATE_COMPARED(openExternalApp, OpenExternalApp)                                                          \
    VITRANE_UPDATE_COMPARED(externalAppIdentifier, ExternalAppIdentifier)                                              \
    VITRANE_UPDATE_COMPARED(videoEndActions, VideoEndActions)                                                          \
    VITRANE_UPDATE_COMPARED(toggleOnActions, ToggleOnActions)                                                          \
    VITRANE_UPDATE_COMPARED(toggleOffActions, ToggleOffActions)                                                        \
    VITRANE_UPDATE_COMPARED(hideOnPressOpacity, HideOnPressOpacity)                                                    \
    VITRANE_UPDATE_COMPARED(buttonPressStyle, ButtonPressStyle)                                                        \
    VITRANE_UPDATE_COMPARED(buttonPressScale, ButtonPressScale)                                                        \
    VITRANE_UPDATE_COMPARED(axEscapeGestureHandler, AxEscapeGestureHandler)                                            \
    VITRANE_UPDATE_COMPARED(placeholderImageBinding, PlaceholderImageBinding)                                          \
    VITRANE_UPDATE_COMPARED(dynamicTypeSizeRange, DynamicTypeSizeRange)                                                \
    VITRANE_UPDATE_COMPARED(conditionalViewConfiguration, ConditionalViewConfiguration)                                \
    VITRANE_UPDATE_COMPARED(gridViewConfiguration, GridViewConfiguration)                                              \
    VITRANE_UPDATE_COMPARED(fallbackBindingProvider, FallbackBindingProvider)                                          \
    VITRANE_UPDATE_COMPARED(variations, Variations)                                                                    \
    VITRANE_UPDATE_COMPARED(legalDisclaimerTokens, LegalDisclaimerTokens)                                              \
    VITRANE_UPDATE_COMPARED(webViewInfo, WebViewInfo)                                                                  \
    VITRANE_UPDATE_COMPARED(viewContext, ViewContext)                                                                  \
    VITRANE_UPDATE_COMPARED(isInteractable, IsInteractable)                                                            \
    VITRANE_UPDATE_COMPARED(disclosureGroupConfiguration, DisclosureGroupConfiguration)                                \
    VITRANE_UPDATE_COMPARED(tintColor, TintColor)

// What an update never reads nor writes: the identity, the kind, the tags and ids, the runtime
// state, and settings that belong to the node being edited rather than to what it shows.
// clang-format off
#define VITRANE_UPDATE_UNTOUCHED(X) \
    X(identifier) \
    X(viewType) \
    X(viewTags) \
    X(viewId) \
    X(viewTypeName) \
    X(autoInsertRtlTag) \
    X(rendersEmptyString) \
    X(scrollForSizeCategoryLargerThan) \
    X(layoutVerticallyForSizeCategoryLargerThan) \
    X(containerAlignmentForSizeCategoryLargerThan) \
    X(accessibilityContainerAlignment) \
    X(animateOnAppearAnimationInfo) \
    X(cascadeAnimationInfo) \
    X(isAutoScrollable) \
    X(pickerViewStyle) \
    X(customModalPresentation) \
    X(property) \
    X(accessibilityMultiTextAlignment) \
    X(useAXTextAlignmentForSizeCategoriesLargerThan) \
    X(comments) \
    X(activityIndicatorColor) \
    X(accessibilityVisibility) \
    X(revealerTrailingPadding)
// clang-format on

namespace vitrane::ui {

namespace {

// Every published property is handled by an update or left alone by it, exactly once.
constexpr bool everyPropertyAccountedFor()
{
    std::array<int, ViewData::publishedPropertyCount> seen{};
#define VITRANE_UPDATE_COMPARED(name, Name) ++seen[static_cast<std::size_t>(ViewData::PublishedProperty::name)];
#define VITRANE_UPDATE_ALWAYS VITRANE_UPDATE_COMPARED
#define VITRANE_UPDATE_BYTES VITRANE_UPDATE_COMPARED
    VITRANE_UPDATE_ENTRIES
#define VITRANE_UPDATE_COUNT_UNTOUCHED(name) ++seen[static_cast<std::size_t>(ViewData::PublishedProperty::name)];
    VITRANE_UPDATE_UNTOUCHED(VITRANE_UPDATE_COUNT_UNTOUCHED)
#undef VITRANE_UPDATE_COUNT_UNTOUCHED
#undef VITRANE_UPDATE_COMPARED
#undef VITRANE_UPDATE_ALWAYS
#undef VITRANE_UPDATE_BYTES
    for (const int count : seen) {
        if (count != 1)
            return false;
    }
    return true;
}
static_assert(everyPropertyAccountedFor());

// Whether `target` is held anywhere below `holder`: in a child list or as a variation's node, at
// any depth. Each node is looked at once, however often it is shared.
bool holdsNode(const ViewData& holder, const ViewData& target)
{
    std::vector<const ViewData*> pending{&holder};
    std::unordered_set<const ViewData*> seen{&holder};
    const auto consider = [&](const std::shared_ptr<ViewData>& node) {
        if (node && seen.insert(node.get()).second)
            pending.push_back(node.get());
    };
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        if (node == &target)
            return true;
        node->forEachChildList([&](const ViewDataList& children) {
            for (const auto& child : children)
                consider(child);
        });
        for (const auto& variation : node->variations())
            consider(variation.data);
    }
    return false;
}

} // namespace

bool ViewData::updateFromViewData(const ViewData& source)
{
    // The receiver would take over a subtree that holds it: a node that is its own descendant
    // sends every walk round in circles and is never released.
    if (&source != this && holdsNode(source, *this)) {
        Logger::log(LogType::error,
            "A view cannot be updated from a view that contains it; the update was refused. View: "
                + foundation::toCodingString(identifier_));
        return false;
    }
    // A setter takes its value by copy, so a value read from this same node stays valid.
#define VITRANE_UPDATE_COMPARED(name, Name)                                                                            \
    if (!(name() == source.name()))                                                                                    \
        set##Name(source.name());
#define VITRANE_UPDATE_ALWAYS(name, Name) set##Name(source.name());
#define VITRANE_UPDATE_BYTES VITRANE_UPDATE_COMPARED
    VITRANE_UPDATE_ENTRIES
#undef VITRANE_UPDATE_COMPARED
#undef VITRANE_UPDATE_ALWAYS
#undef VITRANE_UPDATE_BYTES
    return true;
}

} // namespace vitrane::ui
