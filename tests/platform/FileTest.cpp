// The durable replacement of a file: what its result says about the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/File.h"
#include "support/IoRecorder.h"

namespace {

std::string Text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// f's result as the exit code of a child process that has no rights over
// files beyond their modes (the tests may run as the superuser).
int InChildWithModes(const std::function<int()>& f) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(f());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder's mode decides which step fails: one that cannot be written
// stops the write before the rename, and the old file stays; one that cannot
// be read cannot be opened to be synced after the rename, and the new file
// is in place.
TEST(WriteFileDurably, TheResultSaysWhichFileIsInPlace) {
    const struct Case {
        const char* what;
        mode_t folderMode;
        bool result;
        const char* after;
    } cases[] = {
        {"a folder that can be read and written", 0777, true, "new"},
        {"a folder that cannot be written", 0555, false, "old"},
        {"a folder that cannot be read, so not synced", 0333, true, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir("durable");
        const std::string folder = dir / "folder", file = folder + "/file";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::ofstream(file) << "old";
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const int code = InChildWithModes([&] { return platform::WriteFileDurably(file, "new", 3) ? 1 : 0; });
        ::chmod(folder.c_str(), 0700);
        ASSERT_NE(code, 100) << "no user to drop to";
        EXPECT_EQ(code, c.result ? 1 : 0);
        EXPECT_EQ(Text(file), c.after);
    }
}

}  // namespace
