#pragma once

#include "content/package/Package.h"

namespace vitrane::core {

// A package taken into the builder's editing: its import preparation and the status classes the
// editing asks about. The player plays packages as they come.

// Re-links the project when the system data service knows it, makes the package, its pages and
// components drafts of content version 0 and writes the package (no content data); a failed write
// is sent as an error system event.
foundation::Future<Package::Done> prepareForImport(Package& package);
bool isInEditableStatus(const Package& package);
bool isInFinalReviewOrApproved(const Package& package);

} // namespace vitrane::core
