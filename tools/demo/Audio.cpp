/*
 * Makes every sound of the demo as 16-bit samples. Spoken lines come from the espeak-ng program,
 * with a sine tone whenever speech is off or fails. Effects are computed sample by sample from
 * sines, decaying envelopes and seeded noise at 22050 Hz. The two music pieces are made by a Mixer
 * that adds notes into double-precision stereo buffers at 44100 Hz and then scales them to a fixed
 * peak. Speak reuses two scratch files in the options' temporary directory on every call, and the
 * process-wide warnedNoSpeech flag limits its failure notice to one line.
 */
#include "tools/demo/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/demo/Canvas.h"
#include "tools/lib/Sound.h"

namespace demo {
namespace {

constexpr double PI = 3.14159265358979;
constexpr int RATE = 22050;
constexpr int MUSIC_RATE = 44100;

int16_t Clip(double v) { return int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32000)); }

// A sine at 0.3 of full scale whose envelope rises over the first 25 ms and falls over the last 50
// ms; 0.4 s gives 8820 samples.
std::vector<int16_t> Tone(double seconds, double freq) {
    std::vector<int16_t> s(size_t(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        const double env = std::min(1.0, t * 40) * std::min(1.0, (seconds - t) * 20);
        s[i] = Clip(0.3 * env * std::sin(2 * PI * freq * t));
    }
    return s;
}

// Set by the first failed espeak-ng run and never cleared, so later failures fall back to tones
// without a message.
bool warnedNoSpeech = false;

}  // namespace

std::vector<int16_t> ResampleTo22050(const std::vector<int16_t>& in, uint32_t rate) {
    if (rate == RATE || in.empty()) return in;
    // Each output sample lies step input samples after the previous one and blends the two input
    // samples around it. From 44100 Hz the step is 2, so 1000 samples become 500 and out[i] is
    // exactly in[2i].
    const double step = double(rate) / RATE;
    const size_t n = size_t(double(in.size()) / step);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double pos = i * step;
        const size_t a = size_t(pos);
        // b is held at the last sample so the final blend never reads past the end; since i*step
        // stays below in.size(), a is always a valid index.
        const size_t b = std::min(a + 1, in.size() - 1);
        const double f = pos - double(a);
        out[i] = int16_t(std::lround(in[a] * (1 - f) + in[b] * f));
    }
    return out;
}

std::vector<int16_t> Speak(const std::string& utf8, Voice voice, const Options& options) {
    namespace fs = std::filesystem;
    // Allows 0.06 s per byte of UTF-8, kept within 0.4 to 4 s: 20 bytes give 1.2 s and 100 bytes
    // give 4 s.
    const double fallbackSeconds = std::clamp(0.06 * double(utf8.size()), 0.4, 4.0);
    if (!options.speech) return Tone(fallbackSeconds, voice == Voice::Hero ? 180 : 240);
    // Only 'D' and 'P' are told apart; any other language letter speaks British English.
    const char* lang = options.language == 'D' ? "de" : options.language == 'P' ? "pl" : "en-gb";
    const char* variant = voice == Voice::Hero ? "+m3" : voice == Voice::Guard ? "+m7" : "+f2";
    const int pitch = voice == Voice::Hero ? 42 : voice == Voice::Guard ? 30 : 55;
    const fs::path text = fs::path(options.tempDir) / "line.txt";
    const fs::path wav = fs::path(options.tempDir) / "line.wav";
    std::error_code ec;
    // Removing the previous line's WAV first keeps a failed run from handing that old file back as
    // this line's speech.
    fs::remove(wav, ec);
    if (!nbtools::WriteFileBytes(text.string(), std::vector<uint8_t>(utf8.begin(), utf8.end())))
        return Tone(fallbackSeconds, 200);
    // The scratch paths hold no text of the lines, so the command line is fixed.
    const std::string cmd = std::string("espeak-ng -b 1 -s 150 -p ") + std::to_string(pitch) + " -v " + lang +
                            variant + " -w '" + wav.string() + "' -f '" + text.string() + "' 2>/dev/null";
    std::vector<uint8_t> bytes;
    nbtools::WavData data;
    // Any failure (a non-zero status, no readable or parsable WAV, or more than one channel) gives
    // the voice's fallback tone.
    if (std::system(cmd.c_str()) != 0 || !nbtools::ReadFileBytes(wav.string(), bytes) ||
        !nbtools::ParseWav(bytes, data) || data.channels != 1) {
        if (!warnedNoSpeech) {
            std::fprintf(stderr, "nbdemo: espeak-ng is not available, the spoken lines are tones\n");
            warnedNoSpeech = true;
        }
        return Tone(fallbackSeconds, voice == Voice::Hero ? 180 : 240);
    }
    std::vector<int16_t> s = ResampleTo22050(data.Samples16(), data.rate);
    // Trim the silence espeak-ng leaves at the ends, keeping a short lead.
    size_t a = 0, b = s.size();
    while (a < b && std::abs(s[a]) < 200) ++a;
    while (b > a && std::abs(s[b - 1]) < 200) --b;
    // Keeps 600 samples (about 27 ms) before the first sample louder than 200 and up to 1500
    // (about 68 ms) after the last one. A line with no loud sample leaves a at the end, so at most
    // its last 600 samples are kept.
    a = a > 600 ? a - 600 : 0;
    b = std::min(s.size(), b + 1500);
    return std::vector<int16_t>(s.begin() + long(a), s.begin() + long(b));
}

// Variant 0 and any other value differ in seed, filter strength and thump pitch (80 or 95 Hz). The
// noise goes through a one-pole low-pass, where lp moves a fixed fraction of the way toward each
// new value, under a 1/600 s attack and a fast exponential decay.
std::vector<int16_t> Footstep(int variant) {
    Random r(variant ? 77 : 31);
    const double len = 0.14;
    std::vector<int16_t> s(size_t(len * RATE));
    double lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        const double noise = r.Range(-1, 1);
        lp += (noise - lp) * (variant ? 0.18 : 0.12);
        const double env = std::exp(-t * 38) * std::min(1.0, t * 600);
        const double thump = std::sin(2 * PI * (variant ? 95 : 80) * t) * std::exp(-t * 30);
        s[i] = Clip((0.9 * lp + 0.5 * thump) * env);
    }
    return s;
}

std::vector<int16_t> DoorSound() {
    Random r(5);
    const double len = 1.1;
    std::vector<int16_t> s(size_t(len * RATE));
    double phase = 0, lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        // A creak that rises, then the thump of the door against the wall.
        const double f = 300 + 260 * t + 40 * std::sin(2 * PI * 7 * t);
        phase += 2 * PI * f / RATE;
        // A narrow pulse, 1 while the phase is within its first half radian and -0.2 otherwise,
        // shaped by a half sine over the first 0.8 s and silent after that.
        const double creak = (std::fmod(phase, 2 * PI) < 0.5 ? 1.0 : -0.2) * (t < 0.8 ? std::sin(PI * t / 0.8) : 0);
        lp += (r.Range(-1, 1) - lp) * 0.1;
        const double thump = t > 0.82 ? (std::sin(2 * PI * 70 * (t - 0.82)) + lp) * std::exp(-(t - 0.82) * 18) : 0;
        s[i] = Clip(0.25 * creak + 0.7 * thump);
    }
    return s;
}

std::vector<int16_t> BirdSound() {
    std::vector<int16_t> s(size_t(0.7 * RATE));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        // Chirps start every 0.17 s and sound for 0.12 s. Each sweeps up by 1400 Hz and back and
        // starts 150 Hz above the one before. The fifth chirp starts at 0.68 s and is cut off by
        // the end of the buffer.
        const int chirp = int(t / 0.17);
        const double ct = t - chirp * 0.17;
        const double f = 2600 + 1400 * std::sin(PI * ct / 0.12) + chirp * 150;
        phase += 2 * PI * f / RATE;
        const double env = ct < 0.12 ? std::sin(PI * ct / 0.12) : 0;
        s[i] = Clip(0.35 * env * std::sin(phase));
    }
    return s;
}

std::vector<int16_t> TickSound() {
    std::vector<int16_t> s(size_t(0.08 * RATE));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        s[i] = Clip(0.6 * std::sin(2 * PI * 1800 * t) * std::exp(-t * 90));
    }
    return s;
}

std::vector<int16_t> ChimeSound() {
    std::vector<int16_t> s(size_t(0.6 * RATE));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        // 880 Hz with partials at 1.5 and 2 times that frequency; the sum peaks at 1.75, so after
        // the 0.3 gain it stays inside Clip's range.
        const double v = std::sin(2 * PI * 880 * t) + 0.5 * std::sin(2 * PI * 1320 * t) + 0.25 * std::sin(2 * PI * 1760 * t);
        s[i] = Clip(0.3 * v * std::exp(-t * 6) * std::min(1.0, t * 300));
    }
    return s;
}

std::vector<int16_t> ThudSound() {
    Random r(9);
    std::vector<int16_t> s(size_t(0.35 * RATE));
    double lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        lp += (r.Range(-1, 1) - lp) * 0.06;
        s[i] = Clip((std::sin(2 * PI * 60 * t) * 0.8 + lp * 1.5) * std::exp(-t * 14));
    }
    return s;
}

namespace {

// A small synthesiser for the two pieces: notes of a few voices mixed into
// a stereo buffer.
struct Mixer {
    // Sums of all notes, one double per frame and channel, sized once; nothing is clipped until
    // Interleaved.
    std::vector<double> left, right;
    explicit Mixer(double seconds) : left(size_t(seconds * MUSIC_RATE)), right(left.size()) {}

    // Equal temperament from note 69 at 440 Hz: 57 gives 220 Hz and 45 gives 110 Hz.
    static double Freq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

    // kind 0: plucked (decaying harmonics), 1: soft pad, 2: bass, 3: bell
    void Note(int kind, int midi, double start, double len, double gain, double pan) {
        const double f = Freq(midi);
        const size_t a = size_t(start * MUSIC_RATE), n = size_t(len * MUSIC_RATE);
        // A note running past the end of the buffer is cut off there.
        for (size_t i = 0; i < n && a + i < left.size(); ++i) {
            const double t = double(i) / MUSIC_RATE;
            double v = 0;
            switch (kind) {
                case 0:
                    v = (std::sin(2 * PI * f * t) + 0.4 * std::sin(4 * PI * f * t) + 0.15 * std::sin(6 * PI * f * t)) *
                        std::exp(-t * 3.5);
                    break;
                case 1: {
                    const double env = std::min(1.0, t / 0.25) * std::min(1.0, (len - t) / 0.3);
                    v = (std::sin(2 * PI * f * t) + 0.3 * std::sin(2 * PI * f * 2.003 * t) +
                         0.2 * std::sin(2 * PI * f * 0.997 * t)) *
                        env * 0.5;
                    break;
                }
                case 2:
                    v = (std::sin(2 * PI * f * t) + 0.25 * std::sin(4 * PI * f * t)) * std::exp(-t * 2.2) *
                        std::min(1.0, t * 200);
                    break;
                case 3:
                    v = (std::sin(2 * PI * f * t) + 0.6 * std::sin(2 * PI * f * 2.76 * t)) * std::exp(-t * 4);
                    break;
            }
            // Every kind also fades over its last 1/60 s. A pan of -1 puts the note all left and 1
            // puts it all right, while 0 gives each channel the note at full gain.
            v *= gain * std::min(1.0, (len - t) * 60);
            left[a + i] += v * (1 - pan) ;
            right[a + i] += v * (1 + pan);
        }
    }

    std::vector<int16_t> Interleaved() const {
        // Scales so that the louder channel's peak lands at 0.85 of Clip's range, about 27200; the
        // tiny starting peak avoids dividing by zero on silence.
        double peak = 1e-9;
        for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        const double g = 0.85 / peak;
        std::vector<int16_t> out(left.size() * 2);
        for (size_t i = 0; i < left.size(); ++i) {
            out[2 * i] = Clip(left[i] * g);
            out[2 * i + 1] = Clip(right[i] * g);
        }
        return out;
    }
};

}  // namespace

std::vector<int16_t> TitleMusic() {
    // A minor, 90 beats a minute: Am F C G, twice, with a melody on top.
    const double beat = 60.0 / 90;
    const int bars = 8;
    Mixer m(bars * 4 * beat);
    static const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    static const int roots[4] = {45, 41, 48, 43};
    static const int melody[8][4] = {{76, 72, 74, 76}, {77, 76, 72, 69}, {72, 74, 76, 79}, {79, 77, 74, 71},
                                     {76, 77, 79, 81}, {81, 77, 76, 72}, {72, 71, 72, 76}, {74, 71, 69, 69}};
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        const int c = bar % 4;
        for (int k = 0; k < 3; ++k) m.Note(1, chords[c][k], t0, 4 * beat, 0.18, k - 1.0 * 0.4);
        // The bass plays the root for two beats, then the note seven semitones above it for two.
        m.Note(2, roots[c], t0, 2 * beat, 0.5, 0);
        m.Note(2, roots[c] + 7, t0 + 2 * beat, 2 * beat, 0.4, 0);
        for (int k = 0; k < 4; ++k) m.Note(0, melody[bar][k], t0 + k * beat, beat * 1.5, 0.3, 0.3);
        // Eight half-beat bell notes an octave above the chord, cycling through its three notes.
        for (int k = 0; k < 8; ++k) m.Note(3, chords[c][k % 3] + 12, t0 + k * beat / 2, beat / 2, 0.05, -0.5);
    }
    return m.Interleaved();
}

std::vector<int16_t> TavernMusic() {
    // A waltz in D major, 150 beats a minute.
    const double beat = 60.0 / 150;
    const int bars = 16;
    Mixer m(bars * 3 * beat);
    static const int roots[4] = {50, 55, 57, 50};
    static const int chords[4][3] = {{62, 66, 69}, {62, 67, 71}, {61, 64, 69}, {62, 66, 69}};
    static const int tune[16][3] = {{74, 76, 78}, {79, 78, 76}, {76, 73, 71}, {74, 74, 0},  {78, 79, 81},
                                    {83, 81, 79}, {78, 76, 73}, {74, 0, 0},   {81, 79, 78}, {79, 78, 76},
                                    {76, 78, 79}, {78, 76, 74}, {74, 76, 78}, {79, 81, 83}, {81, 76, 73},
                                    {74, 0, 0}};
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 3 * beat;
        // Each chord holds for two bars, so the four chords fill 8 bars and repeat once.
        const int c = (bar / 2) % 4;
        m.Note(2, roots[c], t0, beat * 1.2, 0.55, 0);
        for (int b = 1; b < 3; ++b)
            for (int k = 0; k < 3; ++k) m.Note(0, chords[c][k], t0 + b * beat, beat * 0.8, 0.1, -0.4);
        for (int k = 0; k < 3; ++k)
            if (tune[bar][k]) m.Note(0, tune[bar][k] + 12, t0 + k * beat, beat * 1.3, 0.28, 0.35);
    }
    return m.Interleaved();
}

}  // namespace demo
