#pragma once
// Placeholder asset generator: shared types and the writers of each asset kind.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

struct Entry {
    std::string name;   // file name, exactly as the game names it
    std::string kind;   // picture, particle, sound-voice, ...
    std::string size;   // "WxH", "1.5s", "auto" or "endless", by kind
    std::string look;   // space-separated hints
    std::string notes;
    int line = 0;       // manifest line, for messages
};

struct Size {
    int w = 0, h = 0;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Parsed look column: the first word that is not a colour or flag, a colour, and the flags.
struct Look {
    std::string shape;
    Rgba colour{200, 200, 200, 255};
    bool label = true;
    std::string texture;  // particles: tex=...
};

struct GenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Stable 64-bit hash of a name: the seed for everything random about an asset.
uint64_t nameSeed(const std::string& s);

// Small deterministic generator (splitmix64).
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next();
    double uniform();                      // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

Size parseSize(const Entry& e);           // "WxH" or throws
double parseSeconds(const Entry& e);      // "1.5s"; -1 for "endless"; 0 for "auto"
Look parseLook(const Entry& e);
std::string stem(const std::string& name);

// Straight-alpha RGBA canvas.
struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // w*h*4
    Canvas(int width, int height);
    // Blends a colour over the pixel with coverage 0..1.
    void blend(int x, int y, Rgba c, double coverage);
    void set(int x, int y, Rgba c);
};

// Drawing primitives with anti-aliased edges.
void fillRoundedRect(Canvas& c, double x0, double y0, double x1, double y1, double radius, Rgba col);
void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, Rgba col);
void strokeEllipse(Canvas& c, double cx, double cy, double rx, double ry, double width, Rgba col);
void strokeRoundedRect(Canvas& c, double x0, double y0, double x1, double y1, double radius, double width, Rgba col);
void fillPolygon(Canvas& c, const std::vector<std::pair<double, double>>& pts, Rgba col);
void drawShape(Canvas& c, const Look& look, uint64_t seed);
Rgba shade(Rgba c, double factor);
Rgba contrastInk(Rgba background);

// Font: draws the label centred inside the canvas, wrapping at '_', ' ' and '-' when needed.
void drawLabel(Canvas& c, const std::string& text, Rgba ink);

// Writers. Each throws GenError on failure.
std::vector<uint8_t> encodePng(const Canvas& c);
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::filesystem::path& path, const std::string& text);
void writePicture(const Entry& e, const std::filesystem::path& outDir);
void writeParticle(const Entry& e, const std::filesystem::path& outDir);
void writeSkeleton(const Entry& e, const std::filesystem::path& outDir);
void writeSound(const Entry& e, const std::filesystem::path& outDir);

// Sound lengths picked for "auto" sizes, so the manifest can leave them free.
double soundSeconds(const Entry& e);

}  // namespace assetgen
