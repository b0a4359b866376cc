#!/usr/bin/env bash
# The configuration block reader under libFuzzer for 45 seconds, from the seeds.
exec "$(dirname "$0")/../fuzz-engine.sh" config_block 45 -max_len=4096
