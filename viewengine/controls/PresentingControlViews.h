#pragma once

namespace vitrane::ui {

class ViewBuilders;

// Installs the buttons that present something (alert, modal, popover) and the menu.
void registerPresentingButtonViews(ViewBuilders& builders);

} // namespace vitrane::ui
