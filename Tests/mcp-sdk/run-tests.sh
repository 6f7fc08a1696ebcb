#!/usr/bin/env bash
# Runs the end-to-end tests of orvane-mcp through the MCP client library; fails when the
# library is not installed (`./dev test` runs `npm ci` here) or when no test ran.
set -euo pipefail
cd "$(dirname "$0")"
[ -n "${ORVANE_MCP_BINARY:-}" ] || { echo "ORVANE_MCP_BINARY is not set" >&2; exit 1; }
command -v node >/dev/null || { echo "node is not installed (./dev test installs it)" >&2; exit 1; }
[ -d node_modules/@modelcontextprotocol/sdk ] ||
  { echo "the MCP client library is missing: run npm ci in $PWD (./dev test does)" >&2; exit 1; }
status=0
output=$(node --test --test-reporter=tap ./*.test.mjs 2>&1) || status=$?
echo "$output"
[ "$status" -eq 0 ] || exit "$status"
passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' <<<"$output" | tail -1)
[ "${passed:-0}" -gt 0 ] || { echo "no test ran" >&2; exit 1; }
