# shellcheck shell=bash
# The configuration scripts/test.sh and scripts/run.sh build the programs with, in one build tree so
# that neither rebuilds what the other built: optimised as RelWithDebInfo is (-O2, NDEBUG) but without
# debug information, which cost a quarter of every compile and much of every link, and with the
# third-party headers precompiled (TARN_PCH). A developer who wants a debugger configures a tree of
# their own (cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug).
TARN_BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DTARN_PCH=ON)
