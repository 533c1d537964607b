#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/View.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/actions/WindowActionInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace testsupport {

// What a FixedContentProvider serves. Every member has an initializer, so a test names only
// what it fills (`{.texts = ...}`).
struct FixedContent {
    std::map<std::string, std::string, std::less<>> texts{};
    std::map<std::string, vitrane::ui::ContentImage, std::less<>> images{};
    std::map<std::string, platform::ui::Size, std::less<>> imageSizes{};
    std::map<std::string, std::string, std::less<>> imageClasses{};
    std::map<std::string, std::filesystem::path, std::less<>> videos{};
    std::map<std::string, std::vector<std::string>, std::less<>> collections{};
    // Per locale, in the store's order: the texts of that locale's content.
    std::vector<std::pair<std::string, std::map<std::string, std::string, std::less<>>>> localizedTexts{};

    std::string storeCountryCode{};
    std::string currentLocale{};
    std::string defaultLocale{};
    std::string heroProductCode{};
    std::optional<std::string> customFontFamilyName{};
    std::optional<std::string> productIdentifier{};
    std::string webContentPath{};
    bool screenReaderRunning = false;

    // Answers that depend on the node; by default an empty text, no view, false.
    std::function<std::string(const vitrane::ui::ViewData&, bool alternateState)> accessibilityText{};
    // The view of a custom or page node, given the node, the page's store and the view context.
    std::function<platform::ui::View(const std::shared_ptr<vitrane::ui::ViewData>&,
        const std::shared_ptr<vitrane::ui::CompositeSettings>&,
        const std::shared_ptr<vitrane::ui::ViewContextAdapter>&)>
        complexView{};
    std::function<bool(const vitrane::ui::ViewData&, std::string_view prefix)> shouldUpdate{};
};

// A content provider that serves what the test gives it, keyed by exact binding identifier, and
// keeps a log of the effects asked of it. Scoped copies made by contentProvider() share the
// content and the log and carry the merged configuration as their scope.
class FixedContentProvider : public vitrane::ui::ContentProvider {
public:
    using Content = FixedContent;

    // What the provider was asked to do.
    struct Log {
        std::vector<vitrane::ui::ContentAction> contentActions;
        std::vector<vitrane::ui::WindowActionInfo> windowActions;
        std::vector<std::pair<vitrane::ui::LocaleChangeStyle, std::string>> localeChanges;
        // Environment key and the "locale"/"value" records published under it.
        std::vector<std::pair<std::string, std::vector<std::map<std::string, std::string>>>> publishedValues;
    };

    explicit FixedContentProvider(Content content = {}, vitrane::ui::ContentProviderConfiguration configuration = {});

    static std::shared_ptr<FixedContentProvider> make(
        Content content = {}, vitrane::ui::ContentProviderConfiguration configuration = {});

    const Log& log() const { return state_->log; }

    vitrane::ui::ContentImage image(std::string_view bindingIdentifier, const vitrane::ui::ViewData& viewData,
        const vitrane::ui::StateProperties& stateProperties) const override;
    platform::ui::Size imageSize(std::string_view bindingIdentifier, const vitrane::ui::ViewData& viewData,
        const vitrane::ui::StateProperties& stateProperties) const override;
    std::optional<std::string> imageClass(
        std::string_view bindingIdentifier, const vitrane::ui::ViewData& viewData) const override;
    std::string text(std::string_view bindingIdentifier, const vitrane::ui::ViewData& viewData,
        const vitrane::ui::StateProperties& stateProperties) const override;
    std::string accessibilityText(const vitrane::ui::ViewData& viewData, bool alternateState,
        const vitrane::ui::StateProperties& stateProperties) const override;
    platform::ui::View complexView(const std::shared_ptr<vitrane::ui::ViewData>& viewData,
        const std::shared_ptr<vitrane::ui::CompositeSettings>& settings,
        const std::shared_ptr<vitrane::ui::ViewContextAdapter>& viewContext) const override;
    std::optional<std::filesystem::path> video(std::string_view bindingIdentifier,
        const vitrane::ui::ViewData& viewData, const vitrane::ui::StateProperties& stateProperties) const override;
    std::string webContentPath(const vitrane::ui::ViewData& viewData, std::string_view text) const override;
    std::string storeCountryCode() const override;
    bool hasContent(std::string_view bindingIdentifier, const vitrane::ui::ViewData& viewData) const override;
    void performContentAction(const vitrane::ui::ContentAction& action) const override;
    void changeLocale(vitrane::ui::LocaleChangeStyle style, std::string_view propertyBinding) const override;
    void performWindowAction(const vitrane::ui::Action& action) const override;
    std::string currentLocale() const override;
    std::string heroProductCode() const override;
    std::optional<std::string> customFontFamilyName() const override;
    std::string collectionItemIdentifier() const override;
    std::optional<std::string> productIdentifier(const vitrane::ui::ViewData& viewData) const override;
    bool isScreenReaderRunning() const override;
    bool shouldUpdate(const vitrane::ui::ViewData& viewData, std::string_view updatedPrefix) const override;
    std::vector<std::string> collectionItemIdentifiers(
        std::string_view bindingIdentifier, const vitrane::ui::ViewData& viewData) const override;
    std::shared_ptr<vitrane::ui::ContentProvider> contentProvider(
        const vitrane::ui::ContentProviderConfiguration& configuration,
        std::shared_ptr<vitrane::ui::ContentProvider> from) const override;
    vitrane::ui::ContentProviderConfiguration contentConfiguration() const override;
    bool isCollectionBinding(std::string_view bindingIdentifier) const override;
    void publishLocalizedValues(
        std::string_view bindingIdentifier, std::string_view key, const vitrane::ui::ViewData& viewData) const override;

private:
    // Shared by the scoped copies: the content (the locale changes) and the log.
    struct State {
        Content content;
        Log log;
    };

    FixedContentProvider(std::shared_ptr<State> state, vitrane::ui::ContentProviderConfiguration configuration);

    std::shared_ptr<State> state_;
    vitrane::ui::ContentProviderConfiguration configuration_;
};

} // namespace testsupport
