// The real program under an X server (runs only when DISPLAY is set): it is
// started in a game data directory (the demo when it is built, else a small
// data set written here), the screen must show the scene, and a SIGTERM
// (SDL turns it into the window's close) must end it with exit code 1 and
// "OK. Bye!".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/GameData.h"
#include "support/IoRecorder.h"

namespace {

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels of the screen that are not black, as a share of the game's 640 x 480
// view, from a raw RGB grab of the root window (never of a window chosen by
// name: import would wait for a click and hold the server).
double LitShare(const std::string& dir) {
    const std::string raw = dir + "/shot.rgb";
    const std::string cmd = "timeout 20 import -window root -depth 8 rgb:" + raw + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    const std::string px = ReadAll(raw);
    size_t lit = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        if (px[i] != 0 || px[i + 1] != 0 || px[i + 2] != 0) ++lit;
    return double(lit) / (640.0 * 480.0);
}

TEST(SmokeTest, RealProgramShowsTheSceneAndEndsWithByeOnClose) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const std::string binary = std::string(NOLT_BINARY_DIR) + "/NoltBelvari";
    const std::string nbdata = std::string(NOLT_BINARY_DIR) + "/tools/nbdata";
    if (!Exists(binary) || !Exists(nbdata)) GTEST_SKIP() << "the program is not built";

    TestDir tmp("smoke");
    std::string data = std::string(NOLT_BINARY_DIR) + "/demo";
    if (!Exists(data + "/RESOURCE/RESOURCE.PAK")) {
        data = tmp / "data";
        ASSERT_EQ(std::system(("mkdir -p " + data).c_str()), 0);
        ASSERT_TRUE(testsupport::WriteGameData(data + "/", testsupport::TestScenes()));
    }
    const std::string settings = tmp / "settings.reg", lock = tmp / "lock", out = tmp / "out.txt";
    setenv("NOLT_SETTINGS_FILE", settings.c_str(), 1);
    setenv("NOLT_LOCK_FILE", lock.c_str(), 1);
    ASSERT_EQ(std::system((nbdata + " settings install " + data + " >/dev/null").c_str()), 0);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(data.c_str()) != 0) _exit(99);
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (!f) _exit(98);
        unsetenv("NOLT_PLATFORM");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(97);
    }

    // Up to 60 s for the scene to appear: most of the screen lit.
    double lit = 0;
    for (int i = 0; i < 300 && lit < 0.3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the program ended early: " << ReadAll(out);
        lit = LitShare(tmp.path());
    }
    EXPECT_GE(lit, 0.3) << "the screen stayed dark";

    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 150 && waitpid(pid, &status, WNOHANG) != pid; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadAll(out).find("OK. Bye!"), std::string::npos) << ReadAll(out);
}

}  // namespace
