#pragma once

#include <memory>
#include <vector>

namespace vitrane::ui {

class ViewBuilders;
class ViewData;

// The first node of a child list, or a new blank node (no text, no actions) when it has none.
std::shared_ptr<ViewData> firstNodeOrBlank(const std::vector<std::shared_ptr<ViewData>>& nodes);

// Installs the buttons that present something (alert, modal, popover) and the menu.
void registerPresentingButtonViews(ViewBuilders& builders);

} // namespace vitrane::ui
