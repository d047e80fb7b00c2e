// The asset manifest against the generated asset folder and against the names used in Classes/.
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <mpg123.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One usable manifest row. The size stays text because its form depends on the kind of asset:
// "1920x1800" for a picture, "auto" or seconds ending in "s" for a sound. The line number is
// 1-based and goes into failure messages.
struct ManifestEntry {
    std::string name, kind, size;
    int line = 0;
};

// Rows come back in file order with duplicates kept. A manifest that can't be opened gives an
// empty list and no error, so a caller that loops over the result must check its size first.
std::vector<ManifestEntry> readManifest() {
    std::ifstream in(fs::path(testing_support::sourceDir()) / "assets" / "manifest.tsv");
    std::vector<ManifestEntry> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the skip below, so comment and blank lines still advance it and reported
        // numbers match the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        // Only tabs split columns, so a name with blanks such as "very good .mp3" stays whole. Two
        // tabs in a row give an empty column and don't merge.
        for (std::string col; std::getline(ss, col, '\t');) f.push_back(col);
        // A row needs three columns to count; further columns are ignored.
        if (f.size() >= 3) out.push_back({f[0], f[1], f[2], number});
    }
    return out;
}

// The set folds repeated names together, which lets a test detect duplicates by comparing its size
// with the number of rows.
std::set<std::string> manifestNames() {
    std::set<std::string> names;
    for (const auto& e : readManifest()) names.insert(e.name);
    return names;
}

// Binary mode keeps the bytes unchanged on every platform. A file that can't be opened yields an
// empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The length test must come first: the sizes are unsigned, so the subtraction would wrap for a
// string shorter than the suffix. The comparison is case-sensitive.
bool hasSuffix(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Cuts at the last dot, so "FirstJCB.json" becomes "FirstJCB". Without a dot, rfind returns npos
// and the whole name comes back.
std::string stemOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

// "568x320" sets 568 and 320 and returns true. "auto" converts nothing and returns false, which
// callers take as "no fixed size". Use w and h only after true.
bool parseWxH(const std::string& s, int& w, int& h) { return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2; }

// Decodes a whole PNG with libpng; returns an empty string on success, else the reason.
std::string checkPng(const fs::path& path, int& w, int& h) {
    // The simplified libpng API expects a zeroed struct with its version filled in before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::string("unreadable: ") + image.message;
    // The format must be set between reading the header and sizing the buffer, because
    // PNG_IMAGE_SIZE uses it: RGBA takes 4 bytes a pixel, so 10x10 needs 400.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
    // Decoding every pixel catches damage in the image data that a header check would miss.
    bool ok = png_image_finish_read(&image, nullptr, px.data(), 0, nullptr) != 0;
    // Written once the header was readable, even if decoding then failed; left untouched when the
    // header itself was bad.
    w = int(image.width);
    h = int(image.height);
    std::string why = ok ? "" : std::string("decode failed: ") + image.message;
    png_image_free(&image);
    return why;
}

// Decoded length in seconds, or a negative value when the file is no MP3.
double mp3Seconds(const fs::path& path) {
    // A function-local static runs the library set-up once, on the first call, ahead of the first
    // handle.
    static const int initialised = mpg123_init();
    (void)initialised;
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return -1;
    // Stays negative through every failed step below, so the caller needs just one test, for a
    // result of zero or less.
    double seconds = -1;
    // The scan walks the whole file, which makes the length below a real count and not an estimate
    // from the first frames.
    if (mpg123_open(mh, path.c_str()) == MPG123_OK && mpg123_scan(mh) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        off_t samples = mpg123_length(mh);
        // The length counts samples per channel, so the channel count plays no part: 88200 samples
        // at 44100 Hz are 2 s, mono or stereo.
        if (mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && rate > 0 && samples > 0)
            seconds = double(samples) / double(rate);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return seconds;
}

// "2.5s" gives 2.5. "auto", empty text and anything not ending in "s" give 0, meaning no fixed
// length. What stands before the "s" must begin with a number, since std::stod throws otherwise.
double secondsOf(const std::string& size) {
    if (size == "auto" || size.empty() || size.back() != 's') return 0;
    return std::stod(size.substr(0, size.size() - 1));
}

// Keyed by the file name without its extension. A skeleton that isn't listed here needs an
// animations section but no particular animation in it.
std::map<std::string, std::vector<std::string>> requiredAnimations() {
    return {{"boy_char_set", {"Ideal", "Ideal_EB"}},
            {"FirstJCB", {"animation"}},
            {"SecondJCB", {"animation"}},
            {"ThirdJCB", {"animation"}}};
}

// Why a generated file is not what its manifest entry promises; empty when it is.
std::string checkEntry(const ManifestEntry& e, const fs::path& dir, const std::set<std::string>& names) {
    const fs::path path = dir / e.name;
    // Checked ahead of the extension branches, so an absent file is reported as missing and not as
    // a decoding error.
    if (!fs::is_regular_file(path)) return "missing";
    if (hasSuffix(e.name, ".png")) {
        int w = 0, h = 0, ew = 0, eh = 0;
        std::string why = checkPng(path, w, h);
        if (!why.empty()) return why;
        // A size that isn't of the form WxH skips the comparison; such a picture only has to
        // decode.
        if (parseWxH(e.size, ew, eh) && (w != ew || h != eh))
            return "is " + std::to_string(w) + "x" + std::to_string(h) + ", manifest says " + e.size;
        return "";
    }
    if (hasSuffix(e.name, ".mp3")) {
        std::string head = slurp(path).substr(0, 4);
        // An MP3 starts with an ID3 tag or a frame header whose first eleven bits are set: 0xFF,
        // then a byte like 0xFB, where 0xFB & 0xE0 is 0xE0. The size test guards the indexing, and
        // the casts matter because a signed char would hold 0xFF as -1.
        bool sync = head.size() == 4 && (head.rfind("ID3", 0) == 0 ||
                                         (uint8_t(head[0]) == 0xFF && (uint8_t(head[1]) & 0xE0) == 0xE0));
        if (!sync) return "no MP3 frame sync at the start";
        double got = mp3Seconds(path);
        if (got <= 0) return "does not decode as MP3";
        double want = secondsOf(e.size);
        // A fixed length is compared within 0.03 s either way: "2s" accepts 1.98 but not 2.04.
        if (want > 0 && std::abs(got - want) > 0.03)
            return "lasts " + std::to_string(got) + " s, manifest says " + e.size;
        // The limits by kind apply just to sounds without a fixed length. Voices of exactly 1.5 or
        // 6 s pass, while an effect of exactly 1 s fails on the next line.
        if (want == 0 && e.kind == "sound-voice" && (got < 1.5 || got > 6)) return "voice outside 1.5..6 s";
        if (want == 0 && e.kind == "sound-effect" && got >= 1) return "auto-length effect of 1 s or more";
        return "";
    }
    if (hasSuffix(e.name, ".plist")) {
        pugi::xml_document doc;
        if (!doc.load_file(path.c_str())) return "not well-formed XML";
        // pugixml returns a null node for a missing child and accepts calls on it, so one check
        // covers both levels.
        pugi::xml_node dict = doc.child("plist").child("dict");
        if (!dict) return "no plist/dict";
        std::map<std::string, std::string> values;
        // A plist dict lists keys and values as alternating siblings, so the element after a key
        // is its value. An element without text, such as <true/>, is stored as an empty string,
        // and a repeated key keeps its last value.
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
            values[k.text().get()] = k.next_sibling().text().get();
        // Presence is enough here; the values aren't range-checked.
        for (const char* key : {"maxParticles", "duration", "particleLifespan", "emitterType", "blendFuncSource"})
            if (!values.count(key)) return std::string("lacks ") + key;
        // Embedded image data takes precedence: when the key is present, the texture file name
        // isn't looked at.
        if (values.count("textureImageData")) return values["textureImageData"].empty() ? "empty textureImageData" : "";
        if (!values.count("textureFileName")) return "names no texture";
        const std::string tex = values["textureFileName"];
        // The texture must be listed in the manifest and also exist on disk; either one alone is
        // not enough.
        if (!names.count(tex) || !fs::is_regular_file(dir / tex)) return "texture \"" + tex + "\" is not generated";
        return "";
    }
    if (hasSuffix(e.name, ".json")) {
        nlohmann::json j;
        // A parse error becomes a reason string, so one broken file doesn't stop the check of the
        // entries after it.
        try {
            j = nlohmann::json::parse(slurp(path));
        } catch (const std::exception& ex) {
            return std::string("JSON does not parse: ") + ex.what();
        }
        // contains() is false for a value that isn't an object, so a file holding just an array is
        // reported as lacking "bones".
        for (const char* key : {"bones", "slots", "skins", "animations"})
            if (!j.contains(key)) return std::string("skeleton lacks \"") + key + "\"";
        auto req = requiredAnimations();
        // The map is a local copy because operator[] inserts an empty list for an unknown stem;
        // the loop then does nothing.
        for (const auto& anim : req[stemOf(e.name)])
            if (!j["animations"].contains(anim)) return "lacks the animation \"" + anim + "\"";
        return "";
    }
    if (hasSuffix(e.name, ".atlas")) {
        std::istringstream in(slurp(path));
        std::string page, sizeLine;
        // Skips blank lines at the top. The page name is the first non-empty line, or empty if the
        // file ends first.
        while (std::getline(in, page) && page.empty()) {}
        std::getline(in, sizeLine);
        // Tested before the page is opened, so an empty name never reaches the PNG check.
        if (page.empty() || !names.count(page)) return "page \"" + page + "\" is not in the manifest";
        int w = 0, h = 0, pw = 0, ph = 0;
        std::string why = checkPng(dir / page, pw, ph);
        if (!why.empty()) return "page " + why;
        // The line straight after the page name must give the decoded size, as in "size:
        // 1024,512". A blank after the comma is accepted, because %d skips leading white space.
        if (std::sscanf(sizeLine.c_str(), "size: %d,%d", &w, &h) != 2 || w != pw || h != ph)
            return "atlas \"" + sizeLine + "\" does not match its page";
        return "";
    }
    // Every supported type returned above, so a new kind of asset needs its own branch before this
    // line.
    return "unknown extension";
}

// String literals in C++ source that name an asset file.
std::vector<std::string> assetLiterals(const std::string& source) {
    // Inside the quotes it takes ordinary characters or a backslash with the character after it,
    // so an escaped quote doesn't end the literal.
    static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    // The ".+" asks for at least one character before the extension, so a bare ".png" used for
    // building names is not an asset.
    static const std::regex asset(R"re(.+\.(png|plist|json|atlas|mp3))re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
        // Group 1 is the text between the quotes, with escapes left as written in the source.
        std::string s = (*it)[1];
        if (std::regex_match(s, asset)) out.push_back(s);
    }
    return out;
}

// Files the game writes or reads outside the asset folder.
const std::set<std::string> kNotAssets = {"Image_Save.png"};

// A printf pattern ("%d", "%02d", "%i", "%u") is known when one of its expansions over 1..20 is.
bool knownName(const std::string& name, const std::set<std::string>& names) {
    if (kNotAssets.count(name) || names.count(name)) return true;
    // The group holds the zero flag and width: "02" for "%02d", nothing for "%d".
    static const std::regex conversion(R"(%(0?\d*)[diu])");
    std::smatch m;
    // A name without a conversion ends here, which also stops the recursion below.
    if (!std::regex_search(name, m, conversion)) return false;
    for (int i = 1; i <= 20; ++i) {
        char buf[16];
        // Rebuilds the conversion with the captured width and always "d": for "%02u" and 7 it
        // formats with "%02d" and gives "07".
        std::snprintf(buf, sizeof buf, ("%" + m[1].str() + "d").c_str(), i);
        std::string expanded = std::string(m.prefix()) + buf + std::string(m.suffix());
        // Each level replaces the leftmost conversion, so a name with two of them is tried with up
        // to 20 x 20 number pairs.
        if (knownName(expanded, names)) return true;
    }
    return false;
}

// Results keep source order, and a name used twice is reported twice.
std::vector<std::string> unknownNamesIn(const std::string& source, const std::set<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& lit : assetLiterals(source))
        if (!knownName(lit, names)) out.push_back(lit);
    return out;
}

TEST(AssetManifest, EveryEntryIsGeneratedAndReadable) {
    const auto entries = readManifest();
    // Stops the test here, because an empty list would let the loop below pass without checking
    // anything.
    ASSERT_GT(entries.size(), 400u) << "manifest missing or truncated";
    const auto names = manifestNames();
    EXPECT_EQ(names.size(), entries.size()) << "a name is listed twice";
    const fs::path dir = testing_support::assetDir();
    // Failures are gathered into one message, so a single run shows every bad asset with its
    // manifest line.
    std::string failures;
    for (const auto& e : entries) {
        std::string why = checkEntry(e, dir, names);
        if (!why.empty()) failures += "  line " + std::to_string(e.line) + " \"" + e.name + "\": " + why + "\n";
    }
    EXPECT_TRUE(failures.empty()) << "generated assets that fail:\n" << failures;
}

// Names that several notes require to share one size (frames of one sprite, swapped pictures).
TEST(AssetManifest, SwappedPicturesShareOneSize) {
    std::map<std::string, std::string> size;
    for (const auto& e : readManifest()) size[e.name] = e.size;
    // Sizes are compared as manifest text against the first name of each group. That the files
    // really have those sizes is checked in EveryEntryIsGeneratedAndReadable.
    const std::vector<std::vector<std::string>> groups = {
        {"Mainscreen_sound-on.png", "Mainscreen_sound-off.png"},
        {"Setting_sound.png", "Setting_sound-off.png", "Setting_menu.png", "Setting_setting.png", "Setting_share.png"},
        {"pipe1.png", "pipe2.png", "pipe3.png", "BrokenWhitePipe.png"},
        {"Phase5_ON.png", "Phase5_OFF.png"},
        {"Phase5_cement_mixer_up1.png", "Phase5_cement_mixer_dwon.png"},
        {"block1.png", "block1_transparent.png"},
        {"Phase5_block1.png", "Phase5_block1_transparent.png"},
        {"RCC_View_truck1.png", "RCC_View_truck2.png", "RCC_View_truck3.png"},
        {"Truck1_JCBtruck1.png", "Truck1_JCBtruck2.png", "Truck1_JCBtruck3.png"},
        {"MAP_light1.png", "MAP_light1_ON.png"},
        {"MAP_TLight_1.png", "MAP_TLight_2.png", "MAP_TLight_3.png"},
        {"MAP_Flag_1.png", "MAP_Flag_2.png", "MAP_Flag_3.png"},
        {"MAP_Roller_1.png", "MAP_Roller_4.png", "MAP_Roller_7.png"},
        {"MAP_C_cren1.png", "MAP_C_cren2.png", "MAP_C_cren3.png"},
        {"Ph2_cren1.png", "Ph2_cren2.png", "Ph2_cren3.png", "Ph2_cren4.png", "Ph2_cren5.png", "Ph2_cren6.png"},
        {"Phase2_up1.png", "Phase2_up2.png", "Phase2_up3.png", "Phase2_up4.png", "Phase2_up5.png", "Phase2_up6.png"},
        {"EnglishT1.png", "ArabicT1.png", "ChineseT1.png", "DutchT1.png", "FrenchT1.png", "GermanT1.png",
         "HindiT1.png", "JapaneseT1.png", "KoreanT1.png", "RussianT1.png", "SpanishT1.png"},
        {"EnglishT2.png", "ArabicT2.png", "ChineseT2.png", "DutchT2.png", "FrenchT2.png", "GermanT2.png",
         "HindiT2.png", "JapaneseT2.png", "KoreanT2.png", "RussianT2.png", "SpanishT2.png"},
    };
    for (const auto& g : groups)
        for (const auto& n : g) {
            // Must precede the lookup below, since operator[] would add a missing name with an
            // empty size.
            ASSERT_TRUE(size.count(n)) << n << " is not in the manifest";
            EXPECT_EQ(size[n], size[g[0]]) << n << " differs from " << g[0];
        }
    // Both ends are included: {"Language_%d.png", 0, 10} covers eleven pictures.
    struct Range { const char* format; int from, to; };
    for (Range r : {Range{"MainScreen_Bird1_%d.png", 1, 10}, Range{"MAP_Glass_%d.png", 1, 6},
                    Range{"Language_%d.png", 0, 10}, Range{"Phase1colors_bucket%d.png", 1, 10},
                    Range{"RCC_View_pipe-cement-%d.png", 1, 5}, Range{"TruckJcbTyreAnim_back%d.png", 1, 4},
                    Range{"TruckJcbTyreAnim_Front%d.png", 1, 4}, Range{"Phase5_Flagani%d.png", 1, 3}}) {
        std::string first;
        for (int i = r.from; i <= r.to; ++i) {
            char buf[64];
            std::snprintf(buf, sizeof buf, r.format, i);
            ASSERT_TRUE(size.count(buf)) << buf << " is not in the manifest";
            // The first frame sets the reference for the rest of its range.
            if (first.empty()) first = size[buf];
            EXPECT_EQ(size[buf], first) << buf;
        }
    }
    EXPECT_EQ(size["MAP_background.png"], "1920x1800");
    EXPECT_EQ(size["Complete_PopupBg.png"], "1024x768");
    EXPECT_EQ(size["MainScreen_BG_Iphone.png"], "568x320");
}

// Pictures whose alpha the game relies on: masks, brushes, backdrops and overlays.
TEST(AssetManifest, AlphaWhereTheGameReliesOnIt) {
    // The alpha limits are inclusive: 255,255 asks for fully opaque, 0,0 for fully clear, and a
    // range such as 60,200 for partly see-through. One picture may have several probes.
    struct Probe {
        const char* name;
        double fx, fy;  // where, as a fraction of the size (y from the top)
        int minAlpha, maxAlpha;
        bool white;     // tinted in code, so it must stay white
    };
    const Probe probes[] = {
        {"fullBlocker_new.png", 0.05, 0.05, 255, 255, false},  // its alpha is the eraser footprint
        {"fullBlocker_new.png", 0.5, 0.5, 255, 255, false},
        {"fire.png", 0.5, 0.5, 230, 255, true},                 // soft round dab
        {"fire.png", 0.75, 0.5, 20, 200, true},
        {"fire.png", 0.02, 0.02, 0, 0, false},
        {"particle_dot.png", 0.5, 0.5, 230, 255, true},
        {"Complete_PopupBg.png", 0.5, 0.5, 60, 200, false},    // lets the wash show through
        {"Indication.png", 0.5, 0.3, 0, 0, false},             // ring with a clear centre
        {"RoundIndication.png", 0.5, 0.3, 0, 0, false},
        {"House_wall2.png", 0.5, 0.5, 255, 255, false},       // opaque wall shape
        {"House_wall2.png", 0.02, 0.98, 255, 255, false},
        {"Phase3_backgroundup.png", 0.5, 0.3, 0, 0, false},    // see-through above the foreground edge
        {"Phase3_backgroundup.png", 0.5, 0.97, 255, 255, false},
        {"Phase3_sand.png", 0.02, 0.02, 0, 0, false},          // clear outside the pit
        {"Truck1_JCBtruck2.png", 0.5, 0.5, 0, 0, false},       // overlay over the stones
        {"MAP_background.png", 0.5, 0.5, 255, 255, false},
    };
    const fs::path dir = testing_support::assetDir();
    for (const auto& p : probes) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / p.name).c_str())) << p.name;
        image.format = PNG_FORMAT_RGBA;
        std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) << p.name;
        // Turns the fraction into a pixel: 0.75 of a 64-pixel width is column 48. The clamp keeps
        // a fraction of 1.0 on the last column.
        int x = std::min(int(image.width) - 1, int(p.fx * image.width));
        int y = std::min(int(image.height) - 1, int(p.fy * image.height));
        // Rows are stored top first with 4 bytes a pixel, so q[0] to q[2] are the colour and q[3]
        // is alpha.
        const png_byte* q = &px[(size_t(y) * image.width + size_t(x)) * 4];
        // The pixel pointer refers to px and not to the image struct, so it stays valid after this
        // call.
        png_image_free(&image);
        EXPECT_GE(q[3], p.minAlpha) << p.name << " at " << p.fx << "," << p.fy;
        EXPECT_LE(q[3], p.maxAlpha) << p.name << " at " << p.fx << "," << p.fy;
        // PNG_FORMAT_RGBA is not premultiplied, so a half-transparent white pixel still reads 255
        // in each colour channel.
        if (p.white) {
            EXPECT_TRUE(q[0] == 255 && q[1] == 255 && q[2] == 255) << p.name << " is not white";
        }
    }
}

TEST(AssetManifest, ScannerFindsAssetLiteralsAndPatterns) {
    // A small fixed set, so these cases don't change when the real manifest does.
    const std::set<std::string> names = {"a b.png", "Bird_3.png", "pot_07.png", "x.plist", "very good .mp3"};
    struct Case {
        const char* source;
        std::vector<std::string> unknown;
    };
    // "Bird_%d.png" is known through its third expansion and "pot_%02d.png" through its seventh,
    // "pot_07.png". The "say" case expects the backslashes back, because the scanner doesn't
    // unescape.
    const Case cases[] = {
        {R"(f("a b.png"); g("x.plist");)", {}},
        {R"(f("a B.png");)", {"a B.png"}},                          // case matters
        {R"(f("very good.mp3"); f("very good .mp3");)", {"very good.mp3"}},  // a blank before the extension matters
        {R"(sprintf(buf, "Bird_%d.png", i);)", {}},                 // one expansion is known
        {R"(sprintf(buf, "pot_%02d.png", i);)", {}},
        {R"(sprintf(buf, "Fish_%d.png", i);)", {"Fish_%d.png"}},
        {R"(save("Image_Save.png"); log("done %d");)", {}},         // written by the game, not an asset
        {R"(f("say \"hi\".mp3"); f(".png");)", {"say \\\"hi\\\".mp3"}},
        {R"(std::string s = "not an asset.txt";)", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(unknownNamesIn(c.source, names), c.unknown) << c.source;
}

TEST(AssetManifest, EveryAssetNamedInClassesIsListed) {
    const auto names = manifestNames();
    const fs::path classes = fs::path(testing_support::sourceDir()) / "Classes";
    std::string missing;
    // Without a Classes folder the list stays empty and the test passes.
    if (fs::is_directory(classes)) {
        // Visits direct children and doesn't descend into subfolders.
        for (const auto& file : fs::directory_iterator(classes)) {
            const std::string ext = file.path().extension().string();
            if (!file.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            for (const auto& name : unknownNamesIn(slurp(file.path()), names))
                missing += "  " + file.path().filename().string() + ": \"" + name + "\"\n";
        }
    }
    EXPECT_TRUE(missing.empty()) << "asset names used in Classes/ but absent from assets/manifest.tsv:\n" << missing;
}

}  // namespace
