#!/bin/sh
# Installs what is missing, builds the game and its demo data, registers the
# demo directory in the settings store as an installer would, and starts the game.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh || true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only what playing needs: the game, the start menu, the data tool and the demo
# data; ./test.sh and a plain cmake --build build everything else.
cmake --build build --target NoltBelvari Startdeck nbdata demo_data
if [ -x build/tools/nbdata ] && build/tools/nbdata settings --help >/dev/null 2>&1; then
    build/tools/nbdata settings install "$(pwd)/build/demo"
fi
# The start menu looks for the program in the registered directory.
ln -sf ../NoltBelvari build/demo/NoltBelvari
cd build/demo
exec ../NoltBelvari
