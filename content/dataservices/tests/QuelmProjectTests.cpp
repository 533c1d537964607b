#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unordered_set>

#include "content/model/QuelmProject.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;

namespace {

std::string projectText(const std::string& extra)
{
    return R"({"dsGroup":{"id":4,"name":"Retail"},"id":9,"name":"Spring","description":"Launch","products":["a"])"
        + extra + "}";
}

TEST(QuelmProject, SourceIsReadLenientlyAndTheRestStrictly)
{
    struct Case {
        std::string extra;
        std::optional<ProjectContentSource> source;
    };
    const Case cases[] = {
        {R"(,"source":"KYCMS")", ProjectContentSource::kyCMS},
        {R"(,"source":"QUELM")", ProjectContentSource::quelm},
        {R"(,"source":"quelm")", std::nullopt},
        {R"(,"source":3)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto project = foundation::coding::decode<std::shared_ptr<QuelmProject>>(projectText(testCase.extra));
        ASSERT_TRUE(project.isSuccess()) << testCase.extra;
        EXPECT_EQ(project.value()->source(), testCase.source) << testCase.extra;
        EXPECT_EQ(project.value()->isQuelmSourced(), testCase.source != ProjectContentSource::kyCMS);
        EXPECT_EQ(project.value()->products(), std::vector<std::string>{"a"});
    }
    EXPECT_TRUE(foundation::coding::decode<std::shared_ptr<QuelmProject>>(
        R"({"dsGroup":{"id":4,"name":"Retail"},"id":9,"name":"Spring","products":[]})")
                    .isFailure());
    EXPECT_TRUE(foundation::coding::decode<std::shared_ptr<QuelmProject>>(
        R"({"dsGroup":{"id":4},"id":9,"name":"Spring","description":"","products":[]})")
                    .isFailure());
}

TEST(QuelmProject, AbsentSourceIsWrittenAsNullAndReadsBackEqual)
{
    const QuelmProject project(DSGroup{4, "Retail"}, 9, "Spring", "Launch", {"a", "b"}, std::nullopt);
    const auto text = foundation::coding::encode(project).value();
    EXPECT_EQ(text,
        R"({"dsGroup":{"id":4,"name":"Retail"},"id":9,"name":"Spring","description":"Launch","products":["a","b"],"source":null})");
    const auto back = foundation::coding::decode<std::shared_ptr<QuelmProject>>(text).value();
    EXPECT_EQ(*back, project);
    EXPECT_EQ(back->name(), "Spring");
    EXPECT_EQ(back->products(), project.products());
}

TEST(QuelmProject, EqualByIdAndGroupOrderedByNameWithNumbers)
{
    const QuelmProject a(DSGroup{1, "G"}, 7, "Project 10", "x", {"p"}, ProjectContentSource::kyCMS);
    const QuelmProject b(DSGroup{1, "G"}, 7, "Project 9", "y", {}, std::nullopt);
    const QuelmProject c(DSGroup{1, "H"}, 7, "Project 9", "y", {}, std::nullopt);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<QuelmProject>{}(a), std::hash<QuelmProject>{}(b));
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    EXPECT_EQ(*QuelmProject::empty(), QuelmProject(DSGroup{}, 0, "Anything", "", {"p"}, std::nullopt));
}

TEST(QuelmProject, ProductChangesArePublished)
{
    QuelmProject project(DSGroup{1, "G"}, 7, "P", "", {}, std::nullopt);
    std::vector<std::vector<std::string>> seen;
    int announced = 0;
    auto values = project.productsPublisher().sink([&](const auto& products) { seen.push_back(products); });
    auto changes = project.objectWillChange().sink([&](const auto&) { ++announced; });
    project.setProducts({"x"});
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{}, {"x"}}));
    EXPECT_EQ(announced, 1);
}

} // namespace
