#!/usr/bin/env bash
# Runs a native GoogleTest program and fails when its run does not reach GoogleTest's own end
# (an exit in the middle of a test can still answer 0). GoogleTest writes "0" into the file named
# by TEST_PREMATURE_EXIT_FILE when its run begins and removes it when the run is over.
# Usage: run-gtest.sh program [args...]
unfinished="$(mktemp "${TMPDIR:-/tmp}/zelk-unfinished.XXXXXX")" || exit 1
echo "not begun" >"$unfinished"
status=0
TEST_PREMATURE_EXIT_FILE="$unfinished" "$@" || status=$?
if [ -e "$unfinished" ]; then
  if [ "$(cat "$unfinished")" = "not begun" ]; then
    echo "run-gtest: $1 ended before its test run began: failed" >&2
  else
    echo "run-gtest: $1 ended in the middle of its test run (no summary of GoogleTest): failed" >&2
  fi
  status=1
fi
rm -f "$unfinished"
exit "$status"
