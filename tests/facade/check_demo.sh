#!/usr/bin/env bash
# Runs the demo as `make demo` does, on a fresh database in WORK_DIR, and checks that it ends
# well and shows the facade's answers.
#   check_demo.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
output="$("$1/scripts/demo" "$2" "$3")"
echo "$output"
for expected in "1.1.131" "schema version: 459" "company:        01" "(open)" \
    "new customer:   000002 Papelaria Central Ltda"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    echo "missing in the demo's output: $expected"
    exit 1
  fi
done
