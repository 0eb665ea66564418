#!/usr/bin/env bash
# Runs each test of misbehaving peers in a process of its own and prints the
# figures it reports (time, memory, descriptors, the process's peak size).
# Usage: bench/hostile_peers.sh [build dir]   (default: build; build-asan works too)
set -euo pipefail
cd "$(dirname "$0")/.."
tests="${1:-build}/bin/qt_tests"
export QT_QPA_PLATFORM=offscreen
for name in PhoneLinkFloodTest.HundredMegabytesOfGarbageLeaveMemoryFlatAndTheLoopTurning \
  PhoneLinkHostilePeersTest.ThousandConnectCyclesGiveBackDescriptorsAndMemory \
  PhoneLinkHostilePeersTest.PeerThatNeverReadsBlocksNothing \
  PhoneLinkHostilePeersTest.TwoHundredPhonesAtOnceShareOneBoxAndTheWindowGoesOn \
  PhoneLinkHostilePeersTest.AcceptingStartsAgainOnceDescriptorsAreFree \
  LinkBoxTest.ConnectCloseStormLeavesOneBoxTellingTheLatestEvent; do
  output=$("$tests" --gtest_filter="$name" 2>&1) || { echo "$output"; exit 1; }
  echo "$output" | grep -E '^(flood|connect cycles|silent peer|[0-9]+ phones|descriptors ran out|link box storm)'
  echo "$output" | grep -E '^\[       OK \]'
done
