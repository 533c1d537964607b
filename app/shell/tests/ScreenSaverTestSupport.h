#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gtk/DisplayProvider.h"

namespace shelltests {

// A machine's displays as a table: the active list (none: the platform fails to list them), which
// of them are built in, and the screens in order. Each screen is the size of the private display,
// so that windows made for them cover it.
class TableDisplayProvider final : public platform::gtk::DisplayProvider {
public:
    std::optional<std::vector<platform::gtk::DisplayID>> active;
    std::vector<platform::gtk::DisplayID> builtIn;
    std::vector<platform::gtk::Screen> screenList;

    std::optional<std::vector<platform::gtk::DisplayID>> activeDisplayIDs() override { return active; }
    bool isBuiltIn(platform::gtk::DisplayID display) override
    {
        return std::find(builtIn.begin(), builtIn.end(), display) != builtIn.end();
    }
    std::vector<platform::gtk::Screen> screens() override { return screenList; }

    static platform::gtk::Screen screen(std::optional<platform::gtk::DisplayID> id)
    {
        return platform::gtk::Screen{id, {0, 0, 1920, 1080}, ""};
    }

    // One active display, not built in, whose screen is the private display's.
    static std::shared_ptr<TableDisplayProvider> oneScreen()
    {
        auto displays = std::make_shared<TableDisplayProvider>();
        displays->active = std::vector<platform::gtk::DisplayID>{1};
        displays->screenList = {screen(1)};
        return displays;
    }
};

} // namespace shelltests
