#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/logging/Identifiers.h"
#include "foundation/logging/PrivateFolder.h"
#include "foundation/logging/tests/LoggingTestSupport.h"

using namespace foundation::logging;
using namespace logtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Reports without end (a decoder fed bad files) leave only the newest ones,
// within a count and a size; the folder's other contents stay.
TEST(ErrorLogFolder, KeepsTheNewestReportsWithinItsBounds)
{
    struct Case {
        std::size_t messageBytes;
        std::size_t reports;
        std::size_t kept;
    };
    const std::size_t large = Log::maxErrorLogBytes * 3 / 10;
    const Case cases[] = {{10, Log::maxErrorLogFiles + 12, Log::maxErrorLogFiles}, {large, 6, 3}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.messageBytes);
        IsolatedLogging logging;
        const auto folder = errorLogFolderPath();
        ASSERT_TRUE(PrivateFolder::open(folder).isSuccess());
        fs::create_directories(folder / "Backups" / "Console");
        std::ofstream(folder / "notes.txt") << "kept";
        for (std::size_t i = 0; i < testCase.reports; ++i) {
            Log::reportError(
                std::nullopt, "report " + std::to_string(i) + " " + std::string(testCase.messageBytes, 'x'));
            // Apart by more than the file system's clock step, so the order by age is plain.
            std::this_thread::sleep_for(12ms);
        }

        std::set<std::size_t> kept;
        std::uintmax_t bytes = 0;
        for (const auto& item : fs::directory_iterator(folder)) {
            if (!item.path().filename().string().starts_with(std::string(subsystemIdentifier) + ".Error~")) {
                continue;
            }
            std::ifstream file(item.path());
            std::stringstream text;
            text << file.rdbuf();
            const auto at = text.str().find("report ");
            ASSERT_NE(at, std::string::npos);
            kept.insert(std::stoul(text.str().substr(at + 7)));
            bytes += item.file_size();
        }
        std::set<std::size_t> newest;
        for (std::size_t i = testCase.reports - testCase.kept; i < testCase.reports; ++i) {
            newest.insert(i);
        }
        EXPECT_EQ(kept, newest);
        EXPECT_LE(bytes, Log::maxErrorLogBytes);
        EXPECT_TRUE(fs::is_directory(folder / "Backups" / "Console"));
        EXPECT_TRUE(fs::exists(folder / "notes.txt"));
        EXPECT_EQ(logging.reports->count(), testCase.reports) << "every report still reaches the handlers";
    }
}
