// Scenes in a temporary archive for the loader tests: members written with
// the scene file writers, opened as scenePak (and globalPak), the world
// tables cleared before and freed after each test, and FatalError turned
// into an exception that carries the line it printed.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Films.h"
#include "scene/Hero.h"
#include "scene/Insertions.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "scene/SceneTables.h"
#include "script/Compiler.h"
#include "support/IoRecorder.h"
#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"
#include "tools/lib/Sound.h"

struct SceneFatal {
    int code;
};

inline void ThrowSceneFatal(int code) { throw SceneFatal{code}; }

class SceneTest : public ::testing::Test {
protected:
    SceneTest() : dir_("scene-load") {}

    void SetUp() override {
        ResetSceneTables();
        fatalExitHook = ThrowSceneFatal;
    }

    void TearDown() override {
        FreeSceneTables();
        fatalExitHook = nullptr;
        sceneLoadStepHook = nullptr;
    }

    // Writes the members into a new archive and opens it as scenePak (or
    // globalPak when global).
    void OpenScene(const std::vector<nbtools::PakMember>& members, bool global = false) {
        const std::string number = std::to_string(paks_++);
        const std::string path = dir_ / (global ? "GLOBAL.PAK" : "S" + number + ".PHK");
        ASSERT_TRUE(nbtools::WritePak(path, members));
        const int32_t slot = OpenPak(path.c_str(), nullptr);
        ASSERT_GE(slot, 0);
        (global ? globalPak : scenePak) = slot;
    }

    // Closes the scene archive in use (the next OpenScene replaces it).
    void CloseScene() {
        if (scenePak >= 0) ClosePak(scenePak);
        scenePak = -1;
    }

    // A scene file as a scrambled member.
    static nbtools::PakMember Text(const std::string& name, const std::string& text) {
        return nbtools::SceneTextMember(name, text);
    }

    // The line FatalError prints for f(), or "" when f returns normally.
    template <class F>
    static std::string FatalLine(F f) {
        ::testing::internal::CaptureStdout();
        bool fatal = false;
        try {
            f();
        } catch (const SceneFatal&) {
            fatal = true;
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        return fatal ? out : std::string();
    }

    IoRecorder io_;  // every archive error is declined and recorded
    TestDir dir_;
    int paks_ = 0;
};
