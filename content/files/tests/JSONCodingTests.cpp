#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "content/files/JSONCoding.h"
#include "foundation/coding/RecordCoding.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

struct Stamp {
    std::string zeta;
    std::chrono::system_clock::time_point when;
    int alpha = 0;
    bool operator==(const Stamp&) const = default;

    static const foundation::coding::RecordCoding<Stamp>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<Stamp> table(
            required("zeta", &Stamp::zeta), required("when", &Stamp::when), required("alpha", &Stamp::alpha));
        return table;
    }
};

template <typename F> auto onWorker(F&& work)
{
    std::optional<std::invoke_result_t<F&>> result;
    std::thread worker([&] { result.emplace(work()); });
    worker.join();
    return std::move(*result);
}

// A chain of stacks, each the only child of the one above, with a text at the bottom.
std::shared_ptr<ViewData> nestedTree(int levels)
{
    auto root = std::make_shared<ViewData>(ViewType::vstack);
    auto level = root;
    for (int i = 1; i < levels; ++i) {
        auto child = std::make_shared<ViewData>(i + 1 == levels ? ViewType::text : ViewType::vstack);
        child->setName("level " + std::to_string(i));
        level->setViews({child});
        level = child;
    }
    return root;
}

int depthOf(const ViewData& node)
{
    int depth = 1;
    for (const ViewData* level = &node; !level->views().empty(); level = level->views().front().get())
        ++depth;
    return depth;
}

TEST(JSONCodingTests, TreesCodeTheSameOnTheMainThreadAndOnAWorker)
{
    ASSERT_TRUE(platform::DispatchQueue::isMainThread());
    const auto tree = nestedTree(5);
    const auto here = encodeOnLargeStack(*tree);
    const auto there = onWorker([&] { return encodeOnLargeStack(*tree); });
    ASSERT_TRUE(here.isSuccess());
    ASSERT_TRUE(there.isSuccess());
    EXPECT_EQ(here.value(), there.value());
    EXPECT_EQ(here.value(), encodeOnLargeStack(*tree).value());
    // Pretty and sorted: "identifier" comes before "views" and "viewType", each on a line of its own.
    EXPECT_NE(here.value().find("\n  \"identifier\""), std::string::npos);
    EXPECT_LT(here.value().find("\"identifier\""), here.value().find("\"viewType\""));

    const auto readHere = decodeViewDataOnLargeStack(here.value());
    const auto readThere = onWorker([&] { return decodeViewDataOnLargeStack(here.value()); });
    ASSERT_TRUE(readHere.isSuccess());
    ASSERT_TRUE(readThere.isSuccess());
    EXPECT_EQ(*readHere.value(), *tree);
    EXPECT_EQ(*readThere.value(), *tree);
}

TEST(JSONCodingTests, InvalidJSONGivesTheDecodersErrorOnBothPaths)
{
    for (const std::string text : {"{\"viewType\": ", "[1, 2]", "not json"}) {
        const auto here = decodeViewDataOnLargeStack(text);
        const auto there = onWorker([&] { return decodeViewDataOnLargeStack(text); });
        ASSERT_TRUE(here.isFailure()) << text;
        ASSERT_TRUE(there.isFailure()) << text;
        EXPECT_EQ(here.error(), there.error()) << text;
        EXPECT_EQ(here.error(), foundation::coding::decode<std::shared_ptr<ViewData>>(text).error()) << text;

        const auto record = onWorker([&] { return decodeOnLargeStack<Stamp>(text); });
        ASSERT_TRUE(record.isFailure());
        EXPECT_EQ(record.error(), decodeJSON<Stamp>(text).error());
    }
}

TEST(JSONCodingTests, ATreeAtTheNestingLimitCodesOnAWorker)
{
    const auto tree = nestedTree(ViewData::maximumNestingDepth);
    const auto written = onWorker([&] { return encodeOnLargeStack(*tree); });
    ASSERT_TRUE(written.isSuccess());
    const auto read = onWorker([&] { return decodeViewDataOnLargeStack(written.value()); });
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(depthOf(*read.value()), ViewData::maximumNestingDepth);
    EXPECT_EQ(*read.value(), *tree);
}

TEST(JSONCodingTests, RecordsCodeWithSortedKeysAndISO8601Dates)
{
    const Stamp stamp{"z", std::chrono::system_clock::time_point(std::chrono::seconds(1'714'571'112)), 3};
    const auto pretty = encodeJSON(stamp);
    ASSERT_TRUE(pretty.isSuccess());
    EXPECT_EQ(pretty.value(), "{\n  \"alpha\" : 3,\n  \"when\" : \"2024-05-01T13:45:12Z\",\n  \"zeta\" : \"z\"\n}");
    EXPECT_EQ(encodeJSON(stamp, {}).value(), R"({"zeta":"z","when":"2024-05-01T13:45:12Z","alpha":3})");
    EXPECT_EQ(onWorker([&] { return encodeOnLargeStack(stamp); }).value(), pretty.value());
    EXPECT_EQ(decodeJSON<Stamp>(pretty.value()).value(), stamp);
    EXPECT_EQ(onWorker([&] { return decodeOnLargeStack<Stamp>(pretty.value()); }).value(), stamp);
}

TEST(JSONCodingTests, AsDictionaryTakesObjectsOnly)
{
    const Stamp stamp{"z", std::chrono::system_clock::time_point(std::chrono::seconds(0)), 3};
    const auto object = asDictionary(stamp);
    ASSERT_TRUE(object.isSuccess());
    EXPECT_EQ(object.value().at("when"), "1970-01-01T00:00:00Z");
    EXPECT_EQ(object.value().at("alpha"), 3);
    EXPECT_EQ(object.value().size(), 3u);

    const auto checkRefused = [](const foundation::Result<boost::json::object, foundation::AnyError>& result) {
        ASSERT_TRUE(result.isFailure());
        const auto* error = result.error().as<PlatformError>();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain, "NSURLErrorDomain");
        EXPECT_EQ(error->code, -1017);
        EXPECT_EQ(error->localizedDescription(), "Failed to convert JSON to dictionary");
        EXPECT_EQ(result.error().description(), "Failed to convert JSON to dictionary");
    };
    checkRefused(asDictionary(std::vector<int>{1, 2}));
    checkRefused(asDictionary(42));
    checkRefused(asDictionary(std::string("text")));

    // The encoder's own error passes through.
    const auto notFinite = asDictionary(std::vector<double>{std::numeric_limits<double>::quiet_NaN()});
    ASSERT_TRUE(notFinite.isFailure());
    EXPECT_TRUE(notFinite.error().is<foundation::coding::CodingError>());
}

} // namespace
