// Cost of drawing the largest QR code: a version-40 dot-style code with an embedded symbol and a
// halo of radius 10 at 600 x 600, evaluated, laid out and rastered each iteration (goal: under
// 33 ms). Encoding is measured apart.
// Peers, as a program written by hand would do the same with the libraries underneath: the
// encoding is one call of libqrencode at the level asked for; the drawing paints the same picture
// with cairo directly (the rounded background and border, a dot for each dark module outside the
// finder and alignment patterns, those patterns, the star with a halo of the same width in the
// background colour stroked around it, in the same colours, into a new 600 x 600 image). Each pair
// runs in turns (interleaved repetitions) and the ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench/PeerRatio.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/host/ViewHost.h"
#include "viewengine/graphics/QRCodeModel.h"
#include "viewengine/graphics/QRCodeView.h"

namespace {

using vitrane::ui::QRCodeModel;
using vitrane::ui::QRCorrectionLevel;
using vitrane::ui::QRPatternStyle;

constexpr int side = 600;
constexpr double haloRadius = 10;
constexpr double symbolScale = 0.25;
constexpr double borderWidth = 4;
constexpr double borderCornerRadius = 20;
constexpr double codePadding = 8;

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
        "star", std::nullopt, std::nullopt, haloRadius, symbolScale, borderWidth, borderCornerRadius, codePadding,
        std::nullopt);
}

void BM_QRCodeEncode(benchmark::State& state)
{
    const std::string text = largestText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vitrane::ui::encodeQRCode(text, QRCorrectionLevel::low));
    }
}
BENCHMARK(BM_QRCodeEncode)->Unit(benchmark::kMillisecond);

void BM_QRCodeEncodePlain(benchmark::State& state)
{
    const std::string text = largestText();
    for (auto _ : state) {
        QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
        if (!code || code->version != 40) {
            state.SkipWithError("the text is not a version-40 code");
            QRcode_free(code);
            break;
        }
        benchmark::DoNotOptimize(code->data);
        QRcode_free(code);
    }
}
BENCHMARK(BM_QRCodeEncodePlain)->Unit(benchmark::kMillisecond);

void BM_QRCodeDraw(benchmark::State& state)
{
    const QRCodeModel code = largestCode();
    if (!code.qr || code.qr->version() != 40) {
        state.SkipWithError("the text is not a version-40 code");
        return;
    }
    for (auto _ : state) {
        platform::ui::ViewHost host(platform::ui::makeView<vitrane::ui::QRCodeView>(code), {side, side});
        benchmark::DoNotOptimize(host.render());
    }
}
BENCHMARK(BM_QRCodeDraw)->Unit(benchmark::kMillisecond);

// ---- the same picture with cairo

void setColour(cairo_t* cr, unsigned rgb)
{
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void roundedSquare(cairo_t* cr, double x, double y, double size, double radius)
{
    radius = std::clamp(radius, 0.0, size / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + size - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + size - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The star of the symbol set (a 24-point grid), scaled to `size` and centred on (cx, cy).
void star(cairo_t* cr, double cx, double cy, double size)
{
    static const double points[][2] = {{12, 2.5}, {14.9, 8.6}, {21.5, 9.4}, {16.6, 13.9}, {17.9, 20.5}, {12, 17.2},
        {6.1, 20.5}, {7.4, 13.9}, {2.5, 9.4}, {9.1, 8.6}};
    const double unit = size / 24;
    cairo_new_path(cr);
    for (const auto& point : points)
        cairo_line_to(cr, cx + (point[0] - 12) * unit, cy + (point[1] - 12) * unit);
    cairo_close_path(cr);
}

// The three finder patterns and the one alignment pattern drawn whole (five from the far corner).
bool inPattern(int x, int y, int size)
{
    const auto near = [](int v, int start, int length) { return v >= start && v < start + length; };
    return (near(x, 0, 7) && near(y, 0, 7)) || (near(x, size - 7, 7) && near(y, 0, 7))
        || (near(x, 0, 7) && near(y, size - 7, 7)) || (near(x, size - 9, 5) && near(y, size - 9, 5));
}

cairo_surface_t* drawPlain(const QRcode& code)
{
    constexpr unsigned pattern = 0x999999, border = 0x178BCC, symbol = 0x178BCC, background = 0xFFFFFF;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    setColour(cr, 0xFFFFFF);
    cairo_paint(cr);
    // The background and the border inside the frame, the border's middle half its width in.
    const double frame = borderWidth / 2, frameSide = side - borderWidth;
    roundedSquare(cr, frame, frame, frameSide, borderCornerRadius);
    setColour(cr, background);
    cairo_fill_preserve(cr);
    setColour(cr, border);
    cairo_set_line_width(cr, borderWidth);
    cairo_stroke(cr);

    // The modules within the border and the padding.
    const double origin = frame + borderWidth / 2 + codePadding;
    const double cell = (frameSide - borderWidth - 2 * codePadding) / code.width;
    setColour(cr, pattern);
    for (int y = 0; y < code.width; ++y) {
        for (int x = 0; x < code.width; ++x) {
            if ((code.data[y * code.width + x] & 1) && !inPattern(x, y, code.width)) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, origin + (x + 0.5) * cell, origin + (y + 0.5) * cell, cell / 2, 0, 2 * M_PI);
            }
        }
    }
    cairo_fill(cr);
    // The rings' corners follow the border's rounding.
    const double ringRadius = borderCornerRadius * 14 / code.width, innerRadius = std::max(ringRadius - cell, 0.0);
    cairo_set_line_width(cr, cell);
    for (const auto& [fx, fy] : {std::pair{0, 0}, std::pair{code.width - 7, 0}, std::pair{0, code.width - 7}}) {
        roundedSquare(cr, origin + (fx + 0.5) * cell, origin + (fy + 0.5) * cell, 6 * cell, ringRadius);
        cairo_stroke(cr);
        roundedSquare(cr, origin + (fx + 2) * cell, origin + (fy + 2) * cell, 3 * cell, innerRadius);
        cairo_fill(cr);
    }
    const double alignment = code.width - 9;
    roundedSquare(cr, origin + (alignment + 0.5) * cell, origin + (alignment + 0.5) * cell, 4 * cell, innerRadius);
    cairo_stroke(cr);
    cairo_arc(cr, origin + (alignment + 2.5) * cell, origin + (alignment + 2.5) * cell, cell / 2, 0, 2 * M_PI);
    cairo_fill(cr);

    // The star over the middle, in a halo of the background colour as wide as the halo's reach
    // (its copies are 200 / side apart).
    const double canvas = frameSide;
    const double centre = frame + canvas / 2, size = canvas * symbolScale;
    const double halo = (haloRadius - 1) * 200 / canvas;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    star(cr, centre, centre, size);
    setColour(cr, background);
    cairo_set_line_width(cr, size / 12 + 2 * halo);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    star(cr, centre, centre, size);
    setColour(cr, symbol);
    cairo_set_line_width(cr, size / 12);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

void BM_QRCodeDrawPlain(benchmark::State& state)
{
    const std::string text = largestText();
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code || code->version != 40) {
        state.SkipWithError("the text is not a version-40 code");
        QRcode_free(code);
        return;
    }
    for (auto _ : state) {
        cairo_surface_t* picture = drawPlain(*code);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(picture));
        cairo_surface_destroy(picture);
    }
    QRcode_free(code);
}
BENCHMARK(BM_QRCodeDrawPlain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // To compare the two pictures by eye: VITRANE_QRCODE_BENCH_PICTURES names a folder for them.
    if (const char* folder = std::getenv("VITRANE_QRCODE_BENCH_PICTURES")) {
        const QRCodeModel model = largestCode();
        platform::ui::ViewHost host(platform::ui::makeView<vitrane::ui::QRCodeView>(model), {side, side});
        host.render().writePng(std::string(folder) + "/code.png");
        QRcode* code = QRcode_encodeString(largestText().c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
        cairo_surface_t* picture = drawPlain(*code);
        cairo_surface_write_to_png(picture, (std::string(folder) + "/plain.png").c_str());
        cairo_surface_destroy(picture);
        QRcode_free(code);
    }
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_QRCodeEncode", "BM_QRCodeEncodePlain");
    reporter.compare("BM_QRCodeDraw", "BM_QRCodeDrawPlain");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
