// Skeletons: JSON skeleton, text atlas and atlas page for the boy and the excavators.
#include "Assetgen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;

// One picture on the atlas page. The name is the link between the outputs: the skin and slots in
// the JSON, the entry in the atlas text and the label drawn on the picture all use it, so a rename
// has to be made in each.
struct Region {
    std::string name;
    int w, h;
    std::string shape;  // rrect or circle
    Rgba colour;
    // Both stay 0 when only the JSON is written, since that path never packs.
    int x = 0, y = 0;   // place on the page, filled by the packer
};

struct Model {
    Json skeleton;
    std::vector<Region> regions;
};

// Zero values are left out, so a missing key means 0. A null parent marks the root bone.
Json bone(const char* name, const char* parent, double x, double y, double rotation, double length) {
    Json b;
    b["name"] = name;
    if (parent) b["parent"] = parent;
    if (x != 0) b["x"] = x;
    if (y != 0) b["y"] = y;
    if (rotation != 0) b["rotation"] = rotation;
    if (length != 0) b["length"] = length;
    return b;
}

// A null attachment leaves the slot empty until an animation fills it, as with the excavator's
// soil.
Json slot(const char* name, const char* boneName, const char* attachment) {
    Json s;
    s["name"] = name;
    s["bone"] = boneName;
    if (attachment) s["attachment"] = attachment;
    return s;
}

// Width and height come from the region itself, so the JSON and the atlas agree on size. The
// position and rotation are relative to the slot's bone.
Json region(const Region& r, double x, double y, double rotation) {
    Json a;
    a["x"] = x;
    a["y"] = y;
    a["rotation"] = rotation;
    a["width"] = r.w;
    a["height"] = r.h;
    a["scaleX"] = 1;
    a["scaleY"] = 1;
    return a;
}

// Times are in seconds and are written in the order given, with no sorting, so list them
// ascending. An angle of 0 is the bone's resting pose, not a world angle.
Json rotateKeys(std::initializer_list<std::pair<double, double>> keys) {
    Json out = Json::array();
    for (auto [t, a] : keys) out.push_back({{"time", t}, {"angle", a}});
    return out;
}

Json translateKeys(std::initializer_list<std::tuple<double, double, double>> keys) {
    Json out = Json::array();
    for (auto [t, x, y] : keys) out.push_back({{"time", t}, {"x", x}, {"y", y}});
    return out;
}

Json attachmentKeys(std::initializer_list<std::pair<double, const char*>> keys) {
    Json out = Json::array();
    // A null name becomes a JSON null, which empties the slot from that time on.
    for (auto [t, n] : keys) out.push_back({{"time", t}, {"name", n ? Json(n) : Json(nullptr)}});
    return out;
}

Model boy(Rgba shirt) {
    Model m;
    const Rgba skin{245, 200, 160, 255}, trousers{40, 60, 130, 255}, eyes{30, 30, 30, 255};
    // The skin below picks regions by index (R[0] is the body, R[5] the leg), so reordering this
    // list means changing those indices too. Both arms share one picture, as do both legs.
    m.regions = {{"body", 100, 130, "rrect", shirt},        {"head", 90, 90, "circle", skin},
                 {"eyes_open", 54, 18, "rrect", eyes},      {"eyes_closed", 54, 6, "rrect", eyes},
                 {"arm", 80, 24, "rrect", skin},            {"leg", 100, 30, "rrect", trousers}};
    auto& R = m.regions;
    Json& s = m.skeleton;
    s["skeleton"] = {{"width", 220}, {"height", 320}};
    // Parents come before their children. Rotations add up along the chain: arm_l is 90 + 170 =
    // 260 degrees, almost straight down, and the head's -90 cancels the torso's 90. The hip sits
    // at y 100 and the legs are 100 long, so the feet land at y 0.
    s["bones"] = Json::array({bone("root", nullptr, 0, 0, 0, 0), bone("hip", "root", 0, 100, 0, 0),
                              bone("torso", "hip", 0, 0, 90, 130), bone("head", "torso", 130, 0, -90, 90),
                              bone("arm_l", "torso", 115, 55, 170, 80), bone("arm_r", "torso", 115, -55, -170, 80),
                              bone("leg_l", "hip", -25, 0, -90, 100), bone("leg_r", "hip", 25, 0, -90, 100)});
    // Slot order is draw order, back to front: the eyes must follow the head, and arm_r ends up in
    // front of the body.
    s["slots"] = Json::array({slot("leg_l", "leg_l", "leg"), slot("leg_r", "leg_r", "leg"),
                              slot("arm_l", "arm_l", "arm"), slot("body", "torso", "body"),
                              slot("head", "head", "head"), slot("eyes", "head", "eyes_open"),
                              slot("arm_r", "arm_r", "arm")});
    // The torso bone points up (rotation 90): its attachment is turned back upright.
    s["skins"]["default"] = {
        {"leg_l", {{"leg", region(R[5], 48, 0, 0)}}},
        {"leg_r", {{"leg", region(R[5], 48, 0, 0)}}},
        {"arm_l", {{"arm", region(R[4], 38, 0, 0)}}},
        {"arm_r", {{"arm", region(R[4], 38, 0, 0)}}},
        {"body", {{"body", region(R[0], 62, 0, -90)}}},
        {"head", {{"head", region(R[1], 0, 45, 0)}}},
        {"eyes", {{"eyes_open", region(R[2], 0, 50, 0)}, {"eyes_closed", region(R[3], 0, 50, 0)}}}};
    // Each track ends on the values it starts with, so the 2 s animation loops without a jump.
    Json& idle = s["animations"]["Ideal"];
    idle["bones"]["hip"]["translate"] = translateKeys({{0, 0, 0}, {1, 0, 4}, {2, 0, 0}});
    idle["bones"]["head"]["rotate"] = rotateKeys({{0, 0}, {0.5, 4}, {1.5, -4}, {2, 0}});
    idle["bones"]["arm_l"]["rotate"] = rotateKeys({{0, 0}, {1, -8}, {2, 0}});
    idle["bones"]["arm_r"]["rotate"] = rotateKeys({{0, 0}, {1, 8}, {2, 0}});
    // The torso bone points up, so its x scale is height: at 1 s the body is 2% taller and 2%
    // narrower.
    idle["bones"]["torso"]["scale"] = Json::array({{{"time", 0}, {"x", 1}, {"y", 1}},
                                                   {{"time", 1}, {"x", 1.02}, {"y", 0.98}},
                                                   {{"time", 2}, {"x", 1}, {"y", 1}}});
    Json& blink = s["animations"]["Ideal_EB"];
    // The eyes are shut from 0.08 to 0.22 s. The last key changes nothing visible but carries the
    // track on to 0.3 s.
    blink["slots"]["eyes"]["attachment"] =
        attachmentKeys({{0, "eyes_open"}, {0.08, "eyes_closed"}, {0.22, "eyes_open"}, {0.3, "eyes_open"}});
    blink["bones"]["head"]["rotate"] = rotateKeys({{0, 0}, {0.3, 0}});
    return m;
}

Model excavator(Rgba paint) {
    Model m;
    const Rgba dark{50, 50, 50, 255}, steel{150, 150, 160, 255}, soil{120, 85, 50, 255};
    m.regions = {{"tracks", 220, 50, "rrect", dark},          {"cab", 150, 90, "rrect", paint},
                 {"boom", 160, 30, "rrect", shade(paint, 0.85)}, {"stick", 120, 24, "rrect", shade(paint, 0.75)},
                 {"bucket", 56, 48, "rrect", steel},          {"soil", 40, 26, "circle", soil}};
    auto& R = m.regions;
    Json& s = m.skeleton;
    s["skeleton"] = {{"width", 360}, {"height", 320}};
    // Each arm joint sits at the tip of its parent: the stick's x of 150 is the boom's length and
    // the bucket's x of 110 is the stick's. Change such a pair together. At rest the boom is at 55
    // degrees, the stick at 55 - 95 = -40 and the bucket at -80.
    s["bones"] = Json::array({bone("root", nullptr, 0, 0, 0, 0), bone("tracks", "root", 0, 25, 0, 0),
                              bone("cab", "root", 0, 50, 0, 0), bone("boom", "cab", 50, 70, 55, 150),
                              bone("stick", "boom", 150, 0, -95, 110), bone("bucket", "stick", 110, 0, -40, 40)});
    // Soil hangs on the bucket bone, so it travels with it, and is drawn before the bucket, which
    // covers part of it.
    s["slots"] = Json::array({slot("tracks", "tracks", "tracks"), slot("cab", "cab", "cab"),
                              slot("boom", "boom", "boom"), slot("stick", "stick", "stick"),
                              slot("soil", "bucket", nullptr), slot("bucket", "bucket", "bucket")});
    s["skins"]["default"] = {{"tracks", {{"tracks", region(R[0], 0, 0, 0)}}},
                             {"cab", {{"cab", region(R[1], -10, 45, 0)}}},
                             {"boom", {{"boom", region(R[2], 75, 0, 0)}}},
                             {"stick", {{"stick", region(R[3], 55, 0, 0)}}},
                             {"soil", {{"soil", region(R[5], 22, 14, 0)}}},
                             {"bucket", {{"bucket", region(R[4], 20, 0, 0)}}}};
    // One dig in 1.5 s: dip, take soil at 0.2, lift and swing over the truck, drop at 1.3, settle.
    Json& dig = s["animations"]["animation"];
    dig["bones"]["boom"]["rotate"] =
        rotateKeys({{0, 0}, {0.15, -20}, {0.25, -20}, {0.6, 15}, {1.0, 25}, {1.3, 25}, {1.5, 0}});
    dig["bones"]["stick"]["rotate"] =
        rotateKeys({{0, 0}, {0.15, -15}, {0.25, 10}, {1.1, 20}, {1.3, 30}, {1.5, 0}});
    Json bucketKeys = rotateKeys({{0, 0}, {0.15, -30}, {0.2, 40}, {1.25, 40}, {1.3, -50}, {1.5, 0}});
    // Index 3 is the key at 1.25 s, so a key inserted before it shifts the index. Stepped holds 40
    // degrees until 1.3 s instead of easing towards -50.
    bucketKeys[3]["curve"] = "stepped";  // tips over at once at the drop
    dig["bones"]["bucket"]["rotate"] = bucketKeys;
    dig["bones"]["cab"]["translate"] = translateKeys({{0, 0, 0}, {0.2, 0, -2}, {0.4, 0, 0}, {1.5, 0, 0}});
    // The drop at 1.3 s matches the bucket's tipping key; move both together.
    dig["slots"]["soil"]["attachment"] = attachmentKeys({{0, nullptr}, {0.2, "soil"}, {1.3, nullptr}});
    return m;
}

Model buildModel(const Entry& e) {
    Look look = parseLook(e);
    if (look.shape == "boy") return boy(look.colour);
    if (look.shape == "excavator") return excavator(look.colour);
    throw GenError("unknown skeleton \"" + look.shape + "\" (boy or excavator)");
}

// Shelf packing, tallest first, 2 px apart.
void pack(std::vector<Region>& regions, Size page) {
    // Sorting pointers leaves the regions themselves in list order, which the atlas text follows.
    std::vector<Region*> order;
    for (auto& r : regions) order.push_back(&r);
    std::stable_sort(order.begin(), order.end(), [](Region* a, Region* b) { return a->h > b->h; });
    int x = 0, y = 0, shelf = 0;
    for (Region* r : order) {
        // On a page 256 wide the boy's body takes x 0 to 100 and the head starts at 102. The leg
        // would then reach 194 + 100 = 294, so it opens a new shelf at y 130 + 2 = 132.
        if (x + r->w > page.w) {
            x = 0;
            y += shelf + 2;
            shelf = 0;
        }
        // Tested after the wrap, because y may just have changed. A region wider than the page
        // fails even on an empty shelf. Passing this check is what keeps the row copies in
        // pagePicture inside the page.
        if (r->w > page.w || y + r->h > page.h)
            throw GenError("atlas regions do not fit a " + std::to_string(page.w) + "x" + std::to_string(page.h) + " page");
        r->x = x;
        r->y = y;
        x += r->w + 2;
        shelf = std::max(shelf, r->h);
    }
}

// Needs packed regions. Nothing is trimmed or rotated, so orig equals size and the offset is 0.
std::string atlasText(const std::string& pageName, Size page, const std::vector<Region>& regions) {
    std::ostringstream out;
    out << pageName << "\n"
        << "size: " << page.w << "," << page.h << "\n"
        << "format: RGBA8888\n"
        << "filter: Linear,Linear\n"
        << "repeat: none\n";
    for (const auto& r : regions) {
        out << r.name << "\n"
            << "  rotate: false\n"
            << "  xy: " << r.x << ", " << r.y << "\n"
            << "  size: " << r.w << ", " << r.h << "\n"
            << "  orig: " << r.w << ", " << r.h << "\n"
            << "  offset: 0, 0\n"
            << "  index: -1\n";
    }
    return out.str();
}

Canvas pagePicture(Size page, const std::vector<Region>& regions) {
    Canvas c(page.w, page.h);
    for (const auto& r : regions) {
        // Each region is drawn on a canvas of its own, with its own origin, then copied to its
        // place.
        Canvas part(r.w, r.h);
        Look look;
        look.shape = r.shape;
        look.colour = r.colour;
        drawShape(part, look, nameSeed(r.name));
        drawLabel(part, r.name, contrastInk(r.colour));
        // Rows are copied one by one, as the two canvases differ in width, at 4 bytes a pixel. For
        // a region at 102, 132 on a page 256 wide, the first row starts at byte (132 * 256 + 102)
        // * 4 = 135576.
        for (int y = 0; y < r.h; ++y)
            std::copy_n(&part.px[size_t(y) * size_t(r.w) * 4], size_t(r.w) * 4,
                        &c.px[(size_t(r.y + y) * size_t(page.w) + size_t(r.x)) * 4]);
    }
    return c;
}

}  // namespace

// Each call builds one output from scratch. The atlas text and the page picture match only because
// both run the same packing, so their entries need the same shape and page size.
void writeSkeleton(const Entry& e, const std::filesystem::path& outDir) {
    Model m = buildModel(e);
    const std::string base = stem(e.name);
    // The JSON holds no page positions, so it is written before any page size is parsed.
    if (e.kind == "skeleton-json") {
        writeFile(outDir / e.name, m.skeleton.dump(1) + "\n");
        return;
    }
    Size page = parseSize(e);
    pack(m.regions, page);
    // The atlas names its page after its own stem, so the picture's entry must share that stem.
    if (e.kind == "skeleton-atlas") writeFile(outDir / e.name, atlasText(base + ".png", page, m.regions));
    else writeFile(outDir / e.name, encodePng(pagePicture(page, m.regions)));
}

}  // namespace assetgen
