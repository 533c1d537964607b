#pragma once

#include "platform/ui/description/View.h"

namespace platform::ui {

// The view drawn as a placeholder while `redacted` holds: laid out as it is, but in place of its
// letters a rounded bar of the secondary fill over its frame; it is then left out of the
// accessibility tree, so its text is neither drawn nor read. Otherwise the view as it is.
View redacted(const View& view, bool redacted);

} // namespace platform::ui
