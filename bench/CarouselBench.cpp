// A drag across a carousel of 50 items: each pointer move re-evaluates the carousel, lays it out
// and draws it, one frame per move (goal: under 16.7 ms a frame, 60 frames a second), against a
// plain row of the same 50 items offset by the same amounts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "PeerRatio.h"
#include "content/complex/Carousel.h"
#include "content/complex/CarouselData.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::core;
namespace pui = platform::ui;

namespace {

constexpr pui::Size area{1080, 600};
constexpr int itemCount = 50;
constexpr int movesPerDrag = 30;

pui::View item(int index)
{
    return pui::VStack({pui::View(pui::Color(index % 2, 0.3, 1.0 - index % 2)).frame(std::nullopt, 420),
        pui::Text("Item " + std::to_string(index))});
}

CarouselData settings()
{
    CarouselData data;
    data.pagesOnScreen = 2;
    data.peekSize = 0.3;
    for (int i = 0; i < itemCount; ++i)
        data.bindingIdentifiers.push_back({"Item", std::to_string(i)});
    return data;
}

// The carousel's debug lines go nowhere while it is measured.
struct QuietOutput {
    QuietOutput()
        : previous(foundation::logging::SynchronizedTextOutputStream::setStandardOutput(
            std::make_shared<foundation::logging::SynchronizedTextOutputStream>(nullDevice)))
    {
    }
    ~QuietOutput()
    {
        foundation::logging::SynchronizedTextOutputStream::setStandardOutput(previous);
        ::close(nullDevice);
    }
    int nullDevice = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::shared_ptr<foundation::logging::SynchronizedTextOutputStream> previous;
};

void frame(pui::ViewHost& host)
{
    host.update();
    benchmark::DoNotOptimize(host.render(1));
}

void BM_CarouselDragFrames(benchmark::State& state)
{
    QuietOutput quiet;
    const auto provider = PackageContentProvider::make(Package::make());
    Carousel::ItemBuilder build
        = [](const std::shared_ptr<vitrane::ui::ViewData>&, const std::string& identifier) -> std::optional<pui::View> {
        return item(std::stoi(identifier));
    };
    pui::ViewHost host(
        pui::makeView<Carousel>(vitrane::ui::CompositeSettings::make(), 0, false, false, false, nullptr, settings(),
            provider->contentProvider(), std::make_shared<vitrane::ui::ViewData>(),
            std::make_shared<vitrane::ui::ViewData>(), vitrane::ui::DeviceProperties::make(), build, build),
        area);
    frame(host);
    for (auto _ : state) {
        host.pointerDown({900, 300});
        for (int move = 1; move <= movesPerDrag; ++move) {
            host.pointerMove({900.0 - move * 10, 300});
            frame(host);
        }
        host.pointerUp({900.0 - movesPerDrag * 10, 300});
        frame(host);
    }
    // Frames a second; the goal is 60 or more.
    state.counters["frames_per_s"]
        = benchmark::Counter(movesPerDrag + 1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CarouselDragFrames)->Unit(benchmark::kMillisecond);

struct Row : pui::Component {
    std::shared_ptr<double> offset;
    std::shared_ptr<pui::Invalidator> invalidate;
    Row(std::shared_ptr<double> o, std::shared_ptr<pui::Invalidator> i)
        : offset(std::move(o))
        , invalidate(std::move(i))
    {
    }
    pui::View body(pui::BodyContext& context) const override
    {
        *invalidate = context.invalidator();
        std::vector<pui::View> items;
        for (int i = 0; i < itemCount; ++i)
            items.push_back(item(i).frame(400, std::nullopt));
        return pui::HStack(pui::VerticalAlignment::center, 10, std::move(items)).offset(*offset, 0).clipped();
    }
};

// The peer: an HStack of the same items moved by an offset state, one frame per move.
void BM_PlainRowFrames(benchmark::State& state)
{
    auto offset = std::make_shared<double>(0);
    auto invalidate = std::make_shared<pui::Invalidator>();
    pui::ViewHost host(pui::makeView(std::make_shared<const Row>(offset, invalidate)), area);
    frame(host);
    for (auto _ : state) {
        for (int move = 0; move <= movesPerDrag; ++move) {
            *offset = -move * 10.0;
            (*invalidate)();
            frame(host);
        }
    }
    // Frames a second; the goal is 60 or more.
    state.counters["frames_per_s"]
        = benchmark::Counter(movesPerDrag + 1, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_PlainRowFrames)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_CarouselDragFrames", "BM_PlainRowFrames");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
