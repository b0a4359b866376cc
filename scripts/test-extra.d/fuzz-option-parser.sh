#!/usr/bin/env bash
# The option parser and list files under libFuzzer for 45 seconds, from the seeds.
exec "$(dirname "$0")/../fuzz-engine.sh" option_parser 45
