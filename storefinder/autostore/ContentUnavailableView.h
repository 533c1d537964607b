#pragma once

#include <string>
#include <vector>

#include "platform/ui/description/View.h"

namespace vendrel::autostore {

// The notice shown where content is missing: a large symbol in the secondary
// colour above a title, centred in the space offered.
platform::ui::View ContentUnavailableView(const std::string& title, const std::string& symbolName);

// A list's section: its header above its rows, each row spanning the width with
// a separator under every row but the last.
platform::ui::View ListSection(platform::ui::View header, std::vector<platform::ui::View> rows);

} // namespace vendrel::autostore
