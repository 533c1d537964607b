#pragma once

namespace vitrane::ui {

class ViewBuilders;

// The engine's views, installed topic by topic into the standard builders: each topic sets the
// entries of the view types it builds and leaves the others alone.
void registerContainerViews(ViewBuilders& builders);
void registerGraphicViews(ViewBuilders& builders);
void registerTextViews(ViewBuilders& builders);
void registerControlViews(ViewBuilders& builders);
void registerMediaViews(ViewBuilders& builders);
void registerWebViews(ViewBuilders& builders);
void registerNavigationViews(ViewBuilders& builders);
void registerTileViews(ViewBuilders& builders);

} // namespace vitrane::ui
