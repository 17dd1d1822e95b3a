/*
 * While an IoRecorder lives, its static Handler is the file layer's I/O error handler. Each call
 * is logged in calls and answered from answers in order. The constructor saves the three handler
 * slots before installing Handler, and the destructor restores them. Only the most recently
 * constructed recorder receives calls, and destroying any recorder stops all recording. TestDir
 * gives each test a new temporary directory and removes it with all its contents.
 */
#include "IoRecorder.h"

#include <atomic>
#include <filesystem>
#include <random>

namespace {
IoRecorder* current = nullptr;
}

IoRecorder::IoRecorder(std::vector<int> a) : answers(std::move(a)) {
    savedPak_ = pakErrorHandler.load();
    savedFile_ = fileErrorHandler.load();
    savedDefault_ = defaultIoErrorHandler.load();
    current = this;
    InstallIoErrorHandler(&Handler);
}

IoRecorder::~IoRecorder() {
    current = nullptr;
    pakErrorHandler.store(savedPak_);
    fileErrorHandler.store(savedFile_);
    defaultIoErrorHandler.store(savedDefault_);
}

// Once answers runs out, every further call gets 0. next keeps counting, so it equals the number
// of calls received. An answer is truncated to 8 bits.
uint8_t IoRecorder::Handler(int32_t code, const char* name) {
    if (!current) return 0;
    current->calls.push_back({code, name});
    int answer = current->next < current->answers.size() ? current->answers[current->next] : 0;
    ++current->next;
    return static_cast<uint8_t>(answer);
}

TestDir::TestDir(const std::string& tag) {
    static std::atomic<unsigned> serial{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the path already exists, so the loop tries new names
    // until one is free. The serial counter keeps names apart even if the random device repeats.
    for (;;) {
        auto p = base / ("nolt-" + tag + "-" + std::to_string(rd()) + "-" + std::to_string(serial++));
        if (std::filesystem::create_directory(p)) {
            path_ = p.string();
            break;
        }
    }
}

TestDir::~TestDir() {
    std::error_code ec;
    // The error_code overload reports failure through ec rather than throwing, so the destructor
    // never throws.
    std::filesystem::remove_all(path_, ec);
}
