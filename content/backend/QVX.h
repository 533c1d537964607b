#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/backend/QVXContentResponse.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"

namespace vitrane::core {

class ActivityProgress;
class ContentRequestSource;
class NetworkRequestManager;
struct Country;
struct QVXContentRequest;

// Fetches the product content of one package for one country in one call: the main request and,
// when asked, the accessories' request at the same time, shown as one child node (named after the
// country) of the caller's progress tree. Failures are the request manager's network error
// (TolvarNetworkError) or a UserNetworkError ("Invalid Content Request", "Content Not Found",
// "Accessory Content Not Found"); nothing is reported to the error handler. Keeps no state, so
// any thread may call it.
class QVX {
public:
    using Responses = std::vector<QVXContentResponse>;
    using ContentResult = foundation::Result<Responses, foundation::AnyError>;
    using ProgressNode = std::shared_ptr<ActivityProgress>;

    explicit QVX(std::shared_ptr<NetworkRequestManager> networkManager);
    virtual ~QVX() = default;

    const std::shared_ptr<NetworkRequestManager>& networkManager() const { return networkManager_; }

    // The responses of both requests in the order their answers arrived (each answer's own order
    // kept). The first failure ends the other request's task (its result dropped, waited for) and
    // fails the call. The package is read once, before this returns; `shouldIncludeAssets`
    // changes nothing.
    virtual foundation::Future<ContentResult> contentResponses(const ContentRequestSource& package,
        const Country& region, bool asPreview, const std::optional<std::vector<std::string>>& filterKeys,
        bool shouldIncludeAccessories, bool shouldIncludeAssets, const ProgressNode& progress);

    // The main responses, each stamped with the answer's entity tag ("" without one); transfer
    // progress goes into the node.
    foundation::Future<ContentResult> getMainContentResponse(const ContentRequestSource& package, const Country& region,
        bool asPreview, const std::optional<std::vector<std::string>>& filterKeys, bool shouldIncludeAccessories,
        bool shouldIncludeAssets, const ProgressNode& progress);
    // The accessory responses; empty at once when the request names no accessories.
    foundation::Future<ContentResult> getAccessoryContentResponse(const ContentRequestSource& package,
        const Country& region, bool asPreview, const std::optional<std::vector<std::string>>& filterKeys,
        bool shouldIncludeAccessories, bool shouldIncludeAssets, const ProgressNode& progress);

private:
    // Set once the call's other request has failed: the answer is then dropped unread.
    using Cancellation = std::atomic<bool>;

    // Neither holds the service: a call goes on when its owner lets it go.
    static foundation::Future<ContentResult> mainContent(const std::shared_ptr<NetworkRequestManager>& manager,
        const QVXContentRequest& request, const ProgressNode& progress,
        std::shared_ptr<const Cancellation> cancellation);
    static foundation::Future<ContentResult> accessoryContent(const std::shared_ptr<NetworkRequestManager>& manager,
        const QVXContentRequest& request, const ProgressNode& progress,
        std::shared_ptr<const Cancellation> cancellation);

    const std::shared_ptr<NetworkRequestManager> networkManager_;
};

} // namespace vitrane::core
