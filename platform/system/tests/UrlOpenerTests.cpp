#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/UrlOpener.h"
#include "testsupport/SchemeHandlers.h"

using platform::UrlOpener;

TEST(UrlOpener, OnlyAddressesWhoseSchemeHasAHandlerCanBeOpened)
{
    const testsupport::SchemeHandlers handlers({"https", "vitranetest"});
    const auto opener = UrlOpener::system();
    struct Case {
        std::string text;
        bool valid;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com/phones?colour=blue#top", true, true},
        {"HTTPS://example.com", true, true},
        {"vitranetest:anything", true, true},
        {"ftp://example.com", true, false},
        {"example.com", false, false},
        {"", false, false},
        {"https://example.com:port/", false, false},
        {"https://example.com/%zz", false, false},
        {std::string("https://example.com\0.evil", 25), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::isValidUrl(c.text), c.valid) << c.text;
        EXPECT_EQ(opener->canOpen(c.text), c.openable) << c.text;
    }
}

TEST(UrlOpener, TheHandlerGetsTheAddressAsOneArgument)
{
    const testsupport::SchemeHandlers handlers({"https", "vitranetest"});
    const auto opener = UrlOpener::system();
    // Nothing here may reach a shell: quotes, semicolons and substitutions arrive as written.
    const std::string address = "vitranetest:open?a='1';b=$(false)&c=%60x%60";
    EXPECT_FALSE(opener->open("not an address"));
    ASSERT_TRUE(opener->open(address));
    EXPECT_EQ(handlers.waitForOpened(), std::vector<std::string>{address});
}

// Link buttons open web addresses only: content cannot hand the desktop a folder or another
// program's address, even where the desktop has a handler for it.
TEST(UrlOpener, TheWebOpenerPassesOnlyHttpAndHttpsAddresses)
{
    const testsupport::SchemeHandlers handlers({"https", "vitranetest"});
    const auto web = UrlOpener::web();
    EXPECT_TRUE(platform::UrlOpener::system()->canOpen("vitranetest:anything")) << "a handler exists";
    for (const std::string refused : {"vitranetest:anything", "file:///etc/", "FILE:///tmp", "mailto:a@example.com",
             "javascript:alert(1)", "httpsx://example.com", "not an address"}) {
        EXPECT_FALSE(platform::isWebAddress(refused)) << refused;
        EXPECT_FALSE(web->canOpen(refused)) << refused;
        EXPECT_FALSE(web->open(refused)) << refused;
    }
    EXPECT_TRUE(platform::isWebAddress("http://example.com"));
    EXPECT_TRUE(platform::isWebAddress("HTTPS://example.com/a?b=c"));
    EXPECT_TRUE(web->canOpen("https://example.com/phones"));
    ASSERT_TRUE(web->open("https://example.com/phones"));
    // The refused ones were never handed on: the handlers saw the web address alone.
    EXPECT_EQ(handlers.waitForOpened(), std::vector<std::string>{"https://example.com/phones"});
}
