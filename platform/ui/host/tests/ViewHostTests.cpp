#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/TextLayout.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;

namespace {

Size textSize(const std::string& text)
{
    TextLayoutRequest r;
    TextRun run;
    run.string = text;
    r.runs = {run};
    return TextLayout::make(r)->size();
}

std::size_t countOf(const ViewHost& host, const ViewId& id)
{
    std::size_t n = 0;
    for (const auto& [each, frame] : host.frames()) {
        n += each == id ? 1 : 0;
    }
    return n;
}

} // namespace

TEST(ViewHost, AnIdNamesTheViewItIsAttachedToWhereverItStands)
{
    const Size hi = textSize("Hi");
    const std::pair<const char*, View> cases[] = {
        {"root", Text("Hi").id("t").padding(16)},
        {"in a stack", VStack({Text("Hi").id("t").padding(16)})},
        {"in a for-each",
            VStack({ForEach(
                std::vector<int>{1}, [](int i) { return i; }, [](int) { return Text("Hi").id("t").padding(16); })})},
        {"under more modifiers", HStack({Text("Hi").id("t").padding(16).background(Color::red()).frame(100, 100)})},
    };
    for (const auto& [name, view] : cases) {
        ViewHost host(view, {200, 200});
        auto frame = host.frame("t");
        ASSERT_TRUE(frame) << name;
        EXPECT_EQ(frame->size, hi) << name << ": " << frame->description();
        EXPECT_EQ(countOf(host, "t"), 1u) << name << "\n" << testsupport::ui::framesById(host);
    }
    // A for-each id names the whole element, an id inside it the view it wraps.
    ViewHost host(
        VStack({ForEach(
            std::vector<int>{7}, [](int i) { return i; }, [](int) { return Text("Hi").id("t").padding(16); })}),
        {200, 200});
    EXPECT_EQ(host.frame(7)->size, (Size{hi.width + 32, hi.height + 32}));
    EXPECT_EQ(host.frame("t")->size, hi);
}

#ifndef NDEBUG
// Used from another thread, the tree and the cache would race the main thread
// and crash somewhere else; debug builds stop at once and say why.
TEST(ViewHostDeathTest, UseOffTheMainThreadStopsWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ViewHost host(Text("Hi"), {100, 100});
            std::thread([&] { host.update(); }).join();
        },
        "ViewHost used off the main thread");
    EXPECT_DEATH(std::thread([] {
        ViewHost host(Text("Hi"), {100, 100});
    }).join(),
        "ViewHost used off the main thread");
    EXPECT_DEATH(std::thread([] {
        ImageLoader::load(Image::data({1, 2, 3}).payload().source);
    }).join(),
        "picture cache used off the main thread");
}
#endif
