// The folders of platform/ui are stages that build on each other; a stage that
// reached up into a later one (or into another folder's private parts) would
// tie them into a knot that cannot be built, tested or read on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first: each folder may include only itself and the folders before it.
const std::vector<std::string> stages
    = {"graphics", "description", "runtime", "controls", "layout", "render", "input", "host"};

fs::path uiFolder()
{
    return fs::path(VITRANE_SOURCE_DIR) / "platform" / "ui";
}

} // namespace

TEST(StageOrder, EachFolderIncludesOnlyTheStagesBeforeIt)
{
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(uiFolder())) {
        if (entry.is_directory()) {
            folders.push_back(entry.path().filename().string());
        }
    }
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> known = stages;
    std::sort(known.begin(), known.end());
    ASSERT_EQ(folders, known) << "a new folder of platform/ui needs its place in the stage order";

    const std::regex include(R"re(#include\s+"platform/ui/([a-z]+)/([A-Za-z0-9_]+)\.h")re");
    std::vector<std::string> faults;
    for (std::size_t rank = 0; rank < stages.size(); ++rank) {
        for (const auto& entry : fs::directory_iterator(uiFolder() / stages[rank])) {
            if (!entry.is_regular_file()) {
                continue; // tests/ exercise the whole runtime through its façade
            }
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) {
                    continue;
                }
                auto target = std::find(stages.begin(), stages.end(), m[1].str());
                std::size_t targetRank = static_cast<std::size_t>(target - stages.begin());
                bool later = target == stages.end() || targetRank > rank;
                bool privatePart = targetRank != rank && m[2].str().ends_with("Impl");
                if (later || privatePart) {
                    faults.push_back(stages[rank] + "/" + entry.path().filename().string() + ": " + m[0].str());
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const auto& f : faults) {
            all += f + "\n";
        }
        return all;
    }();
}
