#!/usr/bin/env bash
# The inflate decoder under libFuzzer for a minute, from the seeds, against the
# reference model and zlib.
exec "$(dirname "$0")/../fuzz-inflate.sh" 60
