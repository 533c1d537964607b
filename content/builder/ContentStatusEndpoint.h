#pragma once

#include <optional>

#include "content/backend/Endpoint.h"

namespace vitrane::core {

struct QVXContentRequest;

// The binding browser's content status: "/api/v1/products/content/tag", the entity tag of what
// "/api/v1/products/content" would answer for the request. Nothing when the request cannot be
// turned into parameters (no "quelm" object that reads back).
std::optional<Endpoint> productContentStatusEndpoint(const QVXContentRequest& request);

} // namespace vitrane::core
