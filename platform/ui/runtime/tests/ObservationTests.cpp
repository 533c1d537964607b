#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::pumpUntilIdle;

namespace {

struct Product : platform::ObservableObject {
    platform::Published<std::string> name{this, "Phone"};
    platform::Published<int> price{this, 100};
};

std::map<std::string, int> bodies;
// Whether the views depend through a light watch (`dependOn(object)`) or a change hook
// (`dependOn(observing(object))`): both must behave alike.
bool lightWatches = false;

template <typename Source> void depend(BodyContext& context, const Source& source)
{
    if (lightWatches) {
        context.dependOn(source);
    } else {
        context.dependOn(observing(source));
    }
}

struct NameView : Component {
    Product* product;
    explicit NameView(Product* p)
        : product(p)
    {
    }
    View body(BodyContext& context) const override
    {
        ++bodies["name"];
        depend(context, product->name);
        return Text(product->name.get()).id("name");
    }
};

struct PriceView : Component {
    Product* product;
    explicit PriceView(Product* p)
        : product(p)
    {
    }
    View body(BodyContext& context) const override
    {
        ++bodies["price"];
        depend(context, product->price);
        return Text(std::to_string(product->price.get())).id("price");
    }
};

// Reads the whole object: any property change re-evaluates it.
struct SummaryView : Component {
    Product* product;
    explicit SummaryView(Product* p)
        : product(p)
    {
    }
    View body(BodyContext& context) const override
    {
        ++bodies["summary"];
        depend(context, *product);
        return Text(product->name.get() + " " + std::to_string(product->price.get())).id("summary");
    }
};

struct ProductPage : Component {
    Product* product;
    explicit ProductPage(Product* p)
        : product(p)
    {
    }
    View body(BodyContext&) const override
    {
        ++bodies["page"];
        return VStack(HorizontalAlignment::leading, 0,
            {makeView<NameView>(product), makeView<PriceView>(product), makeView<SummaryView>(product)});
    }
};

// Depends on the object while its flag is set.
struct FlaggedView : Component {
    Product* product;
    bool* flag;
    FlaggedView(Product* p, bool* f)
        : product(p)
        , flag(f)
    {
    }
    bool isEqual(const Component&) const override { return false; }
    View body(BodyContext& context) const override
    {
        ++bodies["flagged"];
        if (*flag) {
            depend(context, *product);
        }
        return Text(std::to_string(product->price.get()));
    }
};

class ObservationPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        lightWatches = GetParam();
        bodies.clear();
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Observation, ObservationPaths, ::testing::Bool(),
    [](const auto& info) { return info.param ? "LightWatch" : "ChangeHook"; });

TEST_P(ObservationPaths, APublishedPropertyReEvaluatesOnlyTheViewsThatReadIt)
{
    Product product;
    ViewHost host(makeView<ProductPage>(&product), {400, 300});
    EXPECT_EQ(bodies, (std::map<std::string, int>{{"page", 1}, {"name", 1}, {"price", 1}, {"summary", 1}}));

    product.price = 120;
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(bodies, (std::map<std::string, int>{{"page", 1}, {"name", 1}, {"price", 2}, {"summary", 2}}));
    EXPECT_NE(host.description().find("Text(\"120\")"), std::string::npos);
    EXPECT_NE(host.description().find("Text(\"Phone 120\")"), std::string::npos);

    product.name = "Tablet";
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(bodies, (std::map<std::string, int>{{"page", 1}, {"name", 2}, {"price", 2}, {"summary", 3}}));
    EXPECT_NE(host.description().find("Text(\"Tablet\")"), std::string::npos);
}

TEST_P(ObservationPaths, ADependencyLastsUntilTheNextEvaluationOrTheView)
{
    Product product;
    bool flag = true;
    auto host = std::make_unique<ViewHost>(makeView<FlaggedView>(&product, &flag), Size{400, 300});
    EXPECT_EQ(bodies["flagged"], 1);
    product.price = 1;
    ASSERT_TRUE(pumpUntilIdle(*host));
    EXPECT_EQ(bodies["flagged"], 2);

    // The evaluation that reads no more drops the dependency: the next change passes it by.
    flag = false;
    product.price = 2;
    ASSERT_TRUE(pumpUntilIdle(*host));
    EXPECT_EQ(bodies["flagged"], 3);
    product.price = 3;
    ASSERT_TRUE(pumpUntilIdle(*host));
    EXPECT_EQ(bodies["flagged"], 3);

    // A view that went is not reached, and the object outliving it is harmless.
    flag = true;
    host->setRoot(makeView<FlaggedView>(&product, &flag));
    ASSERT_TRUE(pumpUntilIdle(*host));
    const int before = bodies["flagged"];
    host.reset();
    product.price = 4;
    EXPECT_EQ(bodies["flagged"], before);
}
