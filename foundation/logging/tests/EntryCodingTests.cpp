#include <gtest/gtest.h>

#include "foundation/coding/Coding.h"
#include "foundation/logging/EntryCoding.h"

using namespace foundation::logging;
using foundation::coding::decode;

namespace {
Context sampleContext()
{
    Context context;
    context.date = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    context.level = Level::warning;
    context.forced = true;
    context.file = "Lifecycle";
    context.function = "start()";
    context.line = 42;
    context.thread = 7;
    return context;
}
} // namespace

TEST(EntryCoding, WritesKeysInOrderAndReadsThemBack)
{
    Entry entry(sampleContext(), "hello");
    auto text = encodeEntry(entry);
    ASSERT_TRUE(text.isSuccess());
    EXPECT_EQ(text.value(),
        R"x({"context":{"date":"2023-11-14T22:13:20Z","level":"warning","forced":true,"file":"Lifecycle",)x"
        R"x("function":"start()","line":42,"thread":7},"message":"hello"})x");
    auto back = decodeEntry(text.value());
    ASSERT_TRUE(back.isSuccess());
    const Context& context = back.value()->context();
    EXPECT_EQ(context.date, sampleContext().date);
    EXPECT_EQ(context.level, Level::warning);
    EXPECT_TRUE(context.forced);
    EXPECT_EQ(context.thread, 7u);
    EXPECT_EQ(back.value()->message(), "hello");
}

TEST(EntryCoding, EveryKeyIsRequiredAndLevelsAreExactLowerCase)
{
    const char* withoutThread = R"({"context":{"date":"2023-11-14T22:13:20Z","level":"info","forced":false,)"
                                R"("file":"f","function":"g","line":1},"message":"m"})";
    auto missing = decodeEntry(withoutThread);
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.error().codingPath, "context.thread");

    EXPECT_TRUE(decode<Level>(R"("info")").isSuccess());
    EXPECT_TRUE(decode<Level>(R"("Info")").isFailure());
    EXPECT_TRUE(decodeEntry(R"({"context":{}})").isFailure());
}
