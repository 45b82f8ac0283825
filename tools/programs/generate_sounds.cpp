// Synthesises the built-in ambient loops and the alert chime as 32-bit float WAV files.
// tools/generate_sounds.py runs it, then levels and encodes the results into assets/sounds/.
//
//   generate_sounds <output folder>
//
// Every loop is built as a periodic signal: noise is filtered circularly (each filter runs once
// over the loop to settle, then again for real), slow modulations complete whole cycles per
// loop, and events (drops, crackles, calls) that run past the end continue at the start. The
// end therefore flows into the start with no seam to hide. Randomness comes from a fixed seed,
// so every run writes the same samples.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = std::numbers::pi;
constexpr double kLoopSeconds = 30.0;
constexpr int kLoopFrames = int(kLoopSeconds * kRate);

using Signal = std::vector<double>;

struct Stereo {
    Signal left, right;
    explicit Stereo(size_t n) : left(n, 0.0), right(n, 0.0) {}
    size_t size() const { return left.size(); }
};

// xorshift64*: small, fast and the same on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : _s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double uniform() { // [0, 1)
        _s ^= _s >> 12;
        _s ^= _s << 25;
        _s ^= _s >> 27;
        return double((_s * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double white() { return 2.0 * uniform() - 1.0; }
    // Exponential gap for events at `rate` per second.
    double gap(double rate) { return -std::log(1.0 - uniform()) / rate; }

private:
    uint64_t _s;
};

// --- Noise ---------------------------------------------------------------------------------

Signal whiteNoise(Random& rng, size_t n) {
    Signal s(n);
    for (auto& x : s)
        x = rng.white();
    return s;
}

// Applies a stateful per-sample process circularly: one pass over the whole loop settles its
// state, the second pass produces the output, which then wraps without a jump.
template <typename Step> Signal circular(const Signal& in, Step step) {
    Signal out(in.size());
    for (double x : in)
        step(x);
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = step(in[i]);
    return out;
}

// Pink noise: white noise through a bank of one-pole filters (about -3 dB per octave).
Signal pink(const Signal& white) {
    std::array<double, 6> b{};
    constexpr std::array<double, 6> pole = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
    constexpr std::array<double, 6> gain = {0.0555179, 0.0750759, 0.1538520,
                                            0.3104856, 0.5329522, -0.0168980};
    return circular(white, [&](double x) {
        double sum = 0.0;
        for (size_t k = 0; k < b.size(); ++k) {
            b[k] = pole[k] * b[k] + gain[k] * x;
            sum += b[k];
        }
        return (sum + 0.5362 * x) * 0.2;
    });
}

// Brown noise: leaky integration of white noise (about -6 dB per octave).
Signal brown(const Signal& white) {
    double y = 0.0;
    return circular(white, [&](double x) {
        y = 0.995 * y + 0.05 * x;
        return y;
    });
}

// --- Filters -------------------------------------------------------------------------------

// A biquad section (direct form I) with cookbook coefficients.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    enum class Kind { LowPass, HighPass, BandPass };

    void set(Kind kind, double freq, double q) {
        const double w = 2.0 * kPi * std::clamp(freq, 10.0, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        switch (kind) {
        case Kind::LowPass:
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = b0;
            break;
        case Kind::HighPass:
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = b0;
            break;
        case Kind::BandPass: // constant 0 dB peak gain
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
        }
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 /= a0;
        a2 /= a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Signal filtered(const Signal& in, Biquad::Kind kind, double freq, double q = 0.707) {
    Biquad f;
    f.set(kind, freq, q);
    return circular(in, [&](double x) { return f(x); });
}

// A filter whose frequency follows freqAt(frame), updated every 32 frames.
Signal sweptFilter(const Signal& in, Biquad::Kind kind, const std::function<double(size_t)>& freqAt,
                   double q) {
    Biquad f;
    size_t i = 0;
    const size_t n = in.size();
    return circular(in, [&](double x) {
        if (i % 32 == 0)
            f.set(kind, freqAt(i % n), q);
        i = (i + 1) % n;
        return f(x);
    });
}

// --- Slow modulation -----------------------------------------------------------------------

// A smooth random curve around 0 that completes whole cycles per loop: a few sines with
// 2..maxCycles cycles each and random phases. Values stay within about [-1, 1].
struct Drift {
    std::vector<std::array<double, 3>> parts; // cycles, phase, weight

    Drift(Random& rng, int minCycles, int maxCycles, int count) {
        double total = 0.0;
        for (int k = 0; k < count; ++k) {
            const double cycles = std::floor(rng.range(minCycles, maxCycles + 1));
            const double weight = rng.range(0.5, 1.0);
            parts.push_back({cycles, rng.range(0, 2 * kPi), weight});
            total += weight;
        }
        for (auto& p : parts)
            p[2] /= total;
    }
    double operator()(size_t frame) const {
        const double t = double(frame) / kLoopFrames;
        double v = 0.0;
        for (const auto& p : parts)
            v += p[2] * std::sin(2.0 * kPi * p[0] * t + p[1]);
        return v;
    }
};

// --- Events --------------------------------------------------------------------------------

// Adds an event's samples at `start`, wrapping past the end of the loop to its beginning.
void addWrapped(Signal& out, double start, const Signal& event, double gain) {
    const size_t n = out.size();
    const auto base = size_t(std::llround(start * kRate)) % n;
    for (size_t j = 0; j < event.size(); ++j)
        out[(base + j) % n] += gain * event[j];
}

void addPanned(Stereo& out, double start, const Signal& event, double gain, double pan) {
    // Constant power: pan -1 is left, +1 right.
    const double angle = (pan + 1.0) * kPi / 4.0;
    addWrapped(out.left, start, event, gain * std::cos(angle));
    addWrapped(out.right, start, event, gain * std::sin(angle));
}

// A tone whose frequency follows freq(t) (t in seconds from the start of the event), with a
// raised-sine envelope over `seconds` and a little second harmonic.
Signal sweptTone(double seconds, const std::function<double(double)>& freq, double harmonic = 0.1,
                 double attackShare = 0.5) {
    const auto n = size_t(seconds * kRate);
    Signal s(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double u = double(i) / double(n);
        const double env = u < attackShare
                               ? std::sin(kPi / 2 * u / attackShare)
                               : std::cos(kPi / 2 * (u - attackShare) / (1 - attackShare));
        phase += 2.0 * kPi * freq(t) / kRate;
        s[i] = env * env * (std::sin(phase) + harmonic * std::sin(2 * phase));
    }
    return s;
}

// A short burst of filtered noise with an exponential decay.
Signal noiseBurst(Random& rng, double decaySeconds, Biquad::Kind kind, double freq, double q) {
    const auto n = size_t(decaySeconds * 6.0 * kRate) + 1;
    Biquad f;
    f.set(kind, freq, q);
    Signal s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double attack = std::min(1.0, t / 0.0003);
        s[i] = f(rng.white()) * attack * std::exp(-t / decaySeconds);
    }
    return s;
}

void scale(Signal& s, double g) {
    for (auto& x : s)
        x *= g;
}

void mixInto(Signal& out, const Signal& in, double g) {
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += g * in[i];
}

double rms(const Signal& s) {
    double sum = 0.0;
    for (double x : s)
        sum += x * x;
    return std::sqrt(sum / double(s.size()));
}

// Two decorrelated channels that share part of their noise, for width without a hole.
Stereo widen(const Signal& common, const Signal& left, const Signal& right, double shared) {
    Stereo out(common.size());
    for (size_t i = 0; i < common.size(); ++i) {
        out.left[i] = shared * common[i] + (1.0 - shared) * left[i];
        out.right[i] = shared * common[i] + (1.0 - shared) * right[i];
    }
    return out;
}

// --- The sounds ----------------------------------------------------------------------------

Stereo rain() {
    Random rng(11);
    const size_t n = kLoopFrames;
    // The steady hiss of rain, brighter in the middle of the band.
    auto bed = [&] {
        Signal s = pink(whiteNoise(rng, n));
        s = filtered(s, Biquad::Kind::HighPass, 350.0);
        s = filtered(s, Biquad::Kind::LowPass, 7000.0);
        return s;
    };
    Signal c = bed(), l = bed(), r = bed();
    Stereo out = widen(c, l, r, 0.4);
    const Drift swell(rng, 2, 7, 4);
    for (size_t i = 0; i < n; ++i) {
        const double g = 1.0 + 0.15 * swell(i);
        out.left[i] *= g;
        out.right[i] *= g;
    }
    const double bedLevel = rms(out.left);
    // Drops: short ticks on leaves and ground, many quiet and some close.
    for (double t = 0.0; t < kLoopSeconds; t += rng.gap(90.0)) {
        const double loud = std::pow(10.0, rng.range(-2.0, 0.0));
        Signal drop = noiseBurst(rng, rng.range(0.001, 0.004), Biquad::Kind::BandPass,
                                 rng.range(1500.0, 6000.0), rng.range(1.0, 3.0));
        addPanned(out, t, drop, bedLevel * 4.0 * loud, rng.range(-0.9, 0.9));
    }
    // A soft low rumble of distant rain.
    Signal rumble = filtered(brown(whiteNoise(rng, n)), Biquad::Kind::LowPass, 180.0);
    scale(rumble, 0.6 * bedLevel / rms(rumble));
    mixInto(out.left, rumble, 1.0);
    mixInto(out.right, rumble, 1.0);
    return out;
}

Stereo oceanWaves() {
    Random rng(23);
    const size_t n = kLoopFrames;
    // Four waves per loop, each a slow rise to its break and a long wash back.
    constexpr int kWaves = 4;
    std::vector<std::array<double, 3>> waves; // peak time, height, wash length
    for (int k = 0; k < kWaves; ++k)
        waves.push_back({(k + rng.range(0.3, 0.7)) * kLoopSeconds / kWaves, rng.range(0.7, 1.0),
                         rng.range(3.0, 4.5)});
    auto swell = [&](double t) {
        double e = 0.0;
        for (const auto& w : waves) {
            // Distance to the peak, taken around the loop.
            double d = t - w[0];
            d -= kLoopSeconds * std::round(d / kLoopSeconds);
            const double rise = 2.6;
            double v = 0.0;
            if (d < 0.0 && d > -rise)
                v = std::pow(0.5 - 0.5 * std::cos(kPi * (1.0 + d / rise)), 1.5);
            else if (d >= 0.0)
                v = std::exp(-d / w[2] * 2.2);
            e = std::max(e, w[1] * v);
        }
        return e;
    };
    Stereo out(n);
    for (int ch = 0; ch < 2; ++ch) {
        const double lag = ch == 0 ? 0.0 : 0.18; // the right ear hears the break a bit later
        Signal deep = brown(whiteNoise(rng, n));
        Signal bright = pink(whiteNoise(rng, n));
        auto envAt = [&](size_t i) { return swell(double(i) / kRate - lag); };
        deep = sweptFilter(
            deep, Biquad::Kind::LowPass, [&](size_t i) { return 250.0 + 900.0 * envAt(i); }, 0.7);
        bright = sweptFilter(
            bright, Biquad::Kind::LowPass,
            [&](size_t i) { return 600.0 + 5000.0 * std::pow(envAt(i), 2.0); }, 0.7);
        deep = filtered(deep, Biquad::Kind::HighPass, 40.0);
        scale(deep, 1.0 / rms(deep));
        scale(bright, 1.0 / rms(bright));
        Signal& dst = ch == 0 ? out.left : out.right;
        for (size_t i = 0; i < n; ++i) {
            const double e = envAt(i);
            dst[i] = (0.35 + 0.65 * e) * deep[i] * 0.6 + (0.15 + 0.85 * e * e) * bright[i] * 0.5;
        }
    }
    return out;
}

Stereo campfire() {
    Random rng(37);
    const size_t n = kLoopFrames;
    // The low roar of the flames, flickering.
    Signal roar = filtered(brown(whiteNoise(rng, n)), Biquad::Kind::LowPass, 300.0);
    roar = filtered(roar, Biquad::Kind::HighPass, 50.0);
    scale(roar, 1.0 / rms(roar));
    const Drift flicker(rng, 20, 90, 6);
    const Drift slow(rng, 2, 8, 3);
    // A faint hiss of burning wood.
    Signal hiss = filtered(pink(whiteNoise(rng, n)), Biquad::Kind::BandPass, 2500.0, 0.8);
    scale(hiss, 1.0 / rms(hiss));
    Stereo out(n);
    for (size_t i = 0; i < n; ++i) {
        const double g = 0.7 + 0.25 * flicker(i) + 0.15 * slow(i);
        const double base = 0.5 * g * roar[i];
        out.left[i] = base + 0.05 * g * hiss[i];
        out.right[i] = base + 0.05 * g * hiss[(i + n / 2) % n];
    }
    // Crackles: sharp ticks in bursts, and now and then a pop of a knot of wood.
    for (double t = 0.0; t < kLoopSeconds;) {
        const int burst = 1 + int(rng.range(0, 5));
        const double pan = rng.range(-0.6, 0.6);
        double u = t;
        for (int k = 0; k < burst; ++k) {
            const double loud = std::pow(10.0, rng.range(-1.4, 0.0));
            Signal tick = noiseBurst(rng, rng.range(0.0004, 0.0015), Biquad::Kind::HighPass,
                                     rng.range(1500.0, 4000.0), 0.7);
            addPanned(out, u, tick, 0.9 * loud, pan + rng.range(-0.15, 0.15));
            u += rng.range(0.01, 0.06);
        }
        if (rng.uniform() < 0.12) {
            Signal pop = noiseBurst(rng, rng.range(0.004, 0.008), Biquad::Kind::BandPass,
                                    rng.range(500.0, 1200.0), 1.5);
            addPanned(out, u + 0.02, pop, 1.2, pan);
        }
        t += rng.gap(4.0);
    }
    return out;
}

Stereo forestBirds() {
    Random rng(41);
    const size_t n = kLoopFrames;
    // Leaves in a light breeze.
    auto leaves = [&] {
        Signal s = pink(whiteNoise(rng, n));
        s = filtered(s, Biquad::Kind::HighPass, 200.0);
        s = filtered(s, Biquad::Kind::LowPass, 2500.0);
        scale(s, 1.0 / rms(s));
        return s;
    };
    Signal c = leaves(), l = leaves(), r = leaves();
    Stereo out = widen(c, l, r, 0.3);
    const Drift breeze(rng, 2, 9, 4);
    for (size_t i = 0; i < n; ++i) {
        const double g = 0.06 * (1.0 + 0.5 * breeze(i));
        out.left[i] *= g;
        out.right[i] *= g;
    }
    // Calls of three kinds of bird, each bird with its own place and voice.
    struct Bird {
        int kind;
        double pan, gain, pitch;
    };
    const std::vector<Bird> birds = {{0, -0.6, 0.30, 1.00},
                                     {1, 0.5, 0.26, 1.00},
                                     {2, 0.1, 0.16, 1.05},
                                     {0, 0.7, 0.15, 1.12},
                                     {1, -0.3, 0.14, 0.92}};
    for (const Bird& b : birds) {
        for (double t = rng.range(0.0, 4.0); t < kLoopSeconds; t += rng.range(3.0, 7.0)) {
            if (b.kind == 0) { // warbler: a quick run of falling notes
                const int notes = 5 + int(rng.range(0, 5));
                double u = t;
                double f0 = rng.range(3200.0, 4200.0) * b.pitch;
                for (int k = 0; k < notes; ++k) {
                    const double len = rng.range(0.045, 0.075);
                    const double top = f0 * rng.range(0.95, 1.08);
                    Signal note = sweptTone(len, [&](double s) {
                        return top * (1.0 - 0.25 * s / len) + 120.0 * std::sin(2 * kPi * 60 * s);
                    });
                    addPanned(out, u, note, b.gain, b.pan);
                    u += len + rng.range(0.01, 0.03);
                    f0 *= 0.985;
                }
            } else if (b.kind == 1) { // whistler: two or three clear glides
                const int notes = 2 + int(rng.range(0, 2));
                double u = t;
                for (int k = 0; k < notes; ++k) {
                    const double len = rng.range(0.22, 0.38);
                    const double lo = rng.range(1900.0, 2300.0) * b.pitch;
                    const double hi = lo * rng.range(1.12, 1.3);
                    const bool up = rng.uniform() < 0.5;
                    Signal note = sweptTone(
                        len,
                        [&](double s) {
                            const double v = 0.5 - 0.5 * std::cos(kPi * s / len);
                            return up ? lo + (hi - lo) * v : hi - (hi - lo) * v;
                        },
                        0.05, 0.2);
                    addPanned(out, u, note, b.gain, b.pan);
                    u += len + rng.range(0.08, 0.18);
                }
            } else { // chipper: a row of short high chips
                const int chips = 4 + int(rng.range(0, 5));
                const double f = rng.range(5200.0, 6000.0) * b.pitch;
                for (int k = 0; k < chips; ++k) {
                    Signal chip = sweptTone(
                        0.025, [&](double s) { return f - 30000.0 * s; }, 0.0);
                    addPanned(out, t + k * 0.11, chip, b.gain, b.pan);
                }
            }
        }
    }
    return out;
}

Stereo wind() {
    Random rng(53);
    const size_t n = kLoopFrames;
    const Drift gusts(rng, 2, 7, 4);
    const Drift sway(rng, 3, 11, 4);
    Stereo out(n);
    for (int ch = 0; ch < 2; ++ch) {
        const size_t shift = ch == 0 ? 0 : size_t(0.35 * kRate); // gusts reach one ear first
        auto gustAt = [&](size_t i) {
            const double g = 0.5 + 0.5 * gusts((i + n - shift) % n);
            return std::clamp(g, 0.0, 1.0);
        };
        Signal body = brown(whiteNoise(rng, n));
        body = sweptFilter(
            body, Biquad::Kind::BandPass,
            [&](size_t i) { return 250.0 + 650.0 * gustAt(i) + 80.0 * sway(i); }, 1.2);
        scale(body, 1.0 / rms(body));
        Signal whistle = pink(whiteNoise(rng, n));
        whistle = sweptFilter(
            whistle, Biquad::Kind::BandPass,
            [&](size_t i) { return 700.0 + 500.0 * gustAt(i) + 120.0 * sway(i); }, 12.0);
        scale(whistle, 1.0 / rms(whistle));
        Signal& dst = ch == 0 ? out.left : out.right;
        for (size_t i = 0; i < n; ++i) {
            const double g = gustAt(i);
            dst[i] = (0.2 + 0.8 * g) * body[i] + 0.35 * g * g * whistle[i];
        }
    }
    return out;
}

Stereo nightCrickets() {
    Random rng(67);
    const size_t n = kLoopFrames;
    // A still night: a low murmur and a little air.
    Signal murmur = filtered(brown(whiteNoise(rng, n)), Biquad::Kind::LowPass, 250.0);
    scale(murmur, 0.05 / rms(murmur));
    Signal air = filtered(pink(whiteNoise(rng, n)), Biquad::Kind::HighPass, 1500.0);
    air = filtered(air, Biquad::Kind::LowPass, 7000.0);
    scale(air, 0.005 / rms(air));
    Stereo out(n);
    for (size_t i = 0; i < n; ++i) {
        out.left[i] = murmur[i] + air[i];
        out.right[i] = murmur[i] + air[(i + n / 3) % n];
    }
    // Crickets: each chirps a few pulses of its own pitch at its own steady rate, and rests
    // now and then.
    struct Cricket {
        double freq, chirpsPerLoop, pulses, pan, gain;
    };
    const std::vector<Cricket> crickets = {{4600.0, 66, 3, -0.5, 0.22},
                                           {4950.0, 51, 4, 0.6, 0.16},
                                           {4300.0, 78, 3, 0.1, 0.10},
                                           {5200.0, 40, 5, -0.8, 0.08}};
    for (const Cricket& c : crickets) {
        const double period = kLoopSeconds / c.chirpsPerLoop;
        const Drift mood(rng, 1, 3, 2);
        const double offset = rng.range(0.0, period);
        for (int k = 0; k < int(c.chirpsPerLoop); ++k) {
            const double t = offset + k * period;
            if (mood(size_t(t / kLoopSeconds * n) % n) < -0.45)
                continue; // resting
            for (int p = 0; p < int(c.pulses); ++p) {
                const double f = c.freq * rng.range(0.995, 1.005);
                Signal pulse = sweptTone(
                    0.016, [&](double) { return f; }, 0.15, 0.3);
                addPanned(out, t + p * 0.026, pulse, c.gain * rng.range(0.85, 1.0), c.pan);
            }
        }
    }
    return out;
}

// The alert: two bell-like notes a fifth apart, rung one after the other, padded with silence
// before and after so that no player cuts the ring.
Signal chime() {
    constexpr double kLead = 0.02, kTone = 1.1, kTail = 0.22;
    const auto n = size_t((kLead + kTone + kTail) * kRate);
    Signal s(n, 0.0);
    struct Partial {
        double ratio, gain, decay;
    };
    const std::array<Partial, 4> partials = {
        {{1.0, 1.0, 0.42}, {2.0, 0.32, 0.22}, {3.0, 0.10, 0.12}, {4.16, 0.05, 0.08}}};
    const std::array<std::pair<double, double>, 2> notes = {{{0.0, 880.0}, {0.16, 1318.51}}};
    for (const auto& [start, freq] : notes) {
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate - kLead - start;
            if (t < 0.0 || t > kTone - start)
                continue;
            const double attack = std::min(1.0, t / 0.004);
            // Eased to exact silence at the end of the tone.
            const double release = std::min(1.0, (kTone - start - t) / 0.15);
            double v = 0.0;
            for (const Partial& p : partials)
                v += p.gain * std::exp(-t / p.decay) * std::sin(2 * kPi * freq * p.ratio * t);
            s[i] += 0.5 * attack * release * release * v;
        }
    }
    return s;
}

// --- Output --------------------------------------------------------------------------------

void put32(std::FILE* f, uint32_t v) {
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
void put16(std::FILE* f, uint16_t v) {
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

bool writeWav(const std::string& path, const std::vector<const Signal*>& channels) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const auto frames = uint32_t(channels.front()->size());
    const auto count = uint16_t(channels.size());
    const uint32_t dataBytes = frames * count * 4;
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 3); // IEEE float
    put16(f, count);
    put32(f, kRate);
    put32(f, kRate * count * 4);
    put16(f, uint16_t(count * 4));
    put16(f, 32);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (const Signal* c : channels) {
            const float v = float((*c)[i]);
            std::fwrite(&v, 4, 1, f);
        }
    return std::fclose(f) == 0;
}

// Scales both channels so that the louder one has the given RMS, then rounds off the rare
// peaks (a crackle, the crest of a wave) well above it, so that every loop can be brought to one
// loudness with headroom to spare. The exact levelling is done by the script, by measurement.
void normalise(Stereo& s, double target) {
    const double g = target / std::max(rms(s.left), rms(s.right));
    const double ceiling = 5.0 * target;
    for (Signal* c : {&s.left, &s.right})
        for (auto& x : *c)
            x = ceiling * std::tanh(g * x / ceiling);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_sounds <output folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<std::pair<std::string, std::function<Stereo()>>> loops = {
        {"rain", rain},         {"ocean_waves", oceanWaves},
        {"campfire", campfire}, {"forest_birds", forestBirds},
        {"wind", wind},         {"night_crickets", nightCrickets}};
    for (const auto& [name, make] : loops) {
        Stereo s = make();
        normalise(s, 0.1);
        if (!writeWav(dir + "/" + name + ".wav", {&s.left, &s.right})) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
        std::printf("%s\n", name.c_str());
    }
    const Signal alert = chime();
    if (!writeWav(dir + "/notification.wav", {&alert}))
        return 1;
    std::printf("notification\n");
    return 0;
}
