#!/usr/bin/env bash
# The whole-program runner finds a case that leans on another's leftovers: over a few seeds the
# leaky pair fails in some order and passes in another, a failing seed fails again, and each
# case passes alone, as ctest runs it.
#   shuffle_finds_leaks.sh <run-test-program> <leaky_pair_demo>
set -uo pipefail
runner=${1:?runner}; demo=${2:?demo program}
"$demo" >/dev/null || { echo "the pair in its written order must pass"; exit 1; }
for c in LeakyPair.ExpectsNothingLeftBehind LeakyPair.LeavesStateBehind; do
  "$demo" --gtest_filter="$c" >/dev/null || { echo "$c must pass alone"; exit 1; }
done
failing=""; passing=""
for seed in $(seq 1 40); do
  out=$("$runner" "$demo" "$seed" 2>&1); rc=$?
  first=$(head -n 1 <<<"$out")
  case "$first" in "shuffle seed $seed:"*) ;; *) echo "first line names no seed: $first"; exit 1 ;; esac
  if [ $rc -ne 0 ]; then failing=$seed; else passing=$seed; fi
  [ -n "$failing" ] && [ -n "$passing" ] && break
done
[ -n "$failing" ] || { echo "no seed in 1..40 put the leaky case first"; exit 1; }
[ -n "$passing" ] || { echo "every seed failed: the pair must pass in the written order"; exit 1; }
"$runner" "$demo" "$failing" >/dev/null 2>&1 && { echo "seed $failing failed once and passed again"; exit 1; }
echo "shuffle seed $failing finds the leak again; seed $passing passes"
