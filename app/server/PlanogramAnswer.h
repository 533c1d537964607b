#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/network/NetworkManager.h"

namespace vitrane::app {

// The answer to the planogram-details request: the raw body on 200-299 (it holds the planogram's
// product set, read by its caller), else nothing. A request that got no answer is told as an
// error event and the "fetch plano error" analytics event; a refusing status only fails.
using PlanogramAnswerCompletion = std::function<void(std::optional<std::vector<std::uint8_t>>)>;
void handlePlanogramDetailsAnswer(
    const foundation::network::RequestResult& result, const PlanogramAnswerCompletion& completion);

} // namespace vitrane::app
