#!/usr/bin/env bash
# The shared library's dynamic symbols: GetFinanceiro is its only function; besides it only the
# type information of the public classes (namespace daruz) may be exported.
set -euo pipefail
library="$1"
symbols="$(nm -D --defined-only "$library")"
functions="$(awk '$2 ~ /^[TtWwIi]$/ { print $3 }' <<<"$symbols")"
if [ "$functions" != "GetFinanceiro" ]; then
  echo "exported functions:"
  echo "$functions"
  exit 1
fi
others="$(awk '$2 !~ /^[TtWwIi]$/ && $3 !~ /^_ZT[IS]N5daruz/ { print }' <<<"$symbols")"
if [ -n "$others" ]; then
  echo "exported besides GetFinanceiro and the public type information:"
  echo "$others"
  exit 1
fi
echo "exports: GetFinanceiro only"
