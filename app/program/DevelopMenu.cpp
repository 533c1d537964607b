#include "app/program/DevelopMenu.h"

#include <gio/gio.h>
#include <string>

#include "app/folders/AppFolder.h"
#include "platform/system/UrlOpener.h"

namespace vitrane::app {

namespace {

bool hasItemTitled(GMenuModel* menu, std::string_view title)
{
    const int count = g_menu_model_get_n_items(menu);
    for (int index = 0; index < count; ++index) {
        gchar* label = nullptr;
        if (g_menu_model_get_item_attribute(menu, index, G_MENU_ATTRIBUTE_LABEL, "s", &label)) {
            const bool same = title == label;
            g_free(label);
            if (same)
                return true;
        }
    }
    return false;
}

void openFolder(const platform::UrlOpener& opener, AppFolder folder)
{
    gchar* uri = g_filename_to_uri(vitraneURL(folder, false).c_str(), nullptr, nullptr);
    if (!uri)
        return;
    opener.open(uri);
    g_free(uri);
}

} // namespace

bool DevelopMenu::addIfNeeded(
    GMenu* mainMenu, const std::optional<std::vector<vitrane::core::ConfigurationProfile>>& installedProfiles)
{
    if (!mainMenu || !installedProfiles || installedProfiles->empty())
        return false;
    if (hasItemTitled(G_MENU_MODEL(mainMenu), title))
        return false;
    GMenu* develop = g_menu_new();
    g_menu_append(develop, "Show Logs", ("app." + std::string(showLogsActionName)).c_str());
    g_menu_append(develop, "Show Analytics", ("app." + std::string(showAnalyticsActionName)).c_str());
    g_menu_append_submenu(mainMenu, std::string(title).c_str(), G_MENU_MODEL(develop));
    g_object_unref(develop);
    return true;
}

void DevelopMenu::showLogsAction(const platform::UrlOpener& opener)
{
    openFolder(opener, AppFolder::logs);
}

void DevelopMenu::showAnalyticsAction(const platform::UrlOpener& opener)
{
    openFolder(opener, AppFolder::logsAnalytics);
}

} // namespace vitrane::app
