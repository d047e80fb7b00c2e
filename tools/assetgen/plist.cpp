// Particle descriptions: XML property lists (pugixml) from a few presets.
#include "Assetgen.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace assetgen {

namespace {

// Writes particle descriptions as XML property lists, built from a table of named presets.
// writeParticle finds the preset named in the look, takes the colour and texture from the look and
// the duration from the size column, and appends key and value pairs through Dict. With tex=embed
// it also draws a small dot and stores it in the text by way of PNG, gzip and base64. The finished
// document is saved to a string and written in one go, so a bad preset or a lacking texture is
// reported before a file is created.
struct Preset {
    // The rows of kPresets fill these fields by position, so a field added, removed or moved here
    // needs the same change in each row and in the column heading above them.
    int maxParticles;
    int emitterType;  // 0 gravity, 1 radius
    // The Var fields are written under the matching variance keys, as a spread around the value
    // before them.
    double angle, angleVar, speed, speedVar, gravityX, gravityY;
    double radialAcc, radialAccVar, tangentialAcc, tangentialAccVar;
    // The two sizes make a particle shrink or grow over its life: burst goes from 26 to 4, smoke
    // from 18 to 56.
    double life, lifeVar, startSize, startSizeVar, finishSize, finishSizeVar;
    double rotStart, rotStartVar, rotEnd, rotEndVar;
    double srcVarX, srcVarY;
    // Used by the radius emitter: only flash sets emitterType to 1, and the other presets leave
    // these six at 0.
    double maxRadius, maxRadiusVar, minRadius, minRadiusVar, rotatePerSecond, rotatePerSecondVar;
    // The alphas run from 0 to 1; a finishAlpha of 0 lets particles fade out. colourVar is written
    // for the start and the finish colour alike.
    double startAlpha, finishAlpha, colourVar;  // colour variance on r, g, b
    bool additive;
};

// Bursts are short and dense; continuous emitters keep a modest count.
const std::map<std::string, Preset> kPresets = {
    //                 max  em angle  aVar  speed sVar  gx    gy    rA   rAV tA  tAV life lifeV sSz sSzV fSz fSzV rS rSV  rE   rEV  srcX srcY  maxR mRV minR mnRV rps rpsV sA   fA   cV   add
    {"burst",       {220, 0, 90,   180,  300,  90,   0,    -260, 0,   0,  0,  0,  0.55, 0.2, 26, 10,  4,  2,   0, 0,   0,   0,   4,   4,    0,   0,  0,   0,   0,  0,   1.0, 0.0, 0.25, true}},
    {"bigburst",    {480, 0, 90,   180,  420,  140,  0,    -320, 0,   0,  0,  0,  1.1,  0.4, 34, 14,  6,  3,   0, 180, 360, 180, 20,  20,   0,   0,  0,   0,   0,  0,   1.0, 0.0, 0.45, true}},
    {"smoke",       {40,  0, 100,  15,   40,   12,   0,    18,   0,   0,  0,  0,  1.6,  0.4, 18, 6,   56, 12,  0, 180, 90,  90,  6,   4,    0,   0,  0,   0,   0,  0,   0.6, 0.0, 0.05, false}},
    {"rain",        {320, 0, 265,  3,    620,  60,   0,    -420, 0,   0,  0,  0,  1.25, 0.2, 7,  2,   6,  2,   0, 0,   0,   0,   520, 12,   0,   0,  0,   0,   0,  0,   0.8, 0.6, 0.05, false}},
    {"spray",       {140, 0, 60,   16,   230,  45,   0,    -520, 0,   0,  0,  0,  0.8,  0.2, 11, 4,   4,  2,   0, 0,   0,   0,   3,   3,    0,   0,  0,   0,   0,  0,   0.9, 0.2, 0.05, false}},
    {"shower",      {160, 0, 270,  22,   150,  40,   0,    -380, 0,   0,  0,  0,  0.7,  0.15,9,  3,   5,  2,   0, 0,   0,   0,   6,   2,    0,   0,  0,   0,   0,  0,   0.9, 0.3, 0.05, false}},
    {"spout",       {120, 0, 90,   10,   270,  40,   0,    -520, 0,   0,  0,  0,  0.9,  0.2, 12, 4,   5,  2,   0, 0,   0,   0,   4,   2,    0,   0,  0,   0,   0,  0,   0.95,0.3, 0.05, false}},
    {"dust",        {70,  0, 90,   80,   90,   40,   0,    -40,  0,   0,  0,  0,  0.9,  0.3, 20, 8,   52, 10,  0, 180, 0,   90,  26,  8,    0,   0,  0,   0,   0,  0,   0.7, 0.0, 0.06, false}},
    {"stones",      {60,  0, 270,  35,   70,   30,   0,    -650, 0,   0,  0,  0,  0.9,  0.2, 11, 4,   9,  3,   0, 180, 360, 180, 40,  6,    0,   0,  0,   0,   0,  0,   1.0, 1.0, 0.08, false}},
    {"leaves",      {45,  0, 200,  30,   120,  40,   -40,  -60,  0,   0,  20, 15, 3.0,  0.8, 18, 6,   16, 4,   0, 180, 360, 180, 500, 40,   0,   0,  0,   0,   0,  0,   1.0, 0.7, 0.2,  false}},
    {"flash",       {40,  1, 90,   180,  0,    0,    0,    0,    0,   0,  0,  0,  0.35, 0.1, 120,40,  220,40,  0, 0,   0,   0,   0,   0,    60,  20, 0,   0,   90, 30,  1.0, 0.0, 0.0,  true}},
};

// Six significant digits without trailing zeros: 1.0 / 3 becomes 0.333333 and 220.0 becomes 220.
// Even with sign and exponent this fits the 32 bytes.
std::string real(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream zs{};
    // 15 asks for the largest window, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw GenError("deflateInit2 failed");
    // deflateBound gives the worst case for this input, so the single Z_FINISH call below has room
    // to complete without a loop.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    // zlib declares the input pointer without const, but deflate only reads through it.
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    int rc = deflate(&zs, Z_FINISH);
    // Trims the buffer to the bytes produced.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    // Checked after deflateEnd so that the stream's memory is released before the throw.
    if (rc != Z_STREAM_END) throw GenError("gzip failed");
    return out;
}

// Each 3 bytes become 4 characters of 6 bits. A short last group is filled up with zero bits and
// marked with =: the single byte 0x4D gives "TQ==", and two bytes give three characters and one =.
// Empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < in.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? table[v & 63] : '=';
    }
    return out;
}

// Writes into a node of someone else's document. The pugixml node is a light handle that owns
// nothing, so the document must outlive this object.
class Dict {
public:
    explicit Dict(pugi::xml_node node) : node_(node) {}
    // Inside the class the name real means this method, so the formatting function has to be
    // called with its namespace.
    void real(const char* key, double v) { add(key, "real", assetgen::real(v)); }
    void integer(const char* key, int v) { add(key, "integer", std::to_string(v)); }
    void string(const char* key, const std::string& v) { add(key, "string", v); }

private:
    // In a property list a value belongs to the key just before it, not to a parent element, so
    // the two must be appended together and in this order.
    void add(const char* key, const char* type, const std::string& value) {
        node_.append_child("key").text().set(key);
        node_.append_child(type).text().set(value.c_str());
    }
    pugi::xml_node node_;
};

}  // namespace

void writeParticle(const Entry& e, const std::filesystem::path& outDir) {
    Look look = parseLook(e);
    auto it = kPresets.find(look.shape);
    if (it == kPresets.end()) throw GenError("unknown particle preset \"" + look.shape + "\"");
    const Preset& p = it->second;
    if (look.texture.empty()) throw GenError("a particle needs tex=FILE.png or tex=embed in its look");
    // Goes into the file as parseSeconds returns it: -1 for "endless", 0 for "auto", otherwise
    // seconds.
    double duration = parseSeconds(e);

    pugi::xml_document doc;
    // pugixml would add a declaration of its own when saving if there were none, but without the
    // encoding.
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    Dict d(plist.append_child("dict"));

    // The look's bytes become 0 to 1, so 128 is written as 0.501961. Its alpha is not used;
    // opacity comes from the preset.
    const double r = look.colour.r / 255.0, g = look.colour.g / 255.0, b = look.colour.b / 255.0;
    d.real("angle", p.angle);
    d.real("angleVariance", p.angleVar);
    // The two blend values belong together: additive presets get 770 with 1, the others 1 with
    // 771. Change both lines or neither.
    d.integer("blendFuncSource", p.additive ? 770 : 1);
    d.integer("blendFuncDestination", p.additive ? 1 : 771);
    d.real("duration", duration);
    d.integer("emitterType", p.emitterType);
    d.real("finishColorAlpha", p.finishAlpha);
    // The finish colour equals the start colour below, so apart from the variances only the alpha
    // changes during a particle's life.
    d.real("finishColorBlue", b);
    d.real("finishColorGreen", g);
    d.real("finishColorRed", r);
    d.real("finishColorVarianceAlpha", 0);
    d.real("finishColorVarianceBlue", p.colourVar);
    d.real("finishColorVarianceGreen", p.colourVar);
    d.real("finishColorVarianceRed", p.colourVar);
    d.real("finishParticleSize", p.finishSize);
    d.real("finishParticleSizeVariance", p.finishSizeVar);
    d.real("gravityx", p.gravityX);
    d.real("gravityy", p.gravityY);
    d.integer("maxParticles", p.maxParticles);
    d.real("maxRadius", p.maxRadius);
    d.real("maxRadiusVariance", p.maxRadiusVar);
    d.real("minRadius", p.minRadius);
    d.real("minRadiusVariance", p.minRadiusVar);
    d.real("particleLifespan", p.life);
    d.real("particleLifespanVariance", p.lifeVar);
    d.real("radialAcceleration", p.radialAcc);
    // The same variance goes out under two spellings of the key, so a reader that knows either one
    // finds it. The tangential pair below does the same; keep each pair equal.
    d.real("radialAccelVariance", p.radialAccVar);
    d.real("radialAccelerationVariance", p.radialAccVar);
    d.real("rotatePerSecond", p.rotatePerSecond);
    d.real("rotatePerSecondVariance", p.rotatePerSecondVar);
    d.real("rotationEnd", p.rotEnd);
    d.real("rotationEndVariance", p.rotEndVar);
    d.real("rotationStart", p.rotStart);
    d.real("rotationStartVariance", p.rotStartVar);
    d.real("sourcePositionVariancex", p.srcVarX);
    d.real("sourcePositionVariancey", p.srcVarY);
    // The emitter sits at the origin; only the variances above spread the starting points.
    d.real("sourcePositionx", 0);
    d.real("sourcePositiony", 0);
    d.real("speed", p.speed);
    d.real("speedVariance", p.speedVar);
    d.real("startColorAlpha", p.startAlpha);
    d.real("startColorBlue", b);
    d.real("startColorGreen", g);
    d.real("startColorRed", r);
    d.real("startColorVarianceAlpha", 0);
    d.real("startColorVarianceBlue", p.colourVar);
    d.real("startColorVarianceGreen", p.colourVar);
    d.real("startColorVarianceRed", p.colourVar);
    d.real("startParticleSize", p.startSize);
    d.real("startParticleSizeVariance", p.startSizeVar);
    d.real("tangentialAcceleration", p.tangentialAcc);
    d.real("tangentialAccelVariance", p.tangentialAccVar);
    d.real("tangentialAccelerationVariance", p.tangentialAccVar);
    if (look.texture == "embed") {
        // The picture travels inside the description: a white soft dot.
        Canvas dot(32, 32);
        Look soft;
        soft.shape = "soft";
        soft.colour = Rgba{255, 255, 255, 255};
        // The seed of 0 has no effect, because the soft shape makes no random choices.
        drawShape(dot, soft, 0);
        // A reader has to undo these steps in reverse: base64, then gzip, then PNG.
        d.string("textureImageData", base64(gzip(encodePng(dot))));
    } else {
        d.string("textureFileName", look.texture);
    }

    // Saving to a string first lets writeFile report a failed write in the same way as for other
    // assets.
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    writeFile(outDir / e.name, out.str());
}

}  // namespace assetgen
