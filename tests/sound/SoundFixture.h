// A sound device on the headless backend in manual time: nothing mixes and no
// refill runs unless the test moves a cursor and calls the tick.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "sound/Buffering.h"
#include "sound/Device.h"
#include "sound/HeadlessSound.h"

inline int32_t NoPump() { return 0; }

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartHeadlessSound(NoPump));
        dir = std::filesystem::temp_directory_path() /
              ("nolt-sound-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        ShutdownSound();
        ShutdownTimers();
        ResetFiles();
        ResetSound();
        std::filesystem::remove_all(dir);
    }

    static platform::AudioBufferId Buffer(int c) { return soundChannels[c].buffer; }

    // The ring bytes from the play cursor on (what sounds next).
    static std::vector<uint8_t> RingAt(int c, uint32_t offset, uint32_t n) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(platform::AudioLock(Buffer(c), offset, n, &p1, &n1, &p2, &n2), 0);
        std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        if (p2) out.insert(out.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
        platform::AudioUnlock(Buffer(c), p1, 0, p2, 0);
        return out;
    }

    static uint32_t Cursor(int c) {
        uint32_t p = 0;
        platform::AudioGetCurrentPosition(Buffer(c), &p, nullptr);
        return p;
    }

    // Lets n bytes of channel c's ring sound (returned), moves its play cursor
    // past them and runs one refill tick.
    static std::vector<uint8_t> Consume(int c, uint32_t n) {
        const uint32_t ring = soundChannels[c].ringSize;
        const uint32_t p = Cursor(c);
        auto played = RingAt(c, p, n);
        SetChannelPosition(c, (p + n) % ring);
        SoundTimerTick();
        return played;
    }

    static std::vector<uint8_t> Pcm(size_t bytes, uint32_t seed) {
        std::vector<uint8_t> v(bytes);
        for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
        return v;
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};
