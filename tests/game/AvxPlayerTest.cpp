// The AVX film player on films made by the writer: every frame on the screen
// as written, the pacing, the repaint from the frame copy, the sound ring and
// its channel, overlays, the credits mode, and cut or hostile files that must
// end the film without reading or writing out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "game/AvxPlayer.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "sound/Buffering.h"
#include "sound/Device.h"
#include "support/DisplayFixture.h"
#include "support/IoRecorder.h"
#include "game/AvxFixture.h"
#include "tools/lib/Avx.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Picture.h"

namespace {

bool audioRunning = false;
uint32_t pumpTicks = 0;

// One 5 ms tick: the tick counter, and with sound the device plays 5 ms and
// the refill runs every 50 ms.
int32_t Tick() {
    ++pumpTicks;
    TickCounterTick();
    if (audioRunning) {
        platform::AudioHeadlessAdvance(pumpTicks % 2 ? 220 : 221);
        if (pumpTicks % 10 == 0) SoundTimerTick();
    }
    return 0;
}

uint32_t Rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

class AvxPlayerTest : public ::testing::Test {
protected:
    AvxPlayerTest() : dir_("avx-player") {}
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        platform::SetManualTime(true);
        ResetTimers();
        ResetSettings();
        ResetFiles();
        ResetFilmPlayer();
        config.soundOn = 0;
        config.DialogOnOff = 1;
        config.MusicVol = 40;
        pumpTicks = 0;
        audioRunning = false;
        ASSERT_EQ(InitTimers(Tick), 0);
    }
    void TearDown() override {
        ResetFilmPlayer();
        if (audioRunning) ShutdownSound();
        audioRunning = false;
        ShutdownTimers();
        ResetTimers();
        ResetFiles();
        ResetSound();
        platform::AudioHeadlessEnable(false);
        platform::SetManualTime(false);
    }
    void StartSound() {
        platform::AudioHeadlessEnable(true);
        ResetSound();
        ASSERT_EQ(InitSound(nullptr, Tick, 44100), 0);
        config.soundOn = 1;
        audioRunning = true;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string p = dir_ / name;
        EXPECT_TRUE(nbtools::WriteFileBytes(p, bytes));
        return p;
    }
    std::string WriteFilm(const std::string& name, const avxtest::Spec& s) {
        std::string error;
        const std::vector<uint8_t> bytes = nbtools::EncodeAvx(avxtest::MakeFilm(s), &error);
        EXPECT_FALSE(bytes.empty()) << error;
        return Write(name, bytes);
    }

    // Steps the film (one tick between steps) to its end; calls onFrame after
    // every step that decoded a frame, with the frame's number.
    template <class F>
    int Play(F onFrame, uint32_t maxSteps = 200000) {
        int n = 0, r = 1;
        uint32_t lastKey = 0;
        for (uint32_t i = 0; i < maxSteps && r == 1; ++i) {
            r = FilmStep();
            const uint32_t key = uint32_t(filmPlayer.groupsDone) << 16 | filmPlayer.frameInGroup;
            if (key != lastKey && filmPlayer.state == 0 && filmPlayer.frameInGroup > 0) {
                onFrame(n++);
                lastKey = key;
            }
            if (r == 1) Tick();
        }
        frames_ = n;
        return r;
    }
    int Play() {
        return Play([](int) {});
    }

    TestDir dir_;
    int frames_ = 0;
};

int ScreenMismatches(const testsupport::MemorySurface& s, const avxtest::Spec& spec, int n) {
    const std::vector<uint16_t> want = avxtest::ExpectedFrame(spec, n);
    int bad = 0;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            if (s.pixels[size_t(y) * BACK_BUFFER_WIDTH + x] != want[size_t(y) * spec.width + x]) ++bad;
    return bad;
}

TEST_F(AvxPlayerTest, EveryFrameShowsAsWritten) {
    struct Case {
        const char* what;
        bool pack, rgb;
        uint32_t blockBytes;
    } cases[] = {
        {"packed deltas, RGB565 palettes", true, false, 200000},
        {"plain deltas, RGB palettes", false, true, 200000},
        {"a few records a block", true, false, 20000},
    };
    for (const Case& c : cases) {
        testsupport::MemorySurface surface(0x0F0F);
        avxtest::Spec spec;
        spec.pack = c.pack;
        spec.rgb = c.rgb;
        spec.blockBytes = c.blockBytes;
        spec.groups = 3;
        const std::string path = WriteFilm("F.AVX", spec);
        ASSERT_EQ(FilmOpen(path.c_str(), 0), 1) << c.what;
        std::vector<uint32_t> at;
        int bad = 0;
        const int r = Play([&](int n) {
            bad += ScreenMismatches(surface, spec, n);
            at.push_back(pumpTicks);
        });
        EXPECT_EQ(r, 0) << c.what;
        EXPECT_EQ(frames_, 18) << c.what;
        EXPECT_EQ(bad, 0) << c.what;
        // 15 frames a second: 200 / 15 = 13 ticks a frame.
        EXPECT_EQ(filmPlayer.frameTicks, 13) << c.what;
        for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 13u) << c.what << " frame " << i;
        // The repaint draws the current frame from the frame copy.
        std::fill(surface.pixels.begin(), surface.pixels.end(), 0);
        EXPECT_EQ(FilmPresentFrame(), 0);
        EXPECT_EQ(ScreenMismatches(surface, spec, 17), 0) << c.what;
        EXPECT_EQ(FilmClose(), 1);
        EXPECT_EQ(FilmPresentFrame(), 1);  // no film open
    }
}

TEST_F(AvxPlayerTest, SoundFillsTheRingAheadOfThePictureOnChannelOne) {
    ASSERT_NO_FATAL_FAILURE(StartSound());
    testsupport::MemorySurface surface;
    avxtest::Spec spec;
    spec.groups = 3;
    spec.framesPerGroup = 30;  // 6 s: the ring wraps
    spec.sound = true;
    const std::string path = WriteFilm("S.AVX", spec);
    std::vector<uint8_t> file;
    ASSERT_TRUE(nbtools::ReadFileBytes(path, file));

    // The reference: the prefix and every frame's sound as one IMA stream.
    std::vector<uint8_t> body(file.begin() + 4 + 24, file.begin() + 4 + 110272);
    int left = 0;  // frames left in the group
    for (size_t b = 4 + 110272; b < file.size(); b += Rd32(&file[b])) {
        for (size_t r = b + 4; r < b + Rd32(&file[b]); r += Rd32(&file[r])) {
            size_t c = r + 4;
            if (left == 0) {
                left = file[c + 4] | file[c + 5] << 8;
                c += 20;
            }
            --left;
            for (;;) {
                const uint8_t type = file[c];
                c += Rd32(&file[c + 2]);
                if (type <= 2) break;
            }
            const uint32_t s = Rd32(&file[c]);
            body.insert(body.end(), file.begin() + c + 4, file.begin() + c + s);
        }
    }
    std::vector<uint8_t> ref(body.size() * 4);
    ImaDecoderState d;
    const PackedSoundHeader h = ReadPackedSoundHeader(&file[4]);
    d.header.codec = CODEC_IMA_STEREO;
    d.header.leftPredictor = h.leftPredictor;
    d.header.rightPredictor = h.rightPredictor;
    d.header.stepIndex = h.stepIndex;
    d.header.compressedLength = UINT32_MAX;
    d.header.loopPoint = UINT32_MAX;
    d.source = body.data();
    d.sourceSize = uint32_t(body.size());
    d.destination = ref.data();
    d.outputCount = uint32_t(ref.size());
    ImaDecodeStereo(d, false);

    config.DialogOnOff = 0;  // with sound on, no overlays
    ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
    bool playing = false, prefixOk = false;
    int bad = 0;
    uint32_t first = 0, last = 0;
    const int r = Play([&](int n) {
        playing = playing || IsChannelPlaying(FILM_CHANNEL);
        bad += ScreenMismatches(surface, spec, n);
        if (n == 0) {
            first = pumpTicks;
            // The prefix at the start of the ring (before the ring wraps over it).
            prefixOk = std::memcmp(filmRing, ref.data(), 440992) == 0;
        }
        last = pumpTicks;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(frames_, 90);
    EXPECT_EQ(bad, 0);
    EXPECT_TRUE(playing);
    // Paced by the sound: 6 s of film take about 6 s of ticks.
    EXPECT_NEAR(double(last - first), 89 * 13.0, 60.0);
    // Ring: the prefix at 0, then the frames' sound from 441000 on, wrapping.
    EXPECT_TRUE(prefixOk);
    const size_t fed = ref.size() - 440992;
    size_t mismatches = 0;
    // The first 441000 bytes after the prefix were overwritten by the wrap;
    // compare the latest ring's worth.
    for (size_t k = fed > 400000 ? fed - 400000 : 0; k < fed; ++k)
        if (filmRing[(441000 + k) % FILM_RING_BYTES] != ref[440992 + k]) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(filmPlayer.audioWritePos, (441000 + fed) % FILM_RING_BYTES);
    EXPECT_EQ(FilmClose(), 1);
    EXPECT_EQ(soundChannels[FILM_CHANNEL].buffer, 0u);  // channel freed
}

TEST_F(AvxPlayerTest, StallMutesTheSoundAndResumesWhenItComesRound) {
    ASSERT_NO_FATAL_FAILURE(StartSound());
    testsupport::MemorySurface surface;
    avxtest::Spec spec;
    spec.groups = 2;
    spec.framesPerGroup = 15;
    spec.sound = true;
    const std::string path = WriteFilm("L.AVX", spec);
    ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
    const int32_t normal = VolumeToDeviceUnits(2 * config.MusicVol), muted = VolumeToDeviceUnits(0);
    int r = 1;
    uint32_t stalledAt = 0, resumedAt = 0, stalledPos = 0;
    bool forced = false, mutedWhileStalled = true;
    for (uint32_t i = 0; i < 20000 && r == 1; ++i) {
        r = FilmStep();
        if (!forced && filmPlayer.state == 0 && filmPlayer.frameInGroup == 5) {
            forced = true;
            // As if the disc had stalled for half a second: far behind.
            for (int k = 0; k < 100; ++k) Tick();
            filmPlayer.deadline = -1000;
        }
        if (filmPlayer.stallCount >= 1000 && !stalledAt) {
            stalledAt = pumpTicks;
            stalledPos = filmPlayer.lastPlayPos;
        }
        if (stalledAt && !resumedAt) {
            int32_t v = 0;
            platform::AudioGetVolume(soundChannels[FILM_CHANNEL].buffer, &v);
            if (filmPlayer.stallCount >= 1000) mutedWhileStalled = mutedWhileStalled && v == muted;
            else {
                resumedAt = pumpTicks;
                EXPECT_EQ(v, normal);
                const uint32_t p = GetChannelPlayPosition(FILM_CHANNEL);
                EXPECT_LE(p > stalledPos ? p - stalledPos : stalledPos - p, 16384u);
            }
        }
        if (r == 1) Tick();
    }
    EXPECT_EQ(r, 0);
    ASSERT_NE(stalledAt, 0u);
    ASSERT_NE(resumedAt, 0u);
    EXPECT_TRUE(mutedWhileStalled);
    // The ring of 5 s comes round to the place of the last frame 5 s after it.
    EXPECT_NEAR(double(resumedAt - stalledAt), 900.0, 60.0);
    EXPECT_EQ(filmPlayer.groupsDone, 2);
}

// One overlay record: frames 2 to 4 of a group, at (10, 5), 8 x 4 pixels.
std::vector<uint8_t> OverlayList() {
    std::vector<uint8_t> v;
    for (uint16_t f : {2, 4, 10, 5, 0, 8, 4}) {
        v.push_back(uint8_t(f));
        v.push_back(uint8_t(f >> 8));
    }
    for (int i = 0; i < 32; ++i) {
        const uint16_t c = i == 0 ? 0 : 0xF800;  // the first pixel transparent
        v.push_back(uint8_t(c));
        v.push_back(uint8_t(c >> 8));
    }
    return v;
}

TEST_F(AvxPlayerTest, OverlayShowsFromItsFirstFrameUntilItsLast) {
    for (uint16_t dialog : {1, 0}) {  // sound off: drawn either way
        testsupport::MemorySurface surface;
        config.DialogOnOff = dialog;
        avxtest::Spec spec;
        spec.groups = 1;
        const std::string path = WriteFilm("O.AVX", spec);
        Write("O.DLG", OverlayList());
        ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
        std::vector<int> shown;
        bool keyed = true;
        Play([&](int n) {
            if (surface.at(11, 5) == 0xF800) shown.push_back(n + 1);
            keyed = keyed && (surface.at(10, 5) != 0xF800);
        });
        EXPECT_EQ(shown, (std::vector<int>{2, 3})) << dialog;
        EXPECT_TRUE(keyed);
        FilmClose();
    }
}

// The work area and the five buffers stay from one film to the next (the
// caller frees them) and the next film finds them clear.
TEST_F(AvxPlayerTest, TheNextFilmFindsTheKeptBuffersClear) {
    ASSERT_NO_FATAL_FAILURE(StartSound());
    avxtest::Spec spec;
    spec.groups = 1;
    spec.sound = true;
    const std::string path = WriteFilm("K.AVX", spec);
    Write("K.DLG", OverlayList());
    ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(FilmClose(), 1);
    const uint8_t* ring = filmRing;
    ASSERT_NE(ring, nullptr);
    const auto clear = [](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::all_of(b, b + n, [](uint8_t x) { return x == 0; });
    };
    EXPECT_FALSE(clear(filmRing, FILM_RING_BYTES));
    EXPECT_FALSE(clear(filmFrameCopy, FILM_FRAME_COPY_BYTES));

    const std::string cut = Write("CUT.AVX", std::vector<uint8_t>(8, 0));
    EXPECT_EQ(FilmOpen(cut.c_str(), 0), 1);
    EXPECT_EQ(filmRing, ring);
    EXPECT_TRUE(clear(filmWorkArea, FILM_WORK_AREA_BYTES));
    EXPECT_TRUE(clear(filmOverlay, FILM_OVERLAY_BYTES));
    EXPECT_TRUE(clear(filmUnpack, FILM_UNPACK_BYTES));
    EXPECT_TRUE(clear(filmRing, FILM_RING_BYTES));
    EXPECT_TRUE(clear(filmDecodeBuffer, FILM_DECODE_BYTES));
    EXPECT_TRUE(clear(filmFrameCopy, FILM_FRAME_COPY_BYTES));
    EXPECT_EQ(FilmStep(), -1);
    FilmClose();
    FilmFreeBuffers();
    EXPECT_EQ(filmRing, nullptr);
    EXPECT_EQ(filmWorkArea, nullptr);
}

// Credits-mode files beside the film: background, credits and cycle pictures.
void WriteCreditsFiles(const TestDir& dir, bool withCycle3) {
    nbtools::BmImage bg;
    bg.width = 640;
    bg.height = 480;
    bg.pixels.assign(640 * 480, 0x07E0);
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "C.BM", nbtools::EncodeBm(bg)));
    nbtools::PbmImage credits;
    credits.width = 640;
    credits.height = 480;
    credits.palette[1] = 0x001F;
    credits.indices.assign(640 * 480, 1);
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "credits.pbm", nbtools::EncodePbm(credits, true)));
    for (int i = 1; i <= (withCycle3 ? 3 : 2); ++i) {
        nbtools::PbmImage c;
        c.width = 20;
        c.height = 10;
        c.palette[1] = uint16_t(0x1000 * i);
        c.indices.assign(200, 1);
        ASSERT_TRUE(nbtools::WriteFileBytes(dir / ("cykl" + std::to_string(i) + ".bm"), nbtools::EncodePbm(c, false)));
    }
}

TEST_F(AvxPlayerTest, CreditsModeChangesTheBackgroundAndCyclesThePictures) {
    testsupport::MemorySurface surface;
    avxtest::Spec spec;
    spec.groups = 21;
    spec.framesPerGroup = 3;
    spec.width = 32;
    spec.height = 16;
    const std::string path = WriteFilm("C.AVX", spec);
    ASSERT_NO_FATAL_FAILURE(WriteCreditsFiles(dir_, false));
    EXPECT_EQ(FilmOpen(path.c_str(), 2), -1);  // cykl3.bm missing
    ASSERT_NO_FATAL_FAILURE(WriteCreditsFiles(dir_, true));
    ASSERT_EQ(FilmOpen(path.c_str(), 2), 1);
    std::vector<uint16_t> background, cycle;
    int frameBad = 0;
    const int r = Play([&](int n) {
        cycle.push_back(surface.at(40, 5));  // before the repaint, which draws the background
        FilmPresentFrame();
        background.push_back(surface.at(300, 300));
        const int g = n / 3;
        if (g != 7) frameBad += ScreenMismatches(surface, spec, n);
    });
    EXPECT_EQ(r, 0);
    ASSERT_EQ(frames_, 63);
    EXPECT_EQ(frameBad, 0);
    EXPECT_EQ(background[11], 0x07E0);  // group 3: the film's background
    EXPECT_EQ(background[12], 0x001F);  // group 4 on: the credits picture
    EXPECT_EQ(background[62], 0x001F);
    EXPECT_EQ(cycle[20], 0x001F);
    // Groups 7 to 18: the cycle picture of the frame number modulo 3, and
    // the first one stays in the background from group 7 on.
    EXPECT_EQ(cycle[21], 0x2000);
    EXPECT_EQ(cycle[22], 0x3000);
    EXPECT_EQ(cycle[23], 0x1000);
    EXPECT_EQ(cycle[55], 0x3000);
    EXPECT_EQ(cycle[58], 0x1000);
    FilmClose();
    EXPECT_EQ(filmBackground, nullptr);
}

TEST_F(AvxPlayerTest, CreditsSoundFadesOutInTheTwentiethGroup) {
    ASSERT_NO_FATAL_FAILURE(StartSound());
    testsupport::MemorySurface surface;
    avxtest::Spec spec;
    spec.groups = 21;
    spec.framesPerGroup = 4;
    spec.width = 32;
    spec.height = 16;
    spec.fps = 20;
    spec.sound = true;
    const std::string path = WriteFilm("C.AVX", spec);
    ASSERT_NO_FATAL_FAILURE(WriteCreditsFiles(dir_, true));
    ASSERT_EQ(FilmOpen(path.c_str(), 2), 1);
    std::vector<int32_t> volumes;
    const int r = Play([&](int n) {
        if (n / 4 != 19) return;
        int32_t v = 0;
        platform::AudioGetVolume(soundChannels[FILM_CHANNEL].buffer, &v);
        volumes.push_back(v);
    });
    EXPECT_EQ(r, 0);
    // 2 x MusicVol x (frames - frame) / frames: 60, 40, 20, 0.
    std::vector<int32_t> want;
    for (int v : {60, 40, 20, 0}) want.push_back(VolumeToDeviceUnits(v));
    EXPECT_EQ(volumes, want);
}

TEST_F(AvxPlayerTest, HeaderWhoseFourthByteIsNot16IsRefused) {
    avxtest::Spec spec;
    const std::string path = WriteFilm("H.AVX", spec);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(nbtools::ReadFileBytes(path, bytes));
    bytes[3] = 8;
    Write("H.AVX", bytes);
    ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
    EXPECT_EQ(FilmStep(), -1);
    EXPECT_EQ(FilmClose(), 1);
    EXPECT_EQ(FilmOpen((dir_ / "MISSING.AVX").c_str(), 0), -1);
}

TEST_F(AvxPlayerTest, CutFilmsEndCleanly) {
    testsupport::MemorySurface surface;
    avxtest::Spec spec;
    spec.blockBytes = 20000;
    const std::string path = WriteFilm("T.AVX", spec);
    std::vector<uint8_t> whole;
    ASSERT_TRUE(nbtools::ReadFileBytes(path, whole));
    // Cut in the header, the prefix or the first block: refused; cut right
    // after the prefix: a film without frames.
    const struct {
        size_t cut;
        int want;
    } early[] = {{2, -1}, {3000, -1}, {110276, 0}, {110279, -1}, {110290, -1}};
    for (const auto& c : early) {
        Write("T.AVX", std::vector<uint8_t>(whole.begin(), whole.begin() + c.cut));
        ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
        EXPECT_EQ(Play(), c.want) << c.cut;
        EXPECT_EQ(frames_, 0);
        FilmClose();
    }
    // Cut inside the frames: the frames before the cut play, then the film ends.
    for (size_t cut = 110300; cut < whole.size(); cut += 997) {
        Write("T.AVX", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
        int bad = 0;
        const int r = Play([&](int n) { bad += ScreenMismatches(surface, spec, n); });
        EXPECT_NE(r, 1) << cut;
        EXPECT_EQ(bad, 0) << cut;
        EXPECT_LT(frames_, 12) << cut;
        FilmClose();
    }
}

TEST_F(AvxPlayerTest, DamagedFilmsNeverLeaveTheirBuffers) {
    testsupport::MemorySurface surface;
    avxtest::Spec spec;
    spec.framesPerGroup = 4;
    spec.blockBytes = 12000;
    const std::string path = WriteFilm("D.AVX", spec);
    std::vector<uint8_t> whole;
    ASSERT_TRUE(nbtools::ReadFileBytes(path, whole));
    std::mt19937 rng(11);
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = whole;
        const int flips = 1 + int(rng() % 6);
        for (int i = 0; i < flips; ++i) {
            const size_t at = 110276 + rng() % (bytes.size() - 110276);
            bytes[at] = round % 3 == 0 ? uint8_t(0xFF) : uint8_t(rng());
        }
        Write("D.AVX", bytes);
        ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
        EXPECT_NE(Play([](int) {}, 50000), 1) << round;
        FilmClose();
    }
}

// A film of one hand-made record after a valid header and prefix.
std::vector<uint8_t> OneRecordFilm(const std::vector<uint8_t>& recordBody) {
    std::vector<uint8_t> f = {1, 0, 0, 16};
    f.resize(4 + 110272, 0);
    f[4] = CODEC_IMA_STEREO;
    std::vector<uint8_t> rec;
    Put32(rec, uint32_t(recordBody.size() + 4));
    rec.insert(rec.end(), recordBody.begin(), recordBody.end());
    Put32(f, uint32_t(rec.size() + 4));
    f.insert(f.end(), rec.begin(), rec.end());
    return f;
}

std::vector<uint8_t> GroupHeader(uint16_t frames, uint16_t width, uint16_t fps) {
    std::vector<uint8_t> g(20, 0);
    g[4] = uint8_t(frames);
    g[6] = uint8_t(width);
    g[7] = uint8_t(width >> 8);
    g[10] = uint8_t(fps);
    g[14] = 1;
    return g;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

std::vector<uint8_t> Chunk(uint8_t type, uint32_t len, std::vector<uint8_t> payload) {
    std::vector<uint8_t> c = {type, 0};
    Put32(c, len);
    c.insert(c.end(), payload.begin(), payload.end());
    return c;
}

std::vector<uint8_t> Sound(uint32_t s, size_t bytes) {
    std::vector<uint8_t> v;
    v.reserve(4 + bytes);  // grown from four bytes, g++ 12 warns (-Wstringop-overflow) in resize
    Put32(v, s);
    v.resize(4 + bytes, 0);
    return v;
}

// A delta {total, start, packets} for chunk type 1 (size field = chunk length).
std::vector<uint8_t> PlainDelta(uint32_t start, std::vector<uint8_t> packets) {
    std::vector<uint8_t> c = {1, 0};
    Put32(c, uint32_t(10 + packets.size()));
    Put32(c, start);
    c.insert(c.end(), packets.begin(), packets.end());
    return c;
}

TEST_F(AvxPlayerTest, CraftedRecordsAreRefused) {
    testsupport::MemorySurface surface;
    const std::vector<uint8_t> okDelta = PlainDelta(0, {0, 3, 9, 9, 9});
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int want;
    } cases[] = {
        {"a good frame", Cat({GroupHeader(1, 64, 10), okDelta, Sound(12, 8)}), 0},
        {"frame rate 0", Cat({GroupHeader(1, 64, 0), okDelta, Sound(12, 8)}), -1},
        {"width over 1024", Cat({GroupHeader(1, 2000, 10), okDelta, Sound(12, 8)}), -1},
        {"width 0", Cat({GroupHeader(1, 0, 10), okDelta, Sound(12, 8)}), -1},
        {"chunk length 0", Cat({GroupHeader(1, 64, 10), Chunk(7, 0, {}), okDelta, Sound(12, 8)}), -1},
        {"chunk past the record", Cat({GroupHeader(1, 64, 10), Chunk(7, 900, {}), Sound(12, 8)}), -1},
        {"short palette", Cat({GroupHeader(1, 64, 10), Chunk(4, 100, std::vector<uint8_t>(94, 1)), okDelta,
                                Sound(12, 8)}),
         -1},
        {"delta past the frame", Cat({GroupHeader(1, 64, 10), PlainDelta(64 * 480 - 2, {0, 3, 1, 1, 1}), Sound(12, 8)}),
         -1},
        {"delta start past the frame", Cat({GroupHeader(1, 64, 10), PlainDelta(64 * 480 + 5, {}), Sound(12, 8)}), -1},
        {"delta run past its data", Cat({GroupHeader(1, 64, 10), PlainDelta(0, {0, 200, 1}), Sound(12, 8)}), -1},
        {"packed delta that does not unpack", Cat({GroupHeader(1, 64, 10), Chunk(2, 14, {0xFF, 0, 0, 0, 0, 0, 0, 0}),
                                                   Sound(12, 8)}),
         -1},
        {"sound past the record", Cat({GroupHeader(1, 64, 10), okDelta, Sound(5000, 8)}), -1},
        {"sound shorter than its length", Cat({GroupHeader(1, 64, 10), okDelta, Sound(2, 8)}), -1},
        {"no picture chunk", Cat({GroupHeader(1, 64, 10), Chunk(9, 6, {})}), -1},
        {"group of 0 frames", Cat({GroupHeader(0, 64, 10), okDelta, Sound(12, 8)}), -1},
    };
    for (const Case& c : cases) {
        const std::string path = Write("X.AVX", OneRecordFilm(c.body));
        ASSERT_EQ(FilmOpen(path.c_str(), 0), 1) << c.what;
        EXPECT_EQ(Play([](int) {}, 20000), c.want) << c.what;
        // A refused group header is not taken: the repaint before the close
        // stays inside the frame copy.
        EXPECT_LE(filmPlayer.frameWidth, FILM_MAX_WIDTH) << c.what;
        FilmPresentFrame();
        FilmClose();
    }
    // A block larger than the work area is refused before it is read.
    std::vector<uint8_t> big = OneRecordFilm(Cat({GroupHeader(1, 64, 10), okDelta, Sound(12, 8)}));
    big[4 + 110272 + 2] = 0x20;  // block length about 2 MB
    const std::string path = Write("B.AVX", big);
    ASSERT_EQ(FilmOpen(path.c_str(), 0), 1);
    EXPECT_EQ(Play([](int) {}, 2000), -1);
    FilmClose();
}

TEST_F(AvxPlayerTest, DeltaCheckFollowsTheDecoder) {
    struct Case {
        std::vector<uint8_t> delta;
        uint32_t limit;
        bool fits;
    } cases[] = {
        {{8, 0, 0, 0, 0, 0, 0, 0}, 10, true},                     // empty
        {{12, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 2}, 10, true},        // a skip only, then a run at the end
        {{12, 0, 0, 0, 0, 0, 0, 0, 8, 2, 1, 1}, 10, true},        // run ends at the frame's end
        {{12, 0, 0, 0, 0, 0, 0, 0, 9, 2, 1, 1}, 10, false},       // one pixel past
        {{11, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1}, 10, false},          // run longer than the data
        {{9, 0, 0, 0, 0, 0, 0, 0, 1}, 10, false},                 // half a packet header
        {{40, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, 10, false},          // total past the buffer
        {{7, 0, 0, 0, 0, 0, 0, 0}, 10, false},                    // total below the header
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FilmDeltaFits(cases[i].delta.data(), cases[i].delta.size(), cases[i].limit), cases[i].fits) << i;
}

}  // namespace
