#!/usr/bin/env bash
# Fuzzes the JSON text reader (uncompressed payloads) for the given number of seconds (default 600).
# Usage: bash scripts/fuzz-json-text.sh [SECONDS] [libFuzzer options...]
exec bash "$(dirname "$0")/fuzz-run.sh" fuzz_json_text fuzz/seeds "$@"
