// Pictures: shapes on an RGBA canvas, written as PNG through libpng.
#include "Assetgen.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

// Draws simple shapes with smooth edges on an RGBA canvas that starts fully transparent, and
// encodes the canvas as PNG. writePicture parses the entry, has drawShape choose the drawing by
// the look's shape word, adds a label if wanted, then encodes and writes the file. The rectangle
// and ellipse functions describe their outline as a signed distance, which cover turns into a
// coverage for blend; polygons count sample points instead. Colours are kept unmultiplied by
// alpha, and y grows downwards. Later drawing lies over earlier drawing, so the order of calls
// matters.
Canvas::Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0) {}

// Replaces the pixel, alpha included, where blend would mix with it. Positions off the canvas are
// ignored, so callers need not clip.
void Canvas::set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
}

// Straight-alpha "over" with the colour's alpha scaled by the coverage.
void Canvas::blend(int x, int y, Rgba c, double coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    double sa = std::min(1.0, coverage) * c.a / 255.0;
    double da = p[3] / 255.0;
    // Opacity of the two layers together. Half-covered opaque red over white gives sa 0.5 and oa
    // 1, so green becomes 255 * 0.5, rounded to 128; over an empty pixel the red stays pure and
    // only the alpha is 128.
    double oa = sa + da * (1 - sa);
    // With both layers transparent there is no colour to work out, and mix would divide by zero.
    if (oa <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) {
        // Dividing by oa takes the alpha back out, since stored colours are not premultiplied.
        return uint8_t(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = uint8_t(std::lround(oa * 255));
}

// Below 1 the factor darkens, at 1 it changes nothing, and above 1 it moves towards white, reached
// at 2: a channel of 100 becomes 60 at 0.6 and 178 at 1.5. Alpha is kept.
Rgba shade(Rgba c, double f) {
    auto ch = [&](uint8_t v) {
        double r = f < 1 ? v * f : v + (255 - v) * (f - 1);
        return uint8_t(std::clamp(std::lround(r), 0L, 255L));
    };
    return Rgba{ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Chooses near-black ink on light backgrounds and white on others: yellow has a brightness of
// about 226 and gets dark ink, pure green just under 150 and gets white. Backgrounds with alpha
// below 140 get white whatever their colour.
Rgba contrastInk(Rgba bg) {
    double lum = 0.299 * bg.r + 0.587 * bg.g + 0.114 * bg.b;
    if (bg.a < 140) return Rgba{255, 255, 255, 255};
    return lum > 150 ? Rgba{20, 20, 20, 255} : Rgba{255, 255, 255, 255};
}

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Signed distance from a pixel centre to a rounded rectangle (negative inside).
double roundedRectDistance(double px, double py, double x0, double y0, double x1, double y1, double r) {
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The rectangle is shrunk by r, the distance to that core is measured, and r is taken off
    // again, which rounds the corners. For a 10x10 box with r = 2 the centre has hx = 3 and q =
    // -3, giving -3 - 2 = -5, the distance to the edge.
    double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
    double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// Approximate signed distance to an ellipse, exact for circles.
double ellipseDistance(double px, double py, double cx, double cy, double rx, double ry) {
    double nx = (px - cx) / rx, ny = (py - cy) / ry;
    double len = std::hypot(nx, ny);
    // On an ellipse with radii 100 and 50, a point 10 pixels beyond the long end has len 1.1 and
    // yields 5, so the smooth edge is wider there.
    return (len - 1) * std::min(rx, ry);
}

// Paints where distance, called with a pixel centre, is negative. A centre on the outline gets
// coverage 0.5, one half a pixel inside gets 1 and one half a pixel outside gets 0. The box is a
// pixel larger than the shape to catch the soft edge, and is clipped to the canvas.
template <class F>
void cover(Canvas& c, double x0, double y0, double x1, double y1, Rgba col, F distance) {
    int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    int ix1 = std::min(c.w - 1, int(std::ceil(x1)) + 1), iy1 = std::min(c.h - 1, int(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) c.blend(x, y, col, clamp01(0.5 - distance(x + 0.5, y + 0.5)));
}

}  // namespace

void fillRoundedRect(Canvas& c, double x0, double y0, double x1, double y1, double r, Rgba col) {
    // A radius above half a side would turn the shrunken core inside out, so it is limited to a
    // pill shape.
    r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
    cover(c, x0, y0, x1, y1, col, [&](double px, double py) { return roundedRectDistance(px, py, x0, y0, x1, y1, r); });
}

void strokeRoundedRect(Canvas& c, double x0, double y0, double x1, double y1, double r, double width, Rgba col) {
    r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
    cover(c, x0, y0, x1, y1, col, [&](double px, double py) {
        double d = roundedRectDistance(px, py, x0, y0, x1, y1, r);
        // Turns the filled shape into a band running from the outline inwards. With width 4, d =
        // -2 gives -2, d = 0 and d = -4 give 0, and d = -6 gives 2, which is outside. The stroke
        // thus stays within the given box.
        return std::abs(d + width / 2) - width / 2;
    });
}

void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, Rgba col) {
    cover(c, cx - rx, cy - ry, cx + rx, cy + ry, col,
          [&](double px, double py) { return ellipseDistance(px, py, cx, cy, rx, ry); });
}

void strokeEllipse(Canvas& c, double cx, double cy, double rx, double ry, double width, Rgba col) {
    cover(c, cx - rx, cy - ry, cx + rx, cy + ry, col, [&](double px, double py) {
        double d = ellipseDistance(px, py, cx, cy, rx, ry);
        // The same inward band as in strokeRoundedRect, so a ring touching the canvas edge is not
        // cut off.
        return std::abs(d + width / 2) - width / 2;
    });
}

// Even-odd fill sampled 4x4 per pixel.
void fillPolygon(Canvas& c, const std::vector<std::pair<double, double>>& pts, Rgba col) {
    // Fewer than three points enclose no area, and an empty list has no pts[0] to read.
    if (pts.size() < 3) return;
    double minx = pts[0].first, maxx = minx, miny = pts[0].second, maxy = miny;
    for (auto& p : pts) {
        minx = std::min(minx, p.first); maxx = std::max(maxx, p.first);
        miny = std::min(miny, p.second); maxy = std::max(maxy, p.second);
    }
    auto inside = [&](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            // Counts the edges crossed to the right of the point. Comparing with > on both ends
            // counts a shared corner once and skips horizontal edges, so yj - yi is not zero in
            // the division.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    int ix0 = std::max(0, int(minx)), iy0 = std::max(0, int(miny));
    int ix1 = std::min(c.w - 1, int(maxx)), iy1 = std::min(c.h - 1, int(maxy));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            // Eight of the sixteen samples inside give a coverage of 0.5.
            c.blend(x, y, col, hits / 16.0);
        }
}

namespace {

void drawScene(Canvas& c, Rgba sky, uint64_t seed) {
    Rng rng(seed);
    const Rgba grounds[] = {{110, 170, 80, 255}, {150, 120, 80, 255}, {120, 150, 90, 255}, {170, 150, 110, 255}};
    Rgba ground = grounds[rng.next() % 4];
    int horizon = int(c.h * rng.range(0.62, 0.72));
    for (int y = 0; y < c.h; ++y) {
        Rgba row;
        // The sky is lightest at the top, with a factor of 1.3, and reaches its plain colour at
        // the horizon; the ground below darkens from 1 towards 0.7.
        if (y < horizon) row = shade(sky, 1.0 + 0.5 * (1.0 - double(y) / horizon) * 0.6);
        else row = shade(ground, 1.0 - 0.3 * double(y - horizon) / std::max(1, c.h - horizon));
        for (int x = 0; x < c.w; ++x) c.set(x, y, row);
    }
    int clouds = 2 + int(rng.next() % 3);
    for (int i = 0; i < clouds; ++i) {
        double cx = rng.range(0.1, 0.9) * c.w, cy = rng.range(0.08, 0.35) * c.h, r = rng.range(0.04, 0.07) * c.w;
        Rgba white{255, 255, 255, 200};
        fillEllipse(c, cx, cy, r * 1.6, r * 0.7, white);
        fillEllipse(c, cx - r * 0.6, cy - r * 0.3, r * 0.8, r * 0.6, white);
    }
    // A grid of faint lines so a scaled background shows how it is stretched.
    Rgba line = shade(ground, 0.8);
    // The low alpha keeps the lines faint. They run vertically, 64 pixels apart, from the horizon
    // to the bottom edge.
    line.a = 90;
    for (int x = 0; x < c.w; x += 64)
        for (int y = horizon; y < c.h; ++y) c.blend(x, y, line, 1);
}

void drawHand(Canvas& c, Rgba col) {
    // A fist with the index finger pointing up; the fingertip is the top edge.
    Rgba edge = shade(col, 0.6);
    double w = c.w, h = c.h;
    // Each part is drawn in the dark colour and then slightly smaller in the main one, which
    // leaves an outline. The finger comes after the fist and the thumb last, so each covers the
    // outline beneath it.
    fillRoundedRect(c, w * 0.12, h * 0.45, w * 0.82, h * 0.97, w * 0.18, edge);
    fillRoundedRect(c, w * 0.15, h * 0.47, w * 0.79, h * 0.95, w * 0.16, col);
    fillRoundedRect(c, w * 0.14, h * 0.02, w * 0.40, h * 0.60, w * 0.12, edge);
    fillRoundedRect(c, w * 0.17, h * 0.04, w * 0.37, h * 0.58, w * 0.09, col);
    for (int k = 1; k < 3; ++k)
        fillRoundedRect(c, w * (0.40 + 0.13 * (k - 1)), h * 0.50, w * (0.42 + 0.13 * (k - 1)), h * 0.66, 1, edge);
    fillEllipse(c, w * 0.84, h * 0.66, w * 0.13, h * 0.10, edge);
    fillEllipse(c, w * 0.84, h * 0.66, w * 0.11, h * 0.08, col);
}

std::vector<std::pair<double, double>> starPoints(double cx, double cy, double ro, double ri) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts at the top, since y grows downwards, and steps 36 degrees, alternating between
        // the outer and inner radius to make five tips.
        double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5, r = (i % 2) ? ri : ro;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

}  // namespace

// Shapes scale with the canvas, and m, the shorter side, sets borders and corner radii. Only
// "scene" and "band" use the seed. An unknown word throws, and as callers write their file
// afterwards, none is left behind.
void drawShape(Canvas& c, const Look& look, uint64_t seed) {
    const double w = c.w, h = c.h, m = std::min(w, h);
    const Rgba col = look.colour;
    const Rgba edge = shade(col, 0.6);
    const std::string& s = look.shape;
    if (s == "rect") {
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) c.set(x, y, col);
    } else if (s == "rrect") {
        double r = m * 0.18;
        if (m >= 16) fillRoundedRect(c, 0, 0, w, h, r, edge);
        // With a short side of 100 the border is 4 wide and the inner radius 18 - 4 = 14, so it
        // keeps its width round the corners. Below 16 pixels there is no border.
        double inset = m >= 16 ? std::max(2.0, m * 0.04) : 0;
        fillRoundedRect(c, inset, inset, w - inset, h - inset, r - inset, col);
    } else if (s == "circle") {
        fillEllipse(c, w / 2, h / 2, w / 2, h / 2, edge);
        double inset = std::max(1.5, m * 0.06);
        fillEllipse(c, w / 2, h / 2, w / 2 - inset, h / 2 - inset, col);
        // A mark near the rim shows when the picture turns.
        if (m >= 24) fillEllipse(c, w / 2, h * 0.2, m * 0.07, m * 0.07, edge);
    } else if (s == "ring") {
        strokeEllipse(c, w / 2, h / 2, w / 2, h / 2, std::max(3.0, m * 0.14), col);
    } else if (s == "soft") {
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                double d = std::hypot((x + 0.5 - w / 2) / (w / 2), (y + 0.5 - h / 2) / (h / 2));
                // The test on d keeps pow away from a negative base. Halfway out, at d = 0.5,
                // alpha is 0.75^1.5, about 65%.
                double a = d >= 1 ? 0 : std::pow(1 - d * d, 1.5);
                c.set(x, y, Rgba{col.r, col.g, col.b, uint8_t(std::lround(a * col.a))});
            }
    } else if (s == "outline") {
        strokeRoundedRect(c, 0, 0, w, h, m * 0.12, std::max(2.0, m / 12), col);
    } else if (s == "hand") {
        drawHand(c, col);
    } else if (s == "arrow") {
        fillPolygon(c, {{w * 0.04, h * 0.32}, {w * 0.55, h * 0.32}, {w * 0.55, h * 0.04}, {w * 0.97, h * 0.5},
                        {w * 0.55, h * 0.96}, {w * 0.55, h * 0.68}, {w * 0.04, h * 0.68}}, edge);
        fillPolygon(c, {{w * 0.08, h * 0.37}, {w * 0.59, h * 0.37}, {w * 0.59, h * 0.15}, {w * 0.91, h * 0.5},
                        {w * 0.59, h * 0.85}, {w * 0.59, h * 0.63}, {w * 0.08, h * 0.63}}, col);
    } else if (s == "scene") {
        drawScene(c, col, seed);
    } else if (s == "band") {
        // Transparent except a wavy foreground strip along the bottom edge.
        Rng rng(seed);
        double phase = rng.range(0, 6.28), top = h * 0.8;
        for (int x = 0; x < c.w; ++x) {
            double edgeY = top + h * 0.03 * std::sin(phase + x * 0.02);
            // The first row is only partly covered: with the edge at 80.3, row 80 gets 0.7 and row
            // 81 gets 1.
            for (int y = int(edgeY); y < c.h; ++y) c.blend(x, y, col, clamp01(y + 1 - edgeY));
        }
    } else if (s == "jib") {
        // A crane seen from the side: the cabin on the left, the jib along the top, open below the jib
        // so that what hangs from it shows.
        fillRoundedRect(c, 0, 0, w * 0.34, h, m * 0.08, col);
        fillRoundedRect(c, 0, 0, w, h * 0.28, m * 0.06, col);
    } else if (s == "star") {
        fillPolygon(c, starPoints(w / 2, h / 2, m / 2, m / 4.5), col);
    } else if (s == "leaf") {
        fillEllipse(c, w / 2, h / 2, w / 2, h / 2.6, col);
    } else {
        throw GenError("unknown shape \"" + s + "\"");
    }
}

std::vector<uint8_t> encodePng(const Canvas& c) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw GenError("png_create_write_struct failed");
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    // libpng reports errors by jumping back to this point, so it must be set before the calls
    // below. Both failures share one cleanup, and the jump becomes an exception.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw GenError("libpng failed to encode");
    }
    // Output goes to the vector passed as the io pointer; pieces arrive in file order and are
    // appended.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    // Eight bits per channel in RGBA order matches the canvas layout, so rows are passed on
    // without conversion.
    png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Big flat pictures compress well even at a fast level; keeps the build quick.
    png_set_compression_level(png, size_t(c.w) * size_t(c.h) > 400000 ? 3 : 6);
    png_write_info(png, info);
    for (int y = 0; y < c.h; ++y) png_write_row(png, const_cast<png_bytep>(&c.px[size_t(y) * size_t(c.w) * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void writePicture(const Entry& e, const std::filesystem::path& outDir) {
    Size size = parseSize(e);
    Look look = parseLook(e);
    Canvas c(size.w, size.h);
    drawShape(c, look, nameSeed(e.name));
    // Particle textures stay unlabelled even when the look does not say "nolabel".
    if (look.label && e.kind == "picture") {
        // These shapes leave much of the canvas transparent, so a label may have nothing behind
        // it; it gets a darker shade of the shape's own colour instead of a contrast to it.
        bool hollow = look.shape == "ring" || look.shape == "outline" || look.shape == "band" || look.shape == "hand" ||
                      look.shape == "jib";
        Rgba ink = hollow ? shade(look.colour, 0.45) : contrastInk(look.colour);
        // shade keeps the colour's alpha, which would make the label of a translucent shape
        // translucent too.
        ink.a = 255;
        if (look.shape == "band" || look.shape == "outline" || look.shape == "jib") {
            // Keep the see-through part clear: the label goes on the foreground strip, or along the
            // top edge of an overlay.
            const bool band = look.shape == "band";
            // A separate canvas confines the label to a sixth of the height for a band, otherwise
            // a quarter. In a picture 600 high the band's edge lies at 498 or above and the strip
            // starts at 500, so the text sits on solid ground.
            Canvas strip(c.w, std::max(1, c.h / (band ? 6 : 4)));
            drawLabel(strip, stem(e.name), band ? contrastInk(look.colour) : ink);
            const int top = band ? c.h - strip.h : 0;
            for (int y = 0; y < strip.h; ++y)
                for (int x = 0; x < strip.w; ++x) {
                    const uint8_t* p = &strip.px[(size_t(y) * size_t(strip.w) + size_t(x)) * 4];
                    // The strip's alpha serves as coverage, so its empty pixels leave the picture
                    // untouched.
                    c.blend(x, top + y, Rgba{p[0], p[1], p[2], 255}, p[3] / 255.0);
                }
        } else {
            drawLabel(c, stem(e.name), ink);
        }
    }
    writeFile(outDir / e.name, encodePng(c));
}

}  // namespace assetgen
