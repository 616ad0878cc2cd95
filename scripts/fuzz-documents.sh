#!/usr/bin/env bash
# Fuzzes the result-document reader (compressed files) for the given number of seconds (default
# 600). Usage: bash scripts/fuzz-documents.sh [SECONDS] [libFuzzer options...]
exec bash "$(dirname "$0")/fuzz-run.sh" fuzz_documents fuzz/corpus "$@"
