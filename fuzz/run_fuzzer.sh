#!/bin/sh
# Runs one libFuzzer target over its seed corpus.
#   run_fuzzer.sh BINARY FUZZ_SOURCE_DIR WORK_DIR runs N [SEED]
#                                      N inputs from the seeds alone with the random seed SEED
#                                      (1 unless given): the same inputs every time
#   run_fuzzer.sh BINARY FUZZ_SOURCE_DIR WORK_DIR seconds S   S seconds, from the seeds and the
#                                                             corpus grown in earlier such runs
# The seed corpus in the source tree is only read; new inputs go to WORK_DIR/<name>/, and so
# do the inputs of findings (crash-*, timeout-*, oom-*), which reproduce with
#   BINARY WORK_DIR/<name>/crash-...
set -eu
binary=$1 source=$2 work=$3 mode=$4 value=$5 seed=${6:-1}
# Absolute names: a target may change its working directory while it runs.
mkdir -p "$work"
source=$(cd "$source" && pwd) work=$(cd "$work" && pwd)
name=$(basename "$binary")
name=${name#fuzz_}
seeds=$source/corpus/$name
out=$work/$name
mkdir -p "$out"

set -- -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$out/" -print_final_stats=1
[ -f "$source/$name.dict" ] && set -- "$@" -dict="$source/$name.dict"
case $mode in
runs)
    # One folder per seed: runs with different seeds may run side by side.
    corpus=$out/bounded-corpus-$seed
    rm -rf "$corpus"
    set -- "$@" -runs="$value" -seed="$seed"
    ;;
seconds)
    corpus=$out/corpus
    set -- "$@" -max_total_time="$value"
    ;;
*)
    echo "run_fuzzer.sh: mode must be runs or seconds" >&2
    exit 64
    ;;
esac
mkdir -p "$corpus"
exec "$binary" "$@" "$corpus" "$seeds"
