#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/host/ViewHost.h"
#include "testsupport/SchemeHandlers.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "viewengine/controls/tests/ControlTesting.h"

using namespace vitrane::ui;
using controls::Journal;
using platform::ui::ViewHost;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::tapAt;

namespace {

class LinkButton : public ::testing::Test {
protected:
    // Before anything asks GLib where applications are.
    const testsupport::SchemeHandlers handlers{{"https", "vitranetest"}};
    const controls::Page page;

    // A link to the address bound to "address", with a "description" and a button labelled
    // "label" that reports a tapped event of its own.
    std::shared_ptr<ViewData> link(const std::string& address, bool hidesForInvalidLink = true) const
    {
        page.provider->texts["address"] = address;
        auto node = std::make_shared<ViewData>(ViewType::linkButton);
        node->setContent("address");
        node->setHidesForInvalidLink(hidesForInvalidLink);
        node->setViews({controls::block("description")});
        auto button = std::make_shared<ViewData>(ViewType::button);
        button->setButtonViews({controls::block("label")});
        button->setUserEvents({controls::userEvent(UserEventTrigger::tapped, "link button")});
        node->setButtonViews({button});
        return node;
    }
};

} // namespace

TEST_F(LinkButton, ATapOnTheButtonPartOpensTheAddressAndRunsTheButton)
{
    ViewHost host(page.factoryView(link("https://example.com/description", false)), {400, 300});
    pumpUntilIdle(host);
    ASSERT_TRUE(host.frame("description"));
    ASSERT_TRUE(host.frame("label"));

    // The address is read at the tap; the description opens nothing. Only web addresses reach
    // the desktop: another program's scheme or a folder is refused, in the log.
    const testsupport::LogSinkCapture log;
    tapAt(host, centerOf(*host.frame("description")));
    for (const char* refused : {"vitranetest:catalogue", "file:///etc/", "FILE:///tmp"}) {
        page.provider->texts["address"] = refused;
        EXPECT_TRUE(tapAt(host, centerOf(*host.frame("label"))));
    }
    page.provider->texts["address"] = "https://example.com/phones?colour=blue";
    EXPECT_TRUE(tapAt(host, centerOf(*host.frame("label"))));
    EXPECT_EQ(
        *page.journal, (Journal{"event link button", "event link button", "event link button", "event link button"}));
    EXPECT_EQ(handlers.waitForOpened(1), (std::vector<std::string>{"https://example.com/phones?colour=blue"}));
    const auto messages = log.messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [](const std::string& m) { return m.starts_with("Link not opened: only http and https"); }),
        3)
        << testing::PrintToString(messages);
}

TEST_F(LinkButton, AnAddressNoApplicationOpensHidesOnlyWhenTheNodeSaysSo)
{
    struct Case {
        std::string address;
        bool hides;
        bool shown;
    };
    const Case cases[] = {
        {"https://example.com", true, true},
        {"HTTPS://example.com", true, true},
        {"vitranetest:catalogue", true, false},
        {"vitranetest:catalogue", false, true},
        {"file:///tmp", true, false},
        {"", true, false},
        {"gopher://example.com", true, false},
        {"example.com", true, false},
        {"", false, true},
        {"gopher://example.com", false, true},
    };
    for (const auto& c : cases) {
        ViewHost host(page.factoryView(link(c.address, c.hides)), {400, 300});
        pumpUntilIdle(host);
        EXPECT_EQ(host.frame("description").has_value(), c.shown) << '"' << c.address << "\" " << c.hides;
        EXPECT_EQ(host.frame("label").has_value(), c.shown) << '"' << c.address << "\" " << c.hides;
    }
}

TEST_F(LinkButton, AContentChangeToAnInvalidAddressRemovesTheLinkAtTheNextEvaluation)
{
    const auto node = link("https://example.com");
    ViewHost host(page.factoryView(node), {400, 300});
    pumpUntilIdle(host);
    ASSERT_TRUE(host.frame("description"));
    page.provider->texts["address"] = "gopher://example.com";
    // What a content update makes the node do.
    node->sendObjectWillChange();
    pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("description"));
    EXPECT_FALSE(host.frame("label"));
}

TEST_F(LinkButton, ARowCentresItsPartsAndAColumnAlignsThemLeading)
{
    for (const auto axis : {platform::ui::Axis::horizontal, platform::ui::Axis::vertical}) {
        const auto node = link("https://example.com");
        node->setViewLayout(axis);
        node->setSpacing(12);
        ViewHost host(page.factoryView(node), {400, 300});
        pumpUntilIdle(host);
        const auto description = host.frame("description");
        const auto label = host.frame("label");
        ASSERT_TRUE(description && label);
        if (axis == platform::ui::Axis::horizontal) {
            EXPECT_DOUBLE_EQ(label->minX(), description->maxX() + 12);
            EXPECT_DOUBLE_EQ(label->midY(), description->midY());
        } else {
            EXPECT_DOUBLE_EQ(label->minY(), description->maxY() + 12);
            EXPECT_DOUBLE_EQ(label->minX(), description->minX());
        }
    }
}
