#!/bin/sh
# Installs what is missing, builds with AddressSanitizer and UBSan, builds the
# demo data and runs every test. Idempotent.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOLT_SANITIZE=ON >/dev/null
cmake --build build-test
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
# Settings and lock files of the tests stay inside the build tree.
export XDG_CONFIG_HOME="$(pwd)/build-test/xdg-config"
export XDG_RUNTIME_DIR="$(pwd)/build-test/xdg-runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc 2>/dev/null || echo 2)
if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-test --output-on-failure -j "$jobs" "$@"
fi
exec ctest --test-dir build-test --output-on-failure -j "$jobs" "$@"
