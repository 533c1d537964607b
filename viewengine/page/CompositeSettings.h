#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <boost/json/fwd.hpp>

#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"
#include "foundation/utilities/UUID.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Subject.h"
#include "viewengine/actions/Action.h"
#include "viewengine/page/PagePresentationState.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/provider/StateProperties.h"

namespace platform {
struct Notification;
}

namespace vitrane::ui {

class LegalDisclaimerManager;
class ViewData;

// What the web-content view tells its host modifier.
enum class WebViewHostEvent { accessibilitySettingsChanged };

// The runtime store of one displayed page, shared by all its views (std::shared_ptr): the state
// records by view key or tag, a few published flags, the page's published values and navigation
// record, one subject per kind of action message, and the page's export state. Subjects deliver
// synchronously to the subscribers of the moment and keep nothing. Main thread only.
class CompositeSettings : public platform::ObservableObject, public std::enable_shared_from_this<CompositeSettings> {
public:
    struct ScrollToViewMessage {
        std::string scrollViewKey;
        ScrollToViewInfo info;
    };
    struct ChangeStateMessage {
        std::string viewKey;
        Action action;
    };
    // Reset and clear selection.
    struct SelectionMessage {
        std::string viewKey;
        Action::IdentifierType keyType = Action::IdentifierType::viewKey;
    };
    struct ViewPresentationMessage {
        std::string viewKey;
        Action::IdentifierType keyType = Action::IdentifierType::viewKey;
        ViewPresentationActionInfo info;
    };
    struct WebViewHostEventMessage {
        std::string viewKey;
        WebViewHostEvent hostEvent = WebViewHostEvent::accessibilitySettingsChanged;
    };

    // Posted by an exporter (with its capture request as object) and by the builder bridge when
    // the capture is done; every live store follows. The third belongs to the shell.
    static const std::string& willExportNotification();
    static const std::string& didCaptureImagesNotification();
    static const std::string& exportChangesCompleteNotification();

    // A store whose state records come from the package's properties.
    static std::shared_ptr<CompositeSettings> make(const boost::json::object& properties);
    // A store without state records.
    static std::shared_ptr<CompositeSettings> make();
    // The same, then the records of a properties-dictionary file (a JSON object of key to state
    // record) replace them all; a file that cannot be read or decoded is reported and leaves the
    // records of the properties.
    static std::shared_ptr<CompositeSettings> make(
        const std::filesystem::path& file, const boost::json::object& properties);

    // A properties-dictionary file's text: one JSON object of key to state record (ISO 8601
    // dates), read whole or not at all.
    static foundation::Result<StateProperties, foundation::coding::CodingError> decodePropertiesDictionary(
        std::string_view text);
    // The state records of the members whose values are objects that decode as one; others are
    // skipped without a word.
    static StateProperties statePropertiesFromProperties(const boost::json::object& properties);

    ~CompositeSettings() override;

    // The object of the notification that started the current export; empty when idle.
    const std::any& screenCaptureRequest() const { return screenCaptureRequest_; }

    platform::Published<bool> isExporting{this, false};
    platform::Published<bool> isWebViewInspectable{this, false};
    // Named visibility switches of the page ("showSpacers").
    platform::Published<std::map<std::string, bool, std::less<>>> viewVisibility{this};
    // Free-form page properties; the store neither fills nor reads them.
    platform::Published<std::map<std::string, std::any, std::less<>>> properties{this};

    // The page's state records, by a node's state key or a view tag.
    StateProperties stateProperties;
    bool disableVideoPlayback = false;

    platform::PassthroughSubject<StateProperties> actionPublisher;
    // Keys of state records whose chosen content entry changed.
    platform::PassthroughSubject<std::string> propertyActionPublisher;
    platform::PassthroughSubject<std::string> axEscapeGesturePublisher;
    platform::PassthroughSubject<ScrollToViewMessage> scrollToViewPublisher;
    platform::PassthroughSubject<ChangeStateMessage> changeStatePublisher;
    platform::PassthroughSubject<SelectionMessage> resetSelectionPublisher;
    platform::PassthroughSubject<SelectionMessage> clearSelectionPublisher;
    platform::PassthroughSubject<ViewPresentationMessage> viewPresentationPublisher;
    platform::PassthroughSubject<WebViewHostEventMessage> webViewHostEventPublisher;
    platform::PassthroughSubject<std::string> viewDismissalPublisher;
    // Identifiers of legal-disclaimer managers whose disclaimers changed.
    platform::PassthroughSubject<foundation::UUID> dynamicDisclaimersChangePublisher;

    PublishedValuesManager& publishedValuesManager() { return publishedValuesManager_; }
    PagePresentationState& pagePresentationState() { return pagePresentationState_; }

    // An identity value kept with the store; nothing reads it back.
    template <typename Hashable> CompositeSettings& setNamespace(Hashable value)
    {
        namespace_ = std::move(value);
        return *this;
    }
    const std::any& namespaceValue() const { return namespace_; }

    // The node's record: under its state key, else under the first of its tags in map order.
    std::shared_ptr<StateProperty> stateProperty(const ViewData& node) const;
    // Chooses the content entry of the record under the key and announces the key; nothing
    // without such a record.
    void setEntryIdentifier(std::string entryIdentifier, const std::string& key);

    // Export notifications: the first request of an export stays; the shared export state is
    // told every time.
    void handleWillExport(const platform::Notification& notification);
    void handleDidCaptureImages();

    // The registry of legal-disclaimer managers by root node identifier, for the whole process. An
    // entry lasts while a live store has asked for it: the last such store to go drops it.
    static std::map<foundation::UUID, std::shared_ptr<LegalDisclaimerManager>>& legalDisclaimerManagers();
    // The manager of the root, made on first request; a later request starts it afresh for the
    // root's tree as it is now. The entry is kept for as long as this store lives.
    std::shared_ptr<LegalDisclaimerManager> legalDisclaimerManager(std::shared_ptr<ViewData> rootView);
    // The manager covering the node, if any.
    static std::shared_ptr<LegalDisclaimerManager> legalDisclaimerManagerCovering(const ViewData& node);
    static std::shared_ptr<LegalDisclaimerManager> legalDisclaimerManager(const foundation::UUID& id);
    static std::shared_ptr<LegalDisclaimerManager> legalDisclaimerManager(
        const ViewData& node, const std::map<foundation::UUID, std::shared_ptr<LegalDisclaimerManager>>& registry);

private:
    struct Token { };

public:
    explicit CompositeSettings(Token);

private:
    void observeExportNotifications();
    void observeLegalDisclaimerUpdates();
    void releaseDisclaimerRoots();

    std::any screenCaptureRequest_;
    std::any namespace_;
    PublishedValuesManager publishedValuesManager_;
    PagePresentationState pagePresentationState_;
    // The store's own observations; they end with it.
    platform::Cancellables subscriptions_;
    // Roots whose disclaimer managers this store asked for.
    std::set<foundation::UUID> disclaimerRoots_;
};

} // namespace vitrane::ui
