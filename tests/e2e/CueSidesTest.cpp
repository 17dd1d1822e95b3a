// A sound cue on channel 0 sounds on both sides: the cue of a film (RUNFILM),
// of a scene insertion line (RUNINSERTION) and of an element animation
// (ANIMAEFFECT), each started by a script of the scene in a whole headless
// game with the program's own bindings and sound device. What counts is the
// device's mixed stereo output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/Settings.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/ProgramBindings.h"
#include "platform/Audio.h"
#include "script/Runtime.h"
#include "sound/Device.h"
#include "sound/Effects.h"
#include "support/GameData.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"
#include "tools/lib/SceneFiles.h"
#include "tools/lib/Sound.h"

namespace {

using namespace session;

// 50 ms of a square wave.
std::vector<int16_t> Ding() {
    std::vector<int16_t> s(1102);
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 20) % 2 ? 8000 : -8000;
    return s;
}

// The first scene with a sound, a film, an insertion and an animation, each
// with a cue on channel 0, and a macro for each that starts it.
std::vector<testsupport::SceneFiles> Scenes() {
    std::vector<testsupport::SceneFiles> scenes = testsupport::TestScenes();
    testsupport::SceneFiles& s = scenes[0];
    const nbtools::SoundCueDef both{"DING.SND", 0, 0, 40};
    s.members.push_back(nbtools::SceneTextMember("SC001.SSD", nbtools::SsdText({"DING.WAV"})));
    s.members.push_back({"DING.PSD", nbtools::MakePackedSound(Ding())});

    nbtools::FilmDef film;
    film.name = "BELL";
    film.delay = 20;
    film.frames = {{{}, "F0.PBM"}, {{both}, "F1.PBM"}, {{}, "F0.PBM"}};
    s.members.push_back(nbtools::SceneTextMember("SC001.FCM", nbtools::FcmText({film})));

    nbtools::InsertionDef ins;
    ins.name = "DRINK";
    ins.lines = {{both, "F0.PBM", {6, 6, 20, 1000, 1000, 1000, 1000}}, {{}, "F1.PBM", {6, 6, 20, 1000, 1000, 1000, 1000}}};
    s.members.push_back(nbtools::SceneTextMember("SC001.ICS", nbtools::IcsText({ins})));
    for (const char* f : {"F0.PBM", "F1.PBM"}) s.members.push_back({f, nbtools::SolidPbm(12, 40, 1, 0x07E0)});

    nbtools::AnimaSection anima;
    anima.element = "KLUCZ.BM";
    nbtools::AnimaItem frame;
    frame.frame = "KLUCZ1.BM";
    anima.items = {frame};
    s.members.push_back({"KLUCZ1.BM", nbtools::SolidPicture(40, 30, 0x0400)});
    s.members.push_back(nbtools::SceneTextMember("SC001.ACI", nbtools::AciText({anima})));

    testsupport::SetMacros(s, "[PRE]\n  LET PREVAR 7\n"
                              "[FILM]\n  RUNFILM BELL 320 240 0\n"
                              "[INS]\n  RUNINSERTION NOLT DRINK 1.0 0 +\n"
                              "[ANI]\n  ANIMAEFFECT KLUCZ.BM 0 1 DING.SND 0 0 40\n"
                              "  ANIMA KLUCZ.BM 0 5 2 +\n");
    return scenes;
}

// The magnitude the device's next 50 ms put on the left and on the right.
std::pair<int64_t, int64_t> Sides() {
    platform::AudioHeadlessAdvance(2205);
    const std::vector<int16_t> out = platform::AudioHeadlessTakeOutput();
    int64_t left = 0, right = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        left += std::abs(out[i]);
        right += std::abs(out[i + 1]);
    }
    return {left, right};
}

class CueSidesTest : public ::testing::Test {
protected:
    CueSidesTest() : dir_("cue-sides") {}
    void SetUp() override {
        root_ = dir_.path() + "/";
        config.SFXVol = 64;
        config.RevStereoOnOff = 0;
        // With the headless sound device, as the program starts it.
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_, true));
        ASSERT_EQ(soundAvailable, 1);
        ASSERT_TRUE(testsupport::WriteGameData(root_, Scenes()));
    }
    void TearDown() override { StopHeadlessShell(); }

    IoRecorder io_;
    TestDir dir_;
    std::string root_;
};

TEST_F(CueSidesTest, ChannelZeroCuesSoundLeftAndRight) {
    const char* const macros[] = {"FILM", "INS", "ANI"};
    std::vector<Step> steps = {Frames(10)};
    for (const char* m : macros) {
        const std::string macro = m;
        steps.insert(steps.end(), {
            Do([] {
                for (int c = 1; c <= 4; ++c) FreeChannel(c);
                Sides();
            }),
            Do([macro] { StartMacroByName(macro.c_str()); }),
            // The right side always gets the cue; by then the left has it too.
            [] { return IsChannelPlaying(2) || IsChannelPlaying(4); },
            Do([macro] {
                // A hard-right channel leaks a trace to the left; both sides
                // playing the cue are about as loud.
                const auto [left, right] = Sides();
                EXPECT_GT(right, 0) << macro;
                EXPECT_GT(left, right / 2) << macro;
                EXPECT_GT(right, left / 2) << macro;
            }),
            Frames(3),
        });
    }
    EXPECT_EQ(PlaySession(std::move(steps), 20000), "");
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors, the first: " << io_.calls[0].name;
}

}  // namespace
