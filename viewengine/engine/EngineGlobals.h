#pragma once

#include <memory>
#include <string_view>

namespace vitrane::ui {

// Where the engine renders: inside a content builder's editing canvas, or in the player.
enum class RenderingMode { canvas, app };

// What the host tells the engine about itself.
class ApplicationProxy {
public:
    virtual ~ApplicationProxy();
    virtual RenderingMode renderingMode() const = 0;
};

// The engine's process-wide values.
struct Module {
    Module() = delete;

    // The host's proxy, installed at launch before the first page renders; null until then.
    static std::shared_ptr<ApplicationProxy> sharedApplicationProxy();
    static void setSharedApplicationProxy(std::shared_ptr<ApplicationProxy> proxy);

    // The installed proxy's answer. Read before the host installed one, it is `app` (the player
    // is the usual host) and the mistake is logged once.
    static RenderingMode renderingMode();
};

// Names of the engine's entries in the standard user defaults.
struct UserDefaultsKey {
    UserDefaultsKey() = delete;

    // Text: the web-view route of the locale a visitor chose.
    static constexpr std::string_view userSelectionLocaleWebViewRouteKey = "UserSelection.Locale.WebViewRoute";
};

} // namespace vitrane::ui
