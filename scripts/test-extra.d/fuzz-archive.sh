#!/usr/bin/env bash
# The archive reader and the TEST run under libFuzzer for a minute, from the seeds.
exec "$(dirname "$0")/../fuzz-archive.sh" 60
