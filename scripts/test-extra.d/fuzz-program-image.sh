#!/usr/bin/env bash
# The builder's readers of program images, resources and icons under libFuzzer for 45
# seconds, from the seeds.
exec "$(dirname "$0")/../fuzz-engine.sh" program_image 45 -max_len=65536
