// Cost of drawing the largest QR code: a version-40 dot-style code with an embedded symbol and a
// halo of radius 10 at 600 x 600, evaluated, laid out and rastered each iteration (goal: under
// 33 ms). Encoding is measured apart.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/ui/description/Component.h"
#include "platform/ui/host/ViewHost.h"
#include "viewengine/graphics/QRCodeModel.h"
#include "viewengine/graphics/QRCodeView.h"

namespace {

using vitrane::ui::QRCodeModel;
using vitrane::ui::QRCorrectionLevel;
using vitrane::ui::QRPatternStyle;

// 2,900 bytes fill version 40 at the lowest level.
std::string largestText()
{
    std::string text;
    for (int i = 0; text.size() < 2900; ++i) {
        text += "item-" + std::to_string(i) + "/";
    }
    text.resize(2900);
    return text;
}

QRCodeModel largestCode()
{
    return QRCodeModel(largestText(), QRCorrectionLevel::low, QRPatternStyle::dot, std::nullopt, std::nullopt, true,
        "star", std::nullopt, std::nullopt, 10, 0.25, 4, 20, 8, std::nullopt);
}

void BM_QRCodeEncode(benchmark::State& state)
{
    const std::string text = largestText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vitrane::ui::encodeQRCode(text, QRCorrectionLevel::low));
    }
}
BENCHMARK(BM_QRCodeEncode)->Unit(benchmark::kMillisecond);

void BM_QRCodeDraw(benchmark::State& state)
{
    const QRCodeModel code = largestCode();
    if (!code.qr || code.qr->version() != 40) {
        state.SkipWithError("the text is not a version-40 code");
        return;
    }
    for (auto _ : state) {
        platform::ui::ViewHost host(platform::ui::makeView<vitrane::ui::QRCodeView>(code), {600, 600});
        benchmark::DoNotOptimize(host.render());
    }
}
BENCHMARK(BM_QRCodeDraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
