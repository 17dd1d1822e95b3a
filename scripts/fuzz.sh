#!/bin/sh
# The fuzz targets of fuzz/ (one libFuzzer program per reader of outside data).
#   scripts/fuzz.sh --list              the target names, one a line
#   scripts/fuzz.sh --seeds             rewrites the seed inputs of fuzz/corpus/ with the writers
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options]
#                                       builds what is missing (clang, in build-fuzz/) and runs
#                                       TARGET for SECONDS on its corpus; exits non-zero when a
#                                       crash, leak, timeout or out-of-memory is found and prints
#                                       the path of the input that caused it. FUZZ_WORKERS=N
#                                       runs N processes on the one corpus (default 1) and
#                                       prints the executions of all of them.
# New inputs go to build-fuzz/runs/TARGET/; add the ones worth keeping to fuzz/corpus/TARGET/.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"

targets() {
    for f in fuzz/targets/*.cpp; do basename "$f" .cpp; done
}

need_clang() {
    probe=$(mktemp -d)
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
    if command -v clang++ >/dev/null 2>&1 &&
        clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
        rm -rf "$probe"
        return 0
    fi
    rm -rf "$probe"
    pkgs="clang libclang-rt-14-dev"
    if [ "$(id -u)" -ne 0 ]; then
        echo "clang with libFuzzer is missing; run: sudo apt-get install -y $pkgs" >&2
        exit 1
    fi
    echo "installing $pkgs" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $pkgs >/dev/null ||
        { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $pkgs >/dev/null; }
}

configure() {
    ./scripts/install-deps.sh
    need_clang
    if ! grep -q '^NOLT_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
        launcher=""
        if command -v ccache >/dev/null 2>&1; then
            launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
        fi
        # shellcheck disable=SC2086
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
            -DCMAKE_CXX_COMPILER=clang++ -DNOLT_FUZZ=ON -DNOLT_TESTS=OFF -DNOLT_BENCH=OFF $launcher >/dev/null
    fi
}

case "$1" in
--list)
    targets
    exit 0
    ;;
--seeds)
    configure
    cmake --build "$build" --target fuzz_seeds >/dev/null
    "$build/fuzz/fuzz_seeds" "$root/fuzz/corpus" "$root"
    exit 0
    ;;
esac

if [ $# -lt 2 ]; then
    echo "usage: $0 --list | --seeds | TARGET SECONDS [libFuzzer options]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
if ! targets | grep -qx "$target"; then
    echo "$target: no such target (see $0 --list)" >&2
    exit 2
fi
configure
# Several runs may start at once: one build at a time in the tree.
if command -v flock >/dev/null 2>&1; then
    flock "$build/.build-lock" cmake --build "$build" --target "fuzz_$target" >/dev/null
else
    cmake --build "$build" --target "fuzz_$target" >/dev/null
fi

run="$build/runs/$target"
mkdir -p "$run/corpus" "$build/xdg-config" "$build/xdg-runtime"
chmod 700 "$build/xdg-runtime"
export XDG_CONFIG_HOME="$build/xdg-config"
export XDG_RUNTIME_DIR="$build/xdg-runtime"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# Readers print their data errors on standard output and error: both closed
# (-close_fd_mask=3); libFuzzer keeps its own copy of standard error for its
# messages and the sanitizer reports.
workers=${FUZZ_WORKERS:-1}
case "$workers" in
'' | *[!0-9]* | 0) echo "FUZZ_WORKERS must be a positive number" >&2 && exit 2 ;;
esac
rm -f "$run"/log "$run"/log.*
pids=""
i=1
while [ "$i" -le "$workers" ]; do
    "$build/fuzz/fuzz_$target" "$run/corpus" "$root/fuzz/corpus/$target" -max_total_time="$seconds" \
        -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 -close_fd_mask=3 -print_final_stats=1 \
        -artifact_prefix="$run/" "$@" 2>"$run/log.$i" &
    pids="$pids $!"
    i=$((i + 1))
done
failed=0
for pid in $pids; do
    wait "$pid" || failed=1
done
if [ "$workers" -eq 1 ]; then
    mv "$run/log.1" "$run/log"
    tail -n 30 "$run/log" >&2
else
    for log in "$run"/log.*; do
        echo "== $log" >&2
        tail -n 12 "$log" >&2
    done
    cat "$run"/log.* >"$run/log"
    total=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run"/log.* | awk '{n += $1} END {print n + 0}')
    echo "$target: $workers workers, $total executions in all" >&2
fi
if [ $failed -ne 0 ]; then
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$run/log" | tail -n 1)
    echo "$target: fuzzing found a fault" >&2
    echo "input: ${input:-see $run/log}"
    exit 1
fi
exit 0
