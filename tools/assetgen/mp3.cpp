// Sounds: small synthesised voices, effects, loops and music, encoded as mono MP3 with libmp3lame.
#include "Assetgen.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace assetgen {

namespace {

// Synthesises a sound as floating-point samples and encodes it as a mono MP3. writeSound settles
// the length through soundSeconds, picks a generator by the timbre word, levels the result with
// normalise, fades the ends of sounds that do not loop, and hands the samples to encodeMp3.
// Generators draw from one Rng seeded with the file name, so adding or moving a draw changes what
// follows it in that sound. Loops depend on the buffer's end meeting its start, which the
// generators arrange with whole numbers of cycles, circular filtering or notes that wrap round.
// Threads may encode at the same time and share only the lock around the encoder's setup.
constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

using Samples = std::vector<float>;

// Half a second gives 11025 samples. The result is at least 1, so a buffer is not empty; where
// this is used to find a start position, 0 seconds gives index 1.
int samplesFor(double seconds) { return std::max(1, int(std::lround(seconds * kRate))); }

// One-pole low-pass, run twice around a loop so its end meets its start.
void lowPassCircular(Samples& s, double cutoffHz) {
    // Each sample moves y the fraction a of the way towards the input; at 400 Hz a is about 0.108.
    // The first pass leaves the samples alone and only brings y to the value it has at the loop's
    // end, so the second pass starts from there.
    double a = 1 - std::exp(-kTau * cutoffHz / kRate), y = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (auto& v : s) {
            y += a * (v - y);
            if (pass == 1) v = float(y);
        }
}

void fadeEdges(Samples& s, double seconds) {
    // Capped at half the buffer so that the two fades do not overlap. For 0.004 s n is 88, and the
    // outermost sample at each end becomes 0.
    int n = std::min<int>(samplesFor(seconds), int(s.size()) / 2);
    for (int i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        s[size_t(i)] *= g;
        s[s.size() - 1 - size_t(i)] *= g;
    }
}

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    // A silent buffer has no peak to scale by, so it is left as it is rather than divided by zero.
    if (m > 0)
        for (auto& v : s) v *= peak / m;
}

Samples noise(Rng& rng, int n) {
    Samples s(static_cast<size_t>(n));
    for (auto& v : s) v = float(rng.range(-1, 1));
    return s;
}

// Syllable-like chirps: a glide of a few harmonics with a vowel-ish weighting, grouped into words.
Samples voice(const Entry& e, int n, Rng& rng) {
    Samples s(size_t(n), 0.f);
    const double f0 = rng.range(170, 290);
    int words = 1;
    for (char ch : stem(e.name)) words += (ch == ' ' || ch == '_');
    double t = 0.06;
    // Leaves 0.12 s of quiet at the end. The loops need another 0.1 s of room for a syllable, so a
    // sound shorter than 0.28 s gets none and stays silent.
    const double end = double(n) / kRate - 0.12;
    while (t < end - 0.1) {
        int syllables = 1 + int(rng.next() % 3);
        for (int k = 0; k < syllables && t < end - 0.1; ++k) {
            double dur = std::min(rng.range(0.11, 0.28), end - t);
            double pitch = f0 * rng.range(0.85, 1.25), glide = rng.range(-0.3, 0.25);
            double w[6];
            double vowel = rng.range(0, 1);
            // A bell curve over the harmonic number, centred between 1.5 and 4.5 depending on
            // vowel, picks the harmonics that stand out; dividing by h + 1 weakens the higher
            // ones.
            for (int h = 0; h < 6; ++h) w[h] = std::exp(-std::pow((h + 1) - (1.5 + vowel * 3), 2) / 3.0) / (h + 1);
            int i0 = samplesFor(t), len = samplesFor(dur);
            double phase = 0;
            for (int i = 0; i < len && i0 + i < n; ++i) {
                double x = double(i) / len;
                double f = pitch * (1 + glide * x);
                // The pitch glides, so phase is summed step by step; computing it as frequency
                // times time would bend the pitch further than intended.
                phase += kTau * f / kRate;
                // Rises over the first 8% of the syllable and falls over the last 25%, so it
                // starts and ends near zero without a click. For 0.2 s that is 16 ms and 50 ms.
                double env = std::min(1.0, x / 0.08) * std::min(1.0, (1 - x) / 0.25);
                double v = 0;
                for (int h = 0; h < 6; ++h) v += w[h] * std::sin(phase * (h + 1));
                s[size_t(i0 + i)] += float(env * v);
            }
            t += dur + rng.range(0.02, 0.06);
        }
        // Names of more than six words, counted by spaces and underscores, get shorter pauses
        // between groups.
        t += rng.range(0.08, 0.18) + (words > 6 ? 0 : 0.05);
    }
    return s;
}

Samples click(int n, Rng& rng) {
    Samples s(size_t(n), 0.f);
    double f = rng.range(900, 1600);
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double v = std::sin(kTau * f * t) * std::exp(-t / 0.025);
        // Adds a noise burst that fades to nothing within 4 ms, giving the tone a hard attack.
        if (t < 0.004) v += rng.range(-1, 1) * (1 - t / 0.004);
        s[size_t(i)] = float(v);
    }
    return s;
}

Samples pop(int n, Rng& rng) {
    Samples s(size_t(n), 0.f);
    double phase = 0, f1 = rng.range(700, 1000);
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The pitch drops from f1 towards 180 Hz: with f1 at 900 it is about 445 Hz after 0.03 s.
        double f = 180 + (f1 - 180) * std::exp(-t / 0.03);
        phase += kTau * f / kRate;
        s[size_t(i)] = float(std::sin(phase) * std::exp(-t / 0.06));
    }
    return s;
}

Samples chime(int n, Rng& rng) {
    Samples s(size_t(n), 0.f);
    const double seconds = double(n) / kRate;
    int strikes = 3 + int(rng.next() % 3);
    for (int k = 0; k < strikes; ++k) {
        // Strikes begin within the first 35% of the sound: for 1 s and three strikes at 0, 0.117
        // and 0.233 s. Their tails overlap, which is why each one is divided by the number of
        // strikes.
        double start = seconds * 0.35 * k / strikes, f = rng.range(700, 1400), decay = seconds * 0.3;
        for (int i = samplesFor(start); i < n; ++i) {
            double t = double(i) / kRate - start;
            // The upper partials are not whole multiples of f, which gives the ring of metal. The
            // highest, 1400 * 5.4 = 7560 Hz, stays below half the sample rate.
            double v = std::sin(kTau * f * t) + 0.5 * std::sin(kTau * f * 2.76 * t) + 0.25 * std::sin(kTau * f * 5.4 * t);
            s[size_t(i)] += float(v * std::exp(-t / decay) / strikes);
        }
    }
    return s;
}

Samples thud(int n, Rng& rng) {
    Samples s = noise(rng, n);
    lowPassCircular(s, 400);
    double f = rng.range(60, 95);
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // s still holds the filtered noise at this index and is overwritten only after it has been
        // read.
        s[size_t(i)] = float((std::sin(kTau * f * t) + 1.5 * s[size_t(i)]) * std::exp(-t / 0.07));
    }
    return s;
}

// Noise shaped by a slow swell; for a loop the swell has a whole number of cycles.
Samples whoosh(int n, Rng& rng, bool loop) {
    Samples s = noise(rng, n);
    lowPassCircular(s, loop ? 2500 : 1800);
    const double seconds = double(n) / kRate;
    // A 1.5 s loop gets round(2.14) = 2 swells, so the envelope returns to its starting value at
    // the seam.
    double cycles = loop ? std::max(1.0, std::round(seconds / 0.7)) : 0;
    for (int i = 0; i < n; ++i) {
        double x = double(i) / n;
        double env = loop ? 0.75 + 0.25 * std::sin(kTau * cycles * x) : std::pow(std::sin(std::numbers::pi * x), 2);
        s[size_t(i)] *= float(env);
    }
    return s;
}

// Engine: a low buzz with a throb; frequencies snapped so a loop holds whole periods.
Samples engine(int n, Rng& rng, bool loop) {
    Samples s(size_t(n), 0.f);
    const double seconds = double(n) / kRate;
    // Moves a frequency to the nearest one with a whole number of periods in the loop: 50.3 Hz
    // over 1.5 s is 75.45 periods, so it becomes 75 / 1.5 = 50 Hz. The harmonics are multiples of
    // it and fit as well.
    auto snap = [&](double f) { return loop ? std::max(1.0, std::round(f * seconds)) / seconds : f; };
    double f = snap(rng.range(45, 75)), throb = snap(rng.range(6, 11));
    Samples grit = noise(rng, n);
    lowPassCircular(grit, 600);
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(kTau * f * h * t) / h;
        v = std::tanh(1.5 * v) * (0.7 + 0.3 * std::sin(kTau * throb * t)) + 0.6 * grit[size_t(i)];
        s[size_t(i)] = float(v);
    }
    return s;
}

// Reversing beeps over a hum; the beep period divides the loop.
Samples beep(int n, Rng& rng) {
    Samples s = engine(n, rng, true);
    const double seconds = double(n) / kRate;
    // The period is close to one second but divides the loop: 1.6 s gives two periods of 0.8 s.
    double period = seconds / std::max(1.0, std::round(seconds / 1.0));
    double f = std::round(1000 * seconds) / seconds;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate, ph = std::fmod(t, period) / period;
        // The beep sounds in the first half of each period. The factor 40 ramps it up and down
        // over 2.5% of the period to avoid clicks.
        double gate = ph < 0.5 ? std::min(1.0, std::min(ph, 0.5 - ph) * 40) : 0;
        s[size_t(i)] = float(0.35 * s[size_t(i)] + gate * std::sin(kTau * f * t));
    }
    return s;
}

// A looping tune: 120 bpm, a four-chord progression, a pentatonic melody and a bass; notes that run past
// the end wrap to the start, so the loop has no seam.
Samples music(int n, Rng& rng) {
    Samples s(size_t(n), 0.f);
    const double beat = 0.5;
    const int beats = int(std::lround(double(n) / kRate / beat));
    auto midi = [](double m) { return 440.0 * std::pow(2.0, (m - 69) / 12); };
    auto note = [&](double start, double len, double freq, double amp, double decay, int harmonics) {
        // Three decay times are added after the held part; the release has fallen to about e^-12
        // by then, so cutting it off is inaudible.
        int i0 = samplesFor(start), count = samplesFor(len + decay * 3);
        for (int i = 0; i < count; ++i) {
            double t = double(i) / kRate;
            // The attack lasts 10 ms. Both branches give the same value at t = len, so the change
            // to the faster release makes no jump.
            double env = std::min(1.0, t / 0.01) * (t < len ? std::exp(-t / (decay * 2)) : std::exp(-len / (decay * 2)) * std::exp(-(t - len) / decay * 4));
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) v += std::sin(kTau * freq * h * t) / (h * h);
            s[size_t((i0 + i) % n)] += float(amp * env * v);
        }
    };
    const int roots[4] = {60, 67, 69, 65};  // C G A F
    const int scale[5] = {0, 2, 4, 7, 9};
    for (int b = 0; b < beats; ++b) {
        // Each chord lasts 8 beats, or 4 s, and the four repeat every 16 s.
        int chord = (b / 8) % 4, root = roots[chord];
        double t = b * beat;
        note(t, beat * 0.9, midi(root - 24), 0.5, 0.25, 3);
        // Triads fall on every second beat. For the A chord the middle note drops a semitone,
        // making it minor.
        if (b % 2 == 0)
            for (int k : {0, 4, 7}) note(t, beat * 1.8, midi(root + k - 12 + (chord == 2 ? (k == 4 ? -1 : 0) : 0)), 0.12, 0.6, 2);
        for (int half = 0; half < 2; ++half) {
            // About three in ten half-beats stay empty, which gives the melody its rests.
            if (rng.uniform() < 0.3) continue;
            int deg = scale[rng.next() % 5] + 12 * int(rng.next() % 2);
            note(t + half * beat / 2, beat / 2 * 0.9, midi(72 + deg), 0.22, 0.15, 4);
        }
    }
    return s;
}

std::mutex lameSetupLock;  // lame_init_params fills shared tables on first use

std::vector<uint8_t> encodeMp3(const Samples& s) {
    // A raw handle that nothing releases automatically, so each throw after a successful lame_init
    // closes it first.
    lame_t gf;
    {
        // The lock covers setup only; the encoding below works on this call's own handle and can
        // run in parallel.
        std::lock_guard<std::mutex> hold(lameSetupLock);
        gf = lame_init();
        if (!gf) throw GenError("lame_init failed");
        lame_set_num_channels(gf, 1);
        lame_set_in_samplerate(gf, kRate);
        lame_set_out_samplerate(gf, kRate);
        lame_set_mode(gf, MONO);
        // Average bitrate rather than constant: at 32 kbps a constant-rate frame is too small to hold
        // the Info tag, and without it decoders add the encoder delay and lose the exact length.
        lame_set_VBR(gf, vbr_abr);
        lame_set_VBR_mean_bitrate_kbps(gf, 32);
        lame_set_quality(gf, 5);
        lame_set_bWriteVbrTag(gf, 1);  // the Info frame carries delay and padding for exact lengths
        // Keeps an ID3 tag from being put in front, because the finished Info frame is copied over
        // the very start of the output.
        lame_set_write_id3tag_automatic(gf, 0);
        if (lame_init_params(gf) < 0) {
            lame_close(gf);
            throw GenError("lame_init_params failed");
        }
    }
    std::vector<short> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i) pcm[i] = short(std::lround(std::clamp(s[i], -1.f, 1.f) * 32000));
    // 1.25 bytes per sample plus 7200 is LAME's worst case for the encode call; the extra 8192
    // leaves room for the flush, which appends behind it.
    std::vector<uint8_t> out(pcm.size() * 5 / 4 + 7200 + 8192);
    int n = lame_encode_buffer(gf, pcm.data(), nullptr, int(pcm.size()), out.data(), int(out.size()));
    if (n < 0) {
        lame_close(gf);
        throw GenError("lame_encode_buffer failed");
    }
    int m = lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
    if (m < 0) {
        lame_close(gf);
        throw GenError("lame_encode_flush failed");
    }
    out.resize(size_t(n + m));
    // Replace the placeholder first frame with the finished Info frame.
    unsigned char tag[4096];
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size()) std::copy_n(tag, tagSize, out.begin());
    lame_close(gf);
    return out;
}

}  // namespace

// cost and writeSound both call this, so the estimate and the real length agree. A given length
// wins; "auto" and "endless" both fall through to the length for the kind.
double soundSeconds(const Entry& e) {
    double given = parseSeconds(e);
    if (given > 0) return given;
    // "auto": a length of the kind's range, fixed by the name.
    double x = double(nameSeed(e.name) % 10007) / 10007.0;
    if (e.kind == "music") return 60;
    if (e.kind == "sound-voice") return 1.6 + 2.9 * x;
    if (e.kind == "sound-loop") return 1.0 + 1.0 * x;
    return 0.25 + 0.55 * x;
}

void writeSound(const Entry& e, const std::filesystem::path& outDir) {
    Look look = parseLook(e);
    const double seconds = soundSeconds(e);
    const int n = samplesFor(seconds);
    const bool loop = e.kind == "sound-loop" || e.kind == "music";
    Rng rng(nameSeed(e.name));
    const std::string& t = look.shape;
    Samples s;
    if (t == "voice") s = voice(e, n, rng);
    else if (t == "music") s = music(n, rng);
    else if (t == "click") s = click(n, rng);
    else if (t == "pop") s = pop(n, rng);
    else if (t == "chime") s = chime(n, rng);
    else if (t == "thud") s = thud(n, rng);
    else if (t == "whoosh" || t == "hiss") s = whoosh(n, rng, loop);
    else if (t == "engine") s = engine(n, rng, loop);
    else if (t == "beep") s = beep(n, rng);
    else throw GenError("unknown timbre \"" + t + "\"");
    normalise(s, loop ? 0.6f : 0.75f);
    // Fading a loop would put a dip in the sound at each repeat.
    if (!loop) fadeEdges(s, 0.004);
    writeFile(outDir / e.name, encodeMp3(s));
}

}  // namespace assetgen
