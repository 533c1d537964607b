#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <boost/json/parse.hpp>

#include "foundation/diagnostics/AppDiagnose.h"
#include "foundation/diagnostics/DiagnosticDescription.h"
#include "testsupport/TempFolder.h"

namespace app_diagnose_tests {

using namespace foundation::diagnostics;
using platform::DispatchTime;
namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A registry of its own per case, and folders for the result and the files to include.
class AppDiagnoseTest : public ::testing::Test {
protected:
    AppDiagnoseTest()
    {
        fs::create_directories(output());
        fs::create_directories(temp_.path() / "a");
        fs::create_directories(temp_.path() / "b");
    }
    fs::path output() const { return temp_.path() / "out"; }
    fs::path file(const std::string& relative, const std::string& text) const
    {
        const auto path = temp_.path() / relative;
        std::ofstream(path) << text;
        return path;
    }
    // The request the stream holds (or gets within seconds).
    static std::shared_ptr<AppDiagnoseCollection> request(CollectionRequestStream& stream)
    {
        const auto next = stream.next().wait(DispatchTime::inSeconds(10));
        return next ? *next : nullptr;
    }

    testsupport::TempFolder temp_{"diagnose"};
    AppDiagnose registry_;
};

TEST_F(AppDiagnoseTest, TheLaterValueOfAKeyAndTheIncludedFilesReachTheFolder)
{
    auto first = registry_.collectionRequests();
    auto second = registry_.collectionRequests();
    const auto result = registry_.collect(output());

    const auto one = request(*first);
    const auto two = request(*second);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one, two); // one context per run
    ASSERT_TRUE(one->setValue("first", "key").wait(DispatchTime::inSeconds(10)));
    ASSERT_TRUE(one->setValue(1, "count").wait(DispatchTime::inSeconds(10)));
    ASSERT_TRUE(two->setValue("second", "key").wait(DispatchTime::inSeconds(10)));
    ASSERT_TRUE(two->addFile(file("a/log.txt", "log")).wait(DispatchTime::inSeconds(10)));
    ASSERT_TRUE(one->finish().wait(DispatchTime::inSeconds(10)));
    EXPECT_FALSE(result.isCompleted());
    two->finish();

    const auto outcome = result.wait(DispatchTime::inSeconds(10));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->isSuccess()) << outcome->error().description();
    EXPECT_EQ(
        boost::json::parse(contents(output() / "app data.json")), boost::json::parse(R"({"key":"second","count":1})"));
    EXPECT_EQ(contents(output() / "log.txt"), "log");
}

TEST_F(AppDiagnoseTest, TwoFilesOfOneNameEndTheRunWithTheCopyError)
{
    auto stream = registry_.collectionRequests();
    const auto result = registry_.collect(output());
    const auto context = request(*stream);
    ASSERT_TRUE(context);
    context->addFile(file("a/same.txt", "first"));
    context->addFile(file("b/same.txt", "second"));
    context->addFile(file("b/after.txt", "after"));
    context->finish();

    const auto outcome = result.wait(DispatchTime::inSeconds(10));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->isFailure());
    EXPECT_EQ(outcome->error().step, CollectionError::Step::copy);
    EXPECT_EQ(outcome->error().path, temp_.path() / "b/same.txt");
    EXPECT_EQ(outcome->error().code, std::errc::file_exists);
    EXPECT_EQ(contents(output() / "same.txt"), "first"); // the first copy stays
    EXPECT_FALSE(fs::exists(output() / "after.txt")); // nothing is copied after the failure
    EXPECT_EQ(contents(output() / "app data.json"), "{}");
}

TEST_F(AppDiagnoseTest, ACollectorFinishingTwiceCompletesARunOfTwo)
{
    auto first = registry_.collectionRequests();
    registry_.collectionRequests(); // a collector that never answers
    const auto result = registry_.collect(output());
    const auto context = request(*first);
    ASSERT_TRUE(context);
    context->finish();
    context->finish();
    const auto outcome = result.wait(DispatchTime::inSeconds(10));
    ASSERT_TRUE(outcome && outcome->isSuccess());
    context->finish(); // after the run: no second completion
    ASSERT_TRUE(context->finish().wait(DispatchTime::inSeconds(10)));
}

TEST_F(AppDiagnoseTest, ARunWithoutCollectorsCompletesAtOnceWithAnEmptyResult)
{
    const auto outcome = registry_.collect(output()).wait(DispatchTime::inSeconds(10));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->isSuccess());
    EXPECT_EQ(contents(output() / "app data.json"), "{}");
}

TEST_F(AppDiagnoseTest, WritingFailuresEndTheRun)
{
    // A value JSON cannot hold.
    auto stream = registry_.collectionRequests();
    auto result = registry_.collect(output());
    auto context = request(*stream);
    ASSERT_TRUE(context);
    context->setValue(std::numeric_limits<double>::quiet_NaN(), "broken");
    context->finish();
    auto outcome = result.wait(DispatchTime::inSeconds(10));
    ASSERT_TRUE(outcome && outcome->isFailure());
    EXPECT_EQ(outcome->error().step, CollectionError::Step::serialisation);
    EXPECT_FALSE(fs::exists(output() / "app data.json"));

    // A folder that is not there; an existing "app data.json" is replaced.
    EXPECT_EQ(writeCollectionResult(temp_.path() / "missing", {}, {}).error().step, CollectionError::Step::write);
    ASSERT_TRUE(writeCollectionResult(output(), {{"a", 1}}, {}).isSuccess());
    ASSERT_TRUE(writeCollectionResult(output(), {{"b", 2}}, {}).isSuccess());
    EXPECT_EQ(contents(output() / "app data.json"), R"({"b":2})");
}

TEST_F(AppDiagnoseTest, RequestsWaitInTheStreamUntilTaken)
{
    auto stream = registry_.collectionRequests();
    const auto firstRun = registry_.collect(temp_.path() / "a");
    const auto secondRun = registry_.collect(temp_.path() / "b");
    const auto first = request(*stream);
    const auto second = request(*stream);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    second->finish();
    first->finish();
    EXPECT_TRUE(firstRun.wait(DispatchTime::inSeconds(10))->isSuccess());
    EXPECT_TRUE(secondRun.wait(DispatchTime::inSeconds(10))->isSuccess());
    EXPECT_TRUE(fs::exists(temp_.path() / "a" / "app data.json"));
    EXPECT_TRUE(fs::exists(temp_.path() / "b" / "app data.json"));
    EXPECT_EQ(&AppDiagnose::shared(), &AppDiagnose::shared());
}

TEST(DiagnosticDescription, DefaultsDescribeAPlaceholderAndCollectIt)
{
    const DiagnosticDescription description;
    const boost::json::object expected{{"add your", " diagnostic description here"}};
    EXPECT_EQ(description.diagnosticDescription(), expected);
    EXPECT_EQ(description.collectDiagnosticDescription().peek(), expected);

    struct Described : DiagnosticDescription {
        boost::json::object diagnosticDescription() const override { return {{"mine", true}}; }
    };
    EXPECT_EQ(Described().collectDiagnosticDescription().peek(), (boost::json::object{{"mine", true}}));
}
} // namespace app_diagnose_tests
