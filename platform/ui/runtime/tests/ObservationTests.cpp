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

struct NameView : Component {
    Product* product;
    explicit NameView(Product* p)
        : product(p)
    {
    }
    View body(BodyContext& context) const override
    {
        ++bodies["name"];
        context.dependOn(observing(product->name));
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
        context.dependOn(observing(product->price));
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
        context.dependOn(observing(*product));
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

} // namespace

TEST(Observation, APublishedPropertyReEvaluatesOnlyTheViewsThatReadIt)
{
    bodies.clear();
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
