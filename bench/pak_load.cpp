// LoadPakFile of a 16 MB member against one plain read() of the same bytes.
// BM_LoadAgainstRead times both in each iteration and reports their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "platform/File.h"
#include "tools/lib/Pak.h"

namespace {

// 16 << 20 is 16,777,216 bytes.
constexpr size_t MEMBER_SIZE = 16u << 20;

// The pak holds a one-byte SMALL.TXT ahead of BIG.BIN, so the big member does not start at the
// beginning of the file. dest is allocated once and reused by every load and read.
struct Fixture {
    std::string path;
    int32_t slot = -1;
    uint32_t offset = 0;
    std::vector<uint8_t> dest = std::vector<uint8_t>(MEMBER_SIZE);

    Fixture() {
        path = (std::filesystem::temp_directory_path() / "nolt-bench-pak-load.pak").string();
        std::vector<nbtools::PakMember> members = {{"SMALL.TXT", nbtools::BytesOf("x")},
                                                   {"BIG.BIN", std::vector<uint8_t>(MEMBER_SIZE)}};
        // i * 31 is cut to a byte (i = 9 gives 279, stored as 23), so the member is not uniform.
        for (size_t i = 0; i < MEMBER_SIZE; ++i) members[1].data[i] = static_cast<uint8_t>(i * 31);
        nbtools::WritePak(path, members);
        slot = OpenPak(path.c_str(), nullptr);
        // Directory entry 1 is BIG.BIN, so PlainRead seeks straight to the same bytes that
        // LoadPakFile returns.
        offset = pakTable[slot].directory[1].offset;
    }
    ~Fixture() {
        // ResetFiles releases the pak slot before the file itself is removed.
        ResetFiles();
        std::filesystem::remove(path);
    }
    void Load() {
        // Any failure aborts the run instead of timing a partial load.
        if (LoadPakFile(slot, "BIG.BIN", dest.data(), 0) != 0) std::abort();
    }
    // Every call opens, seeks, reads and closes, and the read has to return all 16 MB or the run
    // aborts.
    void PlainRead() {
        int fd = platform::FdOpenRead(path);
        platform::FdSeek(fd, offset);
        if (platform::FdRead(fd, dest.data(), MEMBER_SIZE) != static_cast<int64_t>(MEMBER_SIZE)) std::abort();
        platform::FdClose(fd);
    }
};

// Built once and shared by all three benchmarks, so writing the pak is paid only at the first
// call.
Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_LoadPakFile(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        f.Load();
        benchmark::DoNotOptimize(f.dest.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MEMBER_SIZE));
}

void BM_PlainRead(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        f.PlainRead();
        benchmark::DoNotOptimize(f.dest.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MEMBER_SIZE));
}

// Each iteration times one load and one plain read, swapping their order every time. The ratio is
// total load time over total read time: 12 ms against 10 ms gives 1.2, so a value above 1 means
// LoadPakFile is slower. It stays 0 if no read time was summed.
void BM_LoadAgainstRead(benchmark::State& state) {
    Fixture& f = Data();
    using Clock = std::chrono::steady_clock;
    double load = 0, read = 0;
    bool loadFirst = true;  // alternate, so that neither profits from going second
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            bool doLoad = (k == 0) == loadFirst;
            auto t0 = Clock::now();
            if (doLoad)
                f.Load();
            else
                f.PlainRead();
            double t = std::chrono::duration<double>(Clock::now() - t0).count();
            (doLoad ? load : read) += t;
        }
        loadFirst = !loadFirst;
        benchmark::DoNotOptimize(f.dest.data());
    }
    state.counters["ratio"] = read > 0 ? load / read : 0;
}

}  // namespace

BENCHMARK(BM_LoadPakFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
// 400 iterations move 800 copies of the 16 MB member.
BENCHMARK(BM_LoadAgainstRead)->Unit(benchmark::kMillisecond)->Iterations(400);
