#include <gtest/gtest.h>

#include "content/builder/PickerListRecords.h"
#include "content/builder/ServerQuelmProject.h"
#include "content/dataservices/ServerProducts.h"
#include "foundation/coding/Coding.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

using ProductType = ServerProducts::ProductType;

TEST(ServerProducts, HierarchyKeysAndNesting)
{
    const auto answer = decode<ServerProducts>(
        R"({"products":[{"title":"class","value":"Phone","code":"P","dictionaries":[)"
        R"({"title":"sub","value":"A","code":"A","dictionaries":[{"title":"x","value":"X","code":"X"}]},)"
        R"({"title":"sub","value":"B","code":"B"}]}]})");
    ASSERT_TRUE(answer.isSuccess()) << answer.error().description();
    EXPECT_FALSE(answer.value().geo);
    const auto& top = answer.value().products.at(0);
    ASSERT_TRUE(top.dictionaries);
    ASSERT_EQ(top.dictionaries->size(), 2u);
    EXPECT_EQ(top.dictionaries->at(0).dictionaries->size(), 1u);
    EXPECT_FALSE(top.dictionaries->at(1).dictionaries);

    EXPECT_TRUE(decode<ServerProducts>(R"({"geo":"US"})").isFailure());
    EXPECT_TRUE(decode<ServerProducts>(R"({"products":[{"title":"t","value":"v","code":5}]})").isFailure());
    EXPECT_EQ(decode<ServerProducts>(R"({"geo":"US","products":[]})").value().geo, "US");
}

TEST(ServerProducts, EmptyChildListDiffersFromNone)
{
    const ProductType none{"t", "v", "c", std::nullopt};
    const ProductType empty{"t", "v", "c", std::vector<ProductType>{}};
    EXPECT_NE(none, empty);
    EXPECT_NE(std::hash<ProductType>{}(none), std::hash<ProductType>{}(empty));
    EXPECT_EQ(encode(none).value(), R"({"title":"t","value":"v","code":"c"})");
    EXPECT_EQ(encode(empty).value(), R"({"title":"t","value":"v","code":"c","dictionaries":[]})");
    const ProductType nested{"t", "v", "c", std::vector<ProductType>{none}};
    const ProductType nestedEmpty{"t", "v", "c", std::vector<ProductType>{empty}};
    EXPECT_NE(nested, nestedEmpty);
    EXPECT_EQ(nested, (ProductType{"t", "v", "c", std::vector<ProductType>{none}}));
    EXPECT_EQ(std::hash<ProductType>{}(nested),
        std::hash<ProductType>{}(ProductType{"t", "v", "c", std::vector<ProductType>{none}}));

    const auto typed = ProductType::fromSelection("Watch", "class");
    EXPECT_EQ(typed.selectionKey(), "");
    EXPECT_EQ(typed.selectionValue(), "Watch");
    EXPECT_EQ(typed.title, "class");
    EXPECT_FALSE(typed.dictionaries);
}

std::string serverProjectText(const std::string& extra, const std::string& group = R"("group":{"id":1,"name":"G"},)")
{
    return R"({"description":"d","localesWithProducts":{"en_US":["B","A"]},"id":42,"name":"N",)" + group + R"("x":1)"
        + extra + "}";
}

TEST(ServerQuelmProject, SourceIsLenientAndReported)
{
    struct Case {
        std::string extra;
        std::optional<ProjectContentSource> source;
    };
    const Case cases[] = {
        {R"(,"source":"KYCMS")", ProjectContentSource::kyCMS},
        {R"(,"source":"OTHER")", std::nullopt},
        {R"(,"source":null)", std::nullopt},
        {R"(,"source":7)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto events = testsupport::SystemEventRecorder::errors();
        const auto project = decode<ServerQuelmProject>(serverProjectText(testCase.extra));
        ASSERT_TRUE(project.isSuccess()) << testCase.extra;
        EXPECT_EQ(project.value().source, testCase.source) << testCase.extra;
        EXPECT_EQ(project.value().localesWithProducts.at("en_US"), (std::vector<std::string>{"B", "A"}));
        const auto expected = testCase.source ? std::vector<std::string>{}
                                              : std::vector<std::string>{"Project source not found for projectId: 42."};
        EXPECT_EQ(events->messages(), expected) << testCase.extra;
    }
    const auto events = testsupport::SystemEventRecorder::errors();
    EXPECT_TRUE(decode<std::vector<ServerQuelmProject>>(
        "[" + serverProjectText(R"(,"source":"QUELM")") + "," + serverProjectText(R"(,"source":"QUELM")", "") + "]")
                    .isFailure());

    const auto noSource = decode<ServerQuelmProject>(serverProjectText("")).value();
    EXPECT_EQ(encode(noSource).value(),
        R"({"description":"d","localesWithProducts":{"en_US":["B","A"]},"id":42,"name":"N","group":{"id":1,"name":"G"}})");
    auto withSource = noSource;
    withSource.source = ProjectContentSource::quelm;
    EXPECT_EQ(decode<ServerQuelmProject>(encode(withSource).value()).value(), withSource);
}

TEST(ServerRecords, ZMMTypesAndHeroProducts)
{
    EXPECT_TRUE(decode<ServerZMMDeviceTypes>("{}").isFailure());
    EXPECT_EQ(decode<ServerZMMDeviceTypes>(R"({"zmmDeviceType":["a","b"]})").value().zmmDeviceType,
        (std::vector<std::string>{"a", "b"}));

    const auto hero = decode<ServerSupportedHeroProduct>(R"({"title":7,"customPPNCode":"A1"})");
    ASSERT_TRUE(hero.isSuccess());
    EXPECT_EQ(hero.value(), (ServerSupportedHeroProduct{"", std::nullopt, std::nullopt, "A1"}));
    EXPECT_EQ(decode<ServerSupportedHeroProduct>(R"({"customClassCode":null,"customSubClassCode":[1]})").value(),
        ServerSupportedHeroProduct{});
    EXPECT_TRUE(decode<ServerSupportedHeroProduct>("[]").isFailure());
    EXPECT_TRUE(decode<std::vector<ServerSupportedHeroProduct>>(R"({"title":"x"})").isFailure());
    EXPECT_TRUE(decode<std::vector<ServerSupportedHeroProduct>>(R"([{"title":"x"},3])").isFailure());

    EXPECT_EQ(encode(ServerSupportedHeroProduct{"Phone", {}, {}, {}}).value(), R"({"title":"Phone"})");
    const ServerSupportedHeroProduct full{"Phone", "C", "S", "P"};
    EXPECT_EQ(encode(full).value(),
        R"({"title":"Phone","customClassCode":"C","customSubClassCode":"S","customPPNCode":"P"})");
    EXPECT_EQ(decode<ServerSupportedHeroProduct>(encode(full).value()).value(), full);
}

} // namespace
