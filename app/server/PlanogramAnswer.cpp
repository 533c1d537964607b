#include "app/server/PlanogramAnswer.h"

#include "app/ports/AnalyticsEvents.h"
#include "content/backend/QVXHeader.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::network::TolvarNetworkError;

void handlePlanogramDetailsAnswer(
    const foundation::network::RequestResult& result, const PlanogramAnswerCompletion& completion)
{
    if (result.isSuccess()) {
        const auto& response = result.value();
        if (response.statusCode() >= 200 && response.statusCode() <= 299)
            return completion(response.data());
        return completion(std::nullopt);
    }
    const auto& error = result.error();
    // The request manager hands a refusing status over as this failure; it is an answer, not a
    // failed request.
    if (error.kind() == TolvarNetworkError::Kind::statusCode && error.response())
        return completion(std::nullopt);
    std::string text = "fetchPlanogramDetails error: " + error.errorDescription() + " TXN ID: ";
    if (error.response() && error.response()->request()) {
        if (auto transaction = error.response()->request()->value(vitrane::core::QVXHeader::transactionID))
            text += *transaction;
    }
    vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, std::move(text));
    logAppErrorEvent("fetch plano error");
    completion(std::nullopt);
}

} // namespace vitrane::app
