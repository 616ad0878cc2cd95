#!/usr/bin/env bash
# Fuzzes the settings reader (payload texts of the settings file) for the given number of seconds
# (default 600). Usage: bash scripts/fuzz-settings.sh [SECONDS] [libFuzzer options...]
exec bash "$(dirname "$0")/fuzz-run.sh" fuzz_settings fuzz/settings-seeds "$@"
