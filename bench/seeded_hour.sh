#!/usr/bin/env bash
# An hour of seeded play through the headless driver: buys upgrades, levels up, taps, moves to every
# world, and prints the game's state once a minute. Two builds that play the same game print the
# same lines:
#   diff <(bash bench/seeded_hour.sh OLD/busker) <(bash bench/seeded_hour.sh NEW/busker)
set -euo pipefail
busker="${1:?usage: seeded_hour.sh BUSKER [SEED]}"
seed="${2:-7}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
{
    for minute in $(seq 1 60); do
        # The worlds open by level; every twenty minutes the player moves on.
        if (( minute == 21 || minute == 41 )); then
            echo "click ChangeWorldButton"
            echo "run 1"
            echo "click LocationButton$(( minute / 20 ))"
            echo "run 1"
        fi
        echo "dev MainWindow AddMoney"
        for button in LevelObjects LevelSpeed LevelFans LevelObjects LevelSpeed LevelFans LevelUp; do
            echo "click $button"
        done
        echo "run 1"
        echo "click LevelUpWindow/CloseButton"
        for s in $(seq 1 6); do
            echo "tap 540 700"
            echo "run 9.98"
        done
        echo "state"
    done
} >"$data/script.txt"
# Buttons that are not clickable at that moment answer with an error line; both builds must agree on those too.
"$busker" --headless --seed "$seed" --data-dir "$data/save" --script "$data/script.txt" 2>/dev/null || true
