// The program's own binding code connects every hook, service and interface
// flag that a module's header leaves for another module to set. The binding
// points are read from the headers, so a new one without an entry here fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
// g++ 12 warns of an uninitialised std::function inside <regex> at -O2.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/Display.h"
#include "engine/Fatal.h"
#include "engine/GuiPoll.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/HotSpotBinding.h"
#include "game/ProgramBindings.h"
#include "game/StoryCommands.h"
#include "scene/DialogChoice.h"
#include "scene/FilmPlayer.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "script/Compiler.h"
#include "script/Executor.h"
#include "script/Random.h"
#include "platform/Audio.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "sound/Buffering.h"
#include "sound/Device.h"
#include "support/IoRecorder.h"
#include "support/ProgramStart.h"

namespace {

// Function pointers (extern or struct members), display hooks, and the
// members of InterfaceFlags, as the module headers declare them.
std::set<std::string> BindingPointsInHeaders() {
    const std::regex functionPointer(R"(^\s*(?:extern\s+)?[\w:<>\s\*]*?\(\*\s*(\w+)\)\s*\(.*\);)");
    const std::regex displayHook(R"(^\s*extern\s+DisplayHook\s+(\w+);)");
    const std::regex flagMember(R"(^\s+(?:const\s+)?\w+\*(?:\s*const\*)?\s+(\w+);)");
    std::set<std::string> found;
    for (const char* dir : {"engine", "sound", "scene", "script", "game"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(NOLT_SOURCE_DIR) + "/" + dir)) {
            if (entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            bool inFlags = false;
            for (std::string line; std::getline(in, line);) {
                line = line.substr(0, line.find("//"));
                while (!line.empty() && line.back() == ' ') line.pop_back();
                std::smatch m;
                if (line.rfind("struct InterfaceFlags", 0) == 0) inFlags = true;
                else if (inFlags && line.rfind("};", 0) == 0) inFlags = false;
                if (std::regex_match(line, m, functionPointer) || std::regex_match(line, m, displayHook) ||
                    (inFlags && std::regex_match(line, m, flagMember)))
                    found.insert(m[1]);
            }
        }
    }
    return found;
}

enum class Binding { ByProgram, ByWinMain, StaysEmpty };
struct Point {
    Binding binding;
    bool set;  // after the program's binding code ran
};

TEST(ProgramBindings, EveryBindingPointOfTheModulesIsBound) {
    // The program's start-up sets the shell's own hooks; nothing else may.
    afterPresentHook = nullptr;
    surfacesRestoredHook = nullptr;
    fatalShutdownHook = nullptr;
    TestDir dir("bindings");
    ASSERT_NO_FATAL_FAILURE(programstart::Start(dir.path() + "/"));
    const bool afterPresentSet = afterPresentHook == NoAfterPresent;
    const bool surfacesRestoredSet = surfacesRestoredHook == OnSurfacesRestored;
    const bool fatalShutdownSet = fatalShutdownHook == ShutdownGame;
    programstart::Stop();
    ResetShell();
    ResetTimers();
    ResetDisplay();
    platform::ResetWindow();
    platform::SetManualTime(false);
    fatalShutdownHook = nullptr;

    BindProgram();
    RegisterGameCommands();
    BindSessionModules();
    const InterfaceFlags& f = interfaceFlags;
    const ShellHooks& s = shellHooks;
    const ExecutorServices& e = executorServices;
    const auto P = Binding::ByProgram;
    const std::map<std::string, Point> table = {
        // The shell's services.
        {"installCrashHandler", {P, s.installCrashHandler != nullptr}},
        {"initInput", {P, s.initInput != nullptr}},
        {"shutdownInput", {P, s.shutdownInput != nullptr}},
        {"acquireInput", {P, s.acquireInput != nullptr}},
        {"initSound", {P, s.initSound != nullptr}},
        {"shutdownSound", {P, s.shutdownSound != nullptr}},
        {"pauseAllChannels", {P, s.pauseAllChannels != nullptr}},
        {"guiInit", {P, s.guiInit != nullptr}},
        {"mainMenu", {P, s.mainMenu != nullptr}},
        {"startGameSession", {P, s.startGameSession != nullptr}},
        {"drawCursor", {P, s.drawCursor != nullptr}},
        {"filmPresentFrame", {P, s.filmPresentFrame != nullptr}},
        {"fileDialogOpen", {P, s.fileDialogOpen != nullptr}},
        // The program's start-up sets these to the shell's own functions
        // (the top-level loop then puts drawCursor after the presents).
        {"afterPresentHook", {Binding::ByWinMain, afterPresentSet}},
        {"surfacesRestoredHook", {Binding::ByWinMain, surfacesRestoredSet}},
        {"fatalShutdownHook", {Binding::ByWinMain, fatalShutdownSet}},
        // The frame loop's keyboard.
        {"keyPressedOnce", {P, frameKeyboard.keyPressedOnce != nullptr}},
        {"isKeyDown", {P, frameKeyboard.isKeyDown != nullptr}},
        // The executor's services.
        {"printAt", {P, e.printAt != nullptr}},
        {"waitForChar", {P, e.waitForChar != nullptr}},
        {"drawHeroStanding", {P, e.drawHeroStanding != nullptr}},
        {"isPointInSceneArea", {P, e.isPointInSceneArea != nullptr}},
        {"hasInventoryItem", {P, e.hasInventoryItem != nullptr}},
        {"sceneSoundStillPlaying", {P, e.sceneSoundStillPlaying != nullptr}},
        // Hooks of single modules.
        {"soundMessageBox", {P, soundMessageBox != nullptr}},
        {"guiSliderMoved", {P, guiSliderMoved != nullptr}},
        {"guiPointerHotPoint", {P, guiPointerHotPoint != nullptr}},
        {"macroCompileTraceHook", {P, macroCompileTraceHook != nullptr}},
        {"inventorySlotUnderPointer", {P, inventorySlotUnderPointer != nullptr}},
        {"filmHideHeldItem", {P, filmHideHeldItem != nullptr}},
        {"hideInterfaceSprites", {P, heroFlowHooks.hideInterfaceSprites != nullptr}},
        // The interface flags and services of the hot spots and the cursor.
        {"clickArmed", {P, f.clickArmed != nullptr}},
        {"pointerActive", {P, f.pointerActive != nullptr}},
        {"talkActive", {P, f.talkActive != nullptr}},
        {"dialogActive", {P, f.dialogActive != nullptr}},
        {"remarkFaceUp", {P, f.remarkFaceUp != nullptr}},
        {"gameMenuOpen", {P, f.gameMenuOpen != nullptr}},
        {"actionPopupOpen", {P, f.actionPopupOpen != nullptr}},
        {"actionPanelOpen", {P, f.actionPanelOpen != nullptr}},
        {"aboutBoxOpen", {P, f.aboutBoxOpen != nullptr}},
        {"nameCaptionShown", {P, f.nameCaptionShown != nullptr}},
        {"heldItemPicture", {P, f.heldItemPicture != nullptr}},
        {"heldItemSprite", {P, f.heldItemSprite != nullptr}},
        {"remark", {P, f.remark != nullptr}},
        {"remarkWidth", {P, f.remarkWidth != nullptr}},
        {"sayRemark", {P, f.sayRemark != nullptr}},
        // Empty in the game, and why: game/ProgramBindings.cpp.
        {"inventoryStripOpen", {Binding::StaysEmpty, f.inventoryStripOpen != nullptr}},
        {"fatalExitHook", {Binding::StaysEmpty, fatalExitHook != nullptr}},
        {"pathTickSource", {Binding::StaysEmpty, pathTickSource != nullptr}},
        {"randomSource", {Binding::StaysEmpty, randomSource != nullptr}},
        {"resourceReadHook", {Binding::StaysEmpty, resourceReadHook != nullptr}},
        {"sceneLoadStepHook", {Binding::StaysEmpty, sceneLoadStepHook != nullptr}},
        {"runGlobalInsertion", {Binding::StaysEmpty, storyServices.runGlobalInsertion != nullptr}},
        {"gameOverMenu", {Binding::StaysEmpty, storyServices.gameOverMenu != nullptr}},
        {"closeCurtain", {Binding::StaysEmpty, storyServices.closeCurtain != nullptr}},
    };

    const std::set<std::string> points = BindingPointsInHeaders();
    EXPECT_GE(points.size(), 50u) << "the header scan found too little";
    for (const std::string& name : points)
        EXPECT_TRUE(table.count(name)) << name << " is declared for another module to set: bind it or say why not";
    for (const auto& [name, point] : table) {
        EXPECT_TRUE(points.count(name)) << name << " is no longer declared";
        if (point.binding != Binding::StaysEmpty) {
            EXPECT_TRUE(point.set) << name << " is not bound";
        }
        if (point.binding == Binding::StaysEmpty) {
            EXPECT_FALSE(point.set) << name << " should stay empty";
        }
    }
}

// Each module binds its own interface flags into the one table the hot spots
// and the cursor read, and leaves the others' as they are: a flag bound
// before the session's bindings survives them, and binding the hot spots
// again changes nothing the other modules bound.
TEST(ProgramBindings, EachModuleBindsItsOwnInterfaceFlagsAndKeepsTheOthers) {
    static_assert(std::has_unique_object_representations_v<InterfaceFlags>);
    BindProgram();
    RegisterGameCommands();
    interfaceFlags = {};
    const uint8_t stripOpen = 0;
    interfaceFlags.inventoryStripOpen = &stripOpen;
    BindSessionModules();
    EXPECT_EQ(interfaceFlags.inventoryStripOpen, &stripOpen);
    EXPECT_NE(interfaceFlags.aboutBoxOpen, nullptr);
    const InterfaceFlags bound = interfaceFlags;
    BindHotSpotsToGame();
    EXPECT_EQ(std::memcmp(&bound, &interfaceFlags, sizeof bound), 0) << "a binding was lost or changed";
    EXPECT_EQ(interfaceFlags.sayRemark, bound.sayRemark);
    EXPECT_EQ(interfaceFlags.gameMenuOpen, bound.gameMenuOpen);
    interfaceFlags.inventoryStripOpen = nullptr;
}

// The sound layer's boxes come from its refill thread with a channel lock
// held; through the program's binding each one waits for the main thread's
// next message pass and is shown there, headless with its default answer on
// stderr, and none is lost.
TEST(ProgramBindings, ASoundBoxFromTheRefillThreadIsShownAtTheNextMessagePass) {
    platform::SetMessageBoxProvider(nullptr);
    TestDir dir("soundbox");
    ASSERT_NO_FATAL_FAILURE(programstart::Start(dir.path() + "/", true, false));
    ASSERT_EQ(soundAvailable, 1);
    for (int i = 0; i < 10 && platform::PeekMessage(); ++i) PumpMessages();
    ASSERT_EQ(appActive.load(), 1u);

    // A sound longer than its ring, so each tick after the device played on
    // writes the next part.
    const std::vector<uint8_t> sound(4 * 88200, 0);
    ASSERT_EQ(PlayChannel(1, sound.data(), uint32_t(sound.size()), 0, 0, 0x1811, 22050, 127, 0), 0);
    // While the buffer is locked here the refill's own lock fails: the
    // " DSERR_INVALIDCALL" box.
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(platform::AudioLock(soundChannels[1].buffer, 0, 4, &p1, &n1, &p2, &n2), platform::AUDIO_OK);
    testing::internal::CaptureStderr();
    platform::AudioHeadlessAdvance(2205);
    // Two more starts of the refill tick: one whole tick ran after the advance.
    uint64_t last = timerSlotCallStart[TIMER_SLOT_SOUND].load();
    int starts = 0;
    for (int waited = 0; starts < 2 && waited < 10000; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const uint64_t now = timerSlotCallStart[TIMER_SLOT_SOUND].load();
        if (now != last) ++starts;
        last = now;
    }
    EXPECT_EQ(platform::AudioUnlock(soundChannels[1].buffer, p1, n1, p2, n2), platform::AUDIO_OK);
    const std::string duringTick = testing::internal::GetCapturedStderr();
    ASSERT_EQ(starts, 2) << "the refill tick does not run";
    EXPECT_EQ(duringTick.find("DSERR"), std::string::npos) << "shown on the refill thread:\n" << duringTick;

    testing::internal::CaptureStderr();
    PumpMessages();
    const std::string firstPass = testing::internal::GetCapturedStderr();
    EXPECT_NE(firstPass.find("Message\n DSERR_INVALIDCALL\n"), std::string::npos) << firstPass;
    testing::internal::CaptureStderr();
    PumpMessages();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("DSERR"), std::string::npos) << "shown once";

    programstart::Stop();
    platform::ResetWindow();
}

}  // namespace
