// A recording error handler for the file layer: while an IoRecorder lives it
// is the archive and plain-file handler; each call is recorded and answered
// from the script given (then 0 = decline).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Files.h"

struct IoCall {
    int32_t code;
    std::string name;
    bool operator==(const IoCall&) const = default;
};

class IoRecorder {
public:
    explicit IoRecorder(std::vector<int> answers = {});
    ~IoRecorder();
    IoRecorder(const IoRecorder&) = delete;
    IoRecorder& operator=(const IoRecorder&) = delete;

    std::vector<IoCall> calls;
    std::vector<int> answers;
    size_t next = 0;

    static uint8_t Handler(int32_t code, const char* name);

private:
    IoErrorHandler savedPak_, savedFile_, savedDefault_;
};

// A fresh empty directory below the system temp dir, removed at destruction.
class TestDir {
public:
    explicit TestDir(const std::string& tag);
    ~TestDir();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
