#include <gtest/gtest.h>

#include <gio/gio.h>

#include "app/folders/AppFolder.h"
#include "app/program/DevelopMenu.h"
#include "platform/system/UrlOpener.h"

using namespace vitrane::app;
using vitrane::core::ConfigurationProfile;

namespace {

std::vector<std::string> developMenuLabels(GMenuModel* menu)
{
    std::vector<std::string> labels;
    for (int index = 0; index < g_menu_model_get_n_items(menu); ++index) {
        gchar* label = nullptr;
        if (g_menu_model_get_item_attribute(menu, index, G_MENU_ATTRIBUTE_LABEL, "s", &label)) {
            labels.emplace_back(label);
            g_free(label);
        }
    }
    return labels;
}

// Opening a folder would start the desktop's file manager: the addresses are recorded instead.
struct RecordingUrlOpener final : platform::UrlOpener {
    mutable std::vector<std::string> opened;
    bool canOpen(const std::string&) const override { return true; }
    bool open(const std::string& url) const override
    {
        opened.push_back(url);
        return true;
    }
};

} // namespace

TEST(DevelopMenu, AddedOnceAndOnlyWhileProfilesAreInstalled)
{
    using Profiles = std::optional<std::vector<ConfigurationProfile>>;
    GMenu* mainMenu = g_menu_new();
    g_menu_append(mainMenu, "VitraneApp", nullptr);

    // Not yet known, and known to be none: no menu.
    EXPECT_FALSE(DevelopMenu::addIfNeeded(mainMenu, Profiles()));
    EXPECT_FALSE(DevelopMenu::addIfNeeded(mainMenu, Profiles(std::vector<ConfigurationProfile>{})));
    EXPECT_EQ(developMenuLabels(G_MENU_MODEL(mainMenu)), std::vector<std::string>{"VitraneApp"});

    const Profiles installed(std::vector{ConfigurationProfile::profile_Developer});
    EXPECT_TRUE(DevelopMenu::addIfNeeded(mainMenu, installed));
    // Later ticks find the item and add no second one, nor do they take it away.
    EXPECT_FALSE(DevelopMenu::addIfNeeded(mainMenu, installed));
    EXPECT_FALSE(DevelopMenu::addIfNeeded(mainMenu, Profiles(std::vector<ConfigurationProfile>{})));
    EXPECT_EQ(developMenuLabels(G_MENU_MODEL(mainMenu)), (std::vector<std::string>{"VitraneApp", "Develop"}));

    GMenuModel* develop = g_menu_model_get_item_link(G_MENU_MODEL(mainMenu), 1, G_MENU_LINK_SUBMENU);
    ASSERT_TRUE(develop);
    EXPECT_EQ(developMenuLabels(develop), (std::vector<std::string>{"Show Logs", "Show Analytics"}));
    gchar* action = nullptr;
    ASSERT_TRUE(g_menu_model_get_item_attribute(develop, 1, G_MENU_ATTRIBUTE_ACTION, "s", &action));
    EXPECT_STREQ(action, "app.showAnalyticsAction");
    g_free(action);
    g_object_unref(develop);
    g_object_unref(mainMenu);

    // A menu someone else already titled "Develop" is left alone too.
    GMenu* earlier = g_menu_new();
    GMenu* ownMenu = g_menu_new();
    g_menu_append_submenu(earlier, "Develop", G_MENU_MODEL(ownMenu));
    g_object_unref(ownMenu);
    EXPECT_FALSE(DevelopMenu::addIfNeeded(earlier, installed));
    EXPECT_EQ(g_menu_model_get_n_items(G_MENU_MODEL(earlier)), 1);
    g_object_unref(earlier);
}

TEST(DevelopMenu, ItemsOpenTheLogFolders)
{
    RecordingUrlOpener opener;
    DevelopMenu::showLogsAction(opener);
    DevelopMenu::showAnalyticsAction(opener);
    ASSERT_EQ(opener.opened.size(), 2u);
    auto uri = [](AppFolder folder) {
        gchar* text = g_filename_to_uri(vitraneURL(folder, false).c_str(), nullptr, nullptr);
        std::string result(text);
        g_free(text);
        return result;
    };
    EXPECT_EQ(opener.opened[0], uri(AppFolder::logs));
    EXPECT_EQ(opener.opened[1], uri(AppFolder::logsAnalytics));
}
