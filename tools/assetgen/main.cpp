// assetgen --manifest FILE --out DIR: writes every manifest entry as a placeholder asset.
#include "Assetgen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace assetgen {

// Turns a tab-separated manifest into one generated file per entry, using a pool of threads. main
// has readManifest check the lines, stopping at the first bad one before the output directory is
// created, then orders the entries by estimated cost and lets workers pass them through generate
// to the writer for their kind. The parse functions serve twice, first as a check and later to
// fetch the values. Workers share the entries read-only, an atomic job counter and a locked error
// list. The hash of a file name seeds the random choices made for that file.
uint64_t nameSeed(const std::string& s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

// The state advances by a fixed odd step and only a copy is scrambled, so a seed of 0 works and
// neighbouring states still give very different results.
uint64_t Rng::next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result is
// at least 0 and below 1.
double Rng::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

// Cuts at the last dot only: "a.b.png" gives "a.b", and a name without a dot comes back whole.
std::string stem(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

static std::string where(const Entry& e) { return "manifest line " + std::to_string(e.line) + " (" + e.name + ")"; }

Size parseSize(const Entry& e) {
    Size s;
    char x = 0;
    std::istringstream in(e.size);
    // The stream accepts any character between the numbers, hence the test for x. Reading the
    // height must run into the end of the text, so "64x32" passes while "64x32px" is refused. Each
    // side must lie between 1 and 8192.
    if (!(in >> s.w >> x >> s.h) || x != 'x' || s.w <= 0 || s.h <= 0 || s.w > 8192 || s.h > 8192 || !in.eof())
        throw GenError(where(e) + ": size must be WxH pixels, got \"" + e.size + "\"");
    return s;
}

// Returns -1 for "endless", 0 for "auto" and otherwise a length above 0 and up to 600 seconds, so
// callers can tell the cases apart by sign.
double parseSeconds(const Entry& e) {
    if (e.size == "endless") return -1;
    if (e.size == "auto") return 0;
    if (e.size.size() < 2 || e.size.back() != 's')
        throw GenError(where(e) + ": length must be like \"1.5s\", \"auto\" or \"endless\", got \"" + e.size + "\"");
    try {
        size_t used = 0;
        double v = std::stod(e.size.substr(0, e.size.size() - 1), &used);
        // For "1.5s" the number part is "1.5" and used must be 3; "1.5xs" stops early and fails.
        // Writing !(v > 0) also turns away NaN. The exception thrown here lands in the catch below
        // together with those of stod, so they share one message.
        if (used != e.size.size() - 1 || !(v > 0) || v > 600) throw std::invalid_argument("range");
        return v;
    } catch (const std::exception&) {
        throw GenError(where(e) + ": bad length \"" + e.size + "\"");
    }
}

static bool parseColour(const std::string& w, Rgba& out) {
    if (w.size() != 7 && w.size() != 9) return false;
    if (w[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    // Seven characters give three passes and nine give four; with three, alpha keeps its preset
    // 255. "#ff8000" becomes 255, 128, 0, 255. out is assigned only once the digits have passed.
    for (size_t i = 0; i * 2 + 1 < w.size(); ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char ch = w[1 + i * 2 + k];
            int d = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                    : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
            if (d < 0) return false;
            byte = byte * 16 + unsigned(d);
        }
        v[i] = byte;
    }
    out = Rgba{uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])};
    return true;
}

// Words may come in any order. The first one that is not a colour, "nolabel" or "tex=" becomes the
// shape, and a second such word is an error. Whether the shape exists is not checked here:
// drawShape, writeParticle and writeSound find that out when they look it up.
Look parseLook(const Entry& e) {
    Look look;
    std::istringstream in(e.look);
    std::string w;
    while (in >> w) {
        if (w[0] == '#') {
            if (!parseColour(w, look.colour)) throw GenError(where(e) + ": bad colour \"" + w + "\"");
        } else if (w == "nolabel") {
            look.label = false;
        } else if (w.rfind("tex=", 0) == 0) {
            look.texture = w.substr(4);
        } else if (look.shape.empty()) {
            look.shape = w;
        } else {
            throw GenError(where(e) + ": unexpected word \"" + w + "\" in the look column");
        }
    }
    if (look.shape.empty()) throw GenError(where(e) + ": the look column names no shape, preset or timbre");
    return look;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state, so this one test after the write reports
    // it as well.
    if (!out) throw GenError("cannot write " + path.string());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace assetgen

using namespace assetgen;

namespace {

// A kind added here also needs a branch in extensionFor and generate, since both treat an
// unmatched kind as a sound.
const std::set<std::string> kKinds = {"picture", "particle", "particle-texture", "skeleton-json", "skeleton-atlas",
                                      "skeleton-page", "music", "sound-effect", "sound-loop", "sound-voice"};

std::string extensionFor(const std::string& kind) {
    if (kind == "picture" || kind == "particle-texture" || kind == "skeleton-page") return ".png";
    if (kind == "particle") return ".plist";
    if (kind == "skeleton-json") return ".json";
    if (kind == "skeleton-atlas") return ".atlas";
    return ".mp3";
}

// Empty columns are kept, so two tabs in a row yield an empty field and the column positions stay
// right.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return out;
}

std::vector<Entry> readManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw GenError("cannot open manifest " + path);
    std::vector<Entry> entries;
    std::set<std::string> seen;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts skipped lines too, so the number in a message matches what an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto f = splitTabs(line);
        auto bad = [&](const std::string& why) {
            return GenError(path + ":" + std::to_string(number) + ": " + why);
        };
        // The notes column may be left off; an empty string then takes its place.
        if (f.size() != 4 && f.size() != 5)
            throw bad("expected 5 tab-separated columns (name, kind, size, look, notes), got " +
                      std::to_string(f.size()));
        Entry e{f[0], f[1], f[2], f[3], f.size() == 5 ? f[4] : std::string(), number};
        if (e.name.empty() || e.name.find('/') != std::string::npos || e.name.find('\\') != std::string::npos)
            throw bad("a name must be a plain file name, got \"" + e.name + "\"");
        if (!kKinds.count(e.kind)) throw bad("unknown kind \"" + e.kind + "\"");
        std::string ext = extensionFor(e.kind);
        // The <= refuses a name that is nothing but the extension, such as ".png", whose stem
        // would be empty.
        if (e.name.size() <= ext.size() || e.name.compare(e.name.size() - ext.size(), ext.size(), ext) != 0)
            throw bad("a " + e.kind + " must end in " + ext + ": \"" + e.name + "\"");
        // Two entries with one name could have two workers writing the same path at once.
        if (!seen.insert(e.name).second) throw bad("\"" + e.name + "\" is listed twice");
        // Check size and look now so that a bad line fails before anything is written.
        if (ext == ".mp3" || e.kind == "particle") parseSeconds(e);
        else parseSize(e);
        // The result is dropped; the call is made for the exception it throws on a malformed
        // column.
        parseLook(e);
        entries.push_back(std::move(e));
    }
    return entries;
}

// Longest jobs first so the threads finish together.
double cost(const Entry& e) {
    // The figures only have to rank the jobs: a 10-second sound scores 2000, a 1920x1080 picture
    // about 2074 and a particle description 1.
    if (extensionFor(e.kind) == ".mp3") return 1000 + soundSeconds(e) * 100;
    if (e.kind == "picture" || e.kind == "particle-texture" || e.kind == "skeleton-page") {
        Size s = parseSize(e);
        return double(s.w) * s.h / 1000.0;
    }
    return 1;
}

void generate(const Entry& e, const std::filesystem::path& out) {
    if (e.kind == "picture" || e.kind == "particle-texture") writePicture(e, out);
    else if (e.kind == "particle") writeParticle(e, out);
    else if (e.kind.rfind("skeleton-", 0) == 0) writeSkeleton(e, out);
    else writeSound(e, out);
}

int usage() {
    std::fprintf(stderr, "usage: assetgen --manifest FILE --out DIR [--jobs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest, outDir;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is kept.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--manifest" && i + 1 < argc) manifest = argv[++i];
        else if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--jobs" && i + 1 < argc) jobs = unsigned(std::max(1, std::atoi(argv[++i])));
        else return usage();
    }
    if (manifest.empty() || outDir.empty()) return usage();

    auto started = std::chrono::steady_clock::now();
    std::vector<Entry> entries;
    try {
        entries = readManifest(manifest);
        std::filesystem::create_directories(outDir);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "assetgen: %s\n", ex.what());
        return 1;
    }

    // Sorting indices leaves the entries where they are, and the stable sort keeps manifest order
    // among equal costs.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cost(entries[a]) > cost(entries[b]); });

    std::atomic<size_t> nextJob{0};
    std::mutex errorsLock;
    std::vector<std::string> errors;
    auto worker = [&] {
        // fetch_add hands each index to one worker. With 3 jobs and 2 threads, indices 0 to 2 are
        // worked on, and 3 and 4 end the two loops.
        for (size_t k; (k = nextJob.fetch_add(1)) < order.size();) {
            const Entry& e = entries[order[k]];
            // An exception leaving a thread function would end the whole process, so it is
            // recorded and the worker goes on to the next entry.
            try {
                generate(e, outDir);
            } catch (const std::exception& ex) {
                std::lock_guard<std::mutex> hold(errorsLock);
                errors.push_back(e.name + ": " + ex.what());
            }
        }
    };
    std::vector<std::thread> pool;
    // There are no more threads than entries, and an empty manifest starts none.
    for (unsigned t = 0; t < std::min<size_t>(jobs, entries.size()); ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    // The workers have been joined, so errors is read without the lock. Sorting makes the report
    // independent of which thread finished first.
    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        for (const auto& msg : errors) std::fprintf(stderr, "assetgen: %s\n", msg.c_str());
        return 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %zu assets written to %s in %.2f s\n", entries.size(), outDir.c_str(), secs);
    return 0;
}
