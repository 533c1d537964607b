#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/defaults/UserDefaults.h"
#include "platform/time/Clock.h"
#include "testsupport/FullDisk.h"

using namespace platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace

// A change made while the disk is full is written once there is room again,
// by whichever comes first of these.
TEST(UserDefaultsFullDisk, FailedChangeStaysPendingUntilItIsWritten)
{
    enum class Retry { synchronize, nextChange, timer, destructor };
    const std::pair<Retry, const char*> cases[] = {{Retry::synchronize, "synchronize"},
        {Retry::nextChange, "next change"}, {Retry::timer, "retry timer"}, {Retry::destructor, "destructor"}};
    // Too large to fit while the disk is full.
    const std::string large(3 * testsupport::FullDisk::fillLimit, 'v');
    for (const auto& [retry, name] : cases) {
        SCOPED_TRACE(name);
        testsupport::FullDisk disk;
        ManualClock clock;
        ScopedClock scopedClock(clock);
        const auto file = disk.path() / "suite.json";
        {
            UserDefaults store("suite", disk.path());
            store.set("small", 1);
            ASSERT_TRUE(store.synchronize());
            const auto before = readFile(file);

            disk.fill();
            store.set("large", large);
            EXPECT_FALSE(store.synchronize());
            EXPECT_FALSE(store.synchronize()) << "still pending";
            EXPECT_EQ(readFile(file), before);

            disk.free();
            switch (retry) {
            case Retry::synchronize:
                EXPECT_TRUE(store.synchronize());
                break;
            case Retry::nextChange:
                store.set("other", 2);
                EXPECT_TRUE(eventually([&] { return readFile(file).find(large) != std::string::npos; }));
                break;
            case Retry::timer:
                clock.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::duration<double>(UserDefaults::lastRetryDelay)));
                EXPECT_TRUE(eventually([&] { return readFile(file).find(large) != std::string::npos; }));
                break;
            case Retry::destructor:
                break;
            }
        }
        UserDefaults reopened("suite", disk.path());
        EXPECT_TRUE(reopened.stringForKey("large") == large);
        EXPECT_EQ(reopened.integerForKey("small"), 1);
    }
}
