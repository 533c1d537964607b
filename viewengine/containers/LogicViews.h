#pragma once

namespace vitrane::ui {

class ViewBuilders;

// The views of the kinds that choose or scope content instead of laying it out: conditional,
// context, custom, page and locale-value-resolver nodes.
void registerLogicViews(ViewBuilders& builders);

} // namespace vitrane::ui
