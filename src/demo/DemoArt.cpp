// Procedural icons for the demo firmware: a rounded tile with a gradient and a simple
// glyph, drawn with signed distance functions so the edges are smooth at any size.
#include "DemoFirmware.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace glyphsmith::demo {

namespace {

struct Rgb {
    double r, g, b;
};

constexpr std::array<std::pair<Rgb, Rgb>, 8> kTilePalette{{
    {{0.16, 0.50, 0.93}, {0.05, 0.27, 0.62}}, // blue
    {{0.98, 0.62, 0.16}, {0.85, 0.33, 0.05}}, // orange
    {{0.32, 0.78, 0.40}, {0.10, 0.50, 0.22}}, // green
    {{0.90, 0.26, 0.36}, {0.60, 0.08, 0.20}}, // red
    {{0.62, 0.42, 0.90}, {0.36, 0.18, 0.62}}, // violet
    {{0.20, 0.75, 0.80}, {0.04, 0.45, 0.52}}, // teal
    {{0.55, 0.58, 0.62}, {0.28, 0.30, 0.34}}, // graphite
    {{0.98, 0.80, 0.20}, {0.85, 0.55, 0.05}}, // yellow
}};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double RoundedBox(double x, double y, double hw, double hh, double r)
{
    const double qx = std::abs(x) - hw + r;
    const double qy = std::abs(y) - hh + r;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

double Segment(double x, double y, double ax, double ay, double bx, double by)
{
    const double px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
    const double t = Clamp01((px * vx + py * vy) / (vx * vx + vy * vy));
    return std::hypot(px - vx * t, py - vy * t);
}

// Glyph distance in units of the icon's half size (the icon spans -1 .. 1).
double Glyph(int shape, double x, double y)
{
    switch (shape) {
    case 0: return std::hypot(x, y) - 0.42;                                                          // dot
    case 1: return std::abs(std::hypot(x, y) - 0.40) - 0.10;                                         // ring
    case 2: return (std::abs(x) + std::abs(y) - 0.52) * 0.7071;                                      // diamond
    case 3: return std::min(RoundedBox(x, y, 0.46, 0.12, 0.06), RoundedBox(x, y, 0.12, 0.46, 0.06)); // plus
    case 4: {                                                                                        // play triangle
        const double a = std::max(-x - 0.30, std::abs(y) * 0.866 + x * 0.5 - 0.26);
        return a;
    }
    case 5: { // signal bars
        double d = 1e9;
        for (int i = 0; i < 4; ++i) {
            const double cx = -0.42 + 0.28 * i, top = 0.40 - 0.22 * i;
            d = std::min(d, RoundedBox(x - cx, y - (top + 0.45) / 2, 0.09, (0.45 - top) / 2, 0.03));
        }
        return d;
    }
    case 6: { // envelope
        const double box = std::abs(RoundedBox(x, y, 0.50, 0.34, 0.05)) - 0.06;
        const double flap
            = std::min(Segment(x, y, -0.46, -0.30, 0.0, 0.06), Segment(x, y, 0.46, -0.30, 0.0, 0.06)) - 0.06;
        return std::min(box, flap);
    }
    default: { // battery
        const double body = std::abs(RoundedBox(x + 0.04, y, 0.44, 0.26, 0.05)) - 0.06;
        const double cap = RoundedBox(x - 0.52, y, 0.05, 0.10, 0.02);
        const double fill = RoundedBox(x + 0.14, y, 0.24, 0.14, 0.02);
        return std::min({body, cap, fill});
    }
    }
}

std::uint64_t Mix(std::uint64_t v)
{
    v += 0x9E3779B97F4A7C15ULL;
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ULL;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBULL;
    return v ^ (v >> 31);
}

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0)); }

} // namespace

PngPicture DrawDemoPicture(std::uint64_t seed, int width, int height, bool blackWhite)
{
    const std::uint64_t h = Mix(seed);
    const auto& [light, dark] = kTilePalette[h % kTilePalette.size()];
    const int shape = static_cast<int>((h >> 8) % 8);
    const bool tile = ((h >> 16) % 4) != 0; // some icons are a bare glyph
    const double half = std::min(width, height) / 2.0;

    PngPicture picture = PngPicture::Blank(blackWhite ? kColorTypeRgb : kColorTypeRgba, width, height);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            // Pixel centre in icon units; one pixel is 1 / half units.
            const double x = (px + 0.5 - width / 2.0) / half;
            const double y = (py + 0.5 - height / 2.0) / half;
            const double glyph = Clamp01(0.5 - Glyph(shape, x, y) * half);
            if (blackWhite) {
                const bool black = glyph > 0.5 || (tile && std::abs(RoundedBox(x, y, 0.92, 0.92, 0.2)) * half < 0.6);
                picture.SetPixel(px, py, black ? 0x000000 : 0xFFFFFF);
                continue;
            }
            std::uint8_t* out = picture.Row(py) + 4 * px;
            if (tile) {
                const double box = Clamp01(0.5 - RoundedBox(x, y, 0.94, 0.94, 0.28) * half);
                const double t = Clamp01((y + 1) / 2);
                const Rgb base{light.r + (dark.r - light.r) * t, light.g + (dark.g - light.g) * t,
                               light.b + (dark.b - light.b) * t};
                out[0] = Byte(base.r + (1 - base.r) * glyph);
                out[1] = Byte(base.g + (1 - base.g) * glyph);
                out[2] = Byte(base.b + (1 - base.b) * glyph);
                out[3] = Byte(box);
            } else {
                out[0] = Byte(dark.r);
                out[1] = Byte(dark.g);
                out[2] = Byte(dark.b);
                out[3] = Byte(glyph);
            }
        }
    }
    return picture;
}

} // namespace glyphsmith::demo
