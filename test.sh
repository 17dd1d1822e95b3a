#!/bin/sh
# Installs what is missing, builds with AddressSanitizer and UBSan, builds the
# demo data and runs every test. Idempotent.
#   ./test.sh --tsan   builds with ThreadSanitizer in build-tsan instead and
#                      runs the suites whose tests start threads.
# Without --tsan it also builds the crash tests and the game as a release
# build (build-release) and runs them there first: the crash report must name
# the function from the map that build writes, with its optimised code.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
if [ "$1" = "--tsan" ]; then
    shift
    tree=build-tsan
    cmake -S . -B $tree -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOLT_TSAN=ON -DNOLT_BENCH=OFF >/dev/null
    cmake --build $tree
    export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:suppressions=$(pwd)/tests/tsan.supp"
    # Timers and workers, input poll, display, crash handler (engine), the SDL
    # backend (platform), sound device and streaming (sound), game sessions
    # and films (game), end-to-end sessions (e2e).
    set -- -L '^(engine|platform|sound|game|e2e)$' "$@"
else
    tree=build-test
    cmake -S . -B $tree -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOLT_SANITIZE=ON >/dev/null
    cmake --build $tree
    export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
    launcher=""
    if command -v ccache >/dev/null 2>&1; then
        launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
    fi
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOLT_BENCH=OFF $launcher >/dev/null
    cmake --build build-release --target test_engine_CrashTest NoltBelvari
fi
# Settings and lock files of the tests stay inside the build tree.
export XDG_CONFIG_HOME="$(pwd)/$tree/xdg-config"
export XDG_RUNTIME_DIR="$(pwd)/$tree/xdg-runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$tree" = build-test ]; then
    # The crash tests are the only engine tests built in the release tree.
    ctest --test-dir build-release --output-on-failure -j "$jobs" -L '^engine$' -E '_NOT_BUILT$' "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $tree --output-on-failure -j "$jobs" "$@"
fi
exec ctest --test-dir $tree --output-on-failure -j "$jobs" "$@"
