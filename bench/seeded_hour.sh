#!/usr/bin/env bash
# An hour of seeded play through the headless driver: buys upgrades, levels up, taps, moves to every
# world, and prints the game's state and its money, level and price labels once a minute. Two builds that play the same game print the
# same lines, given the same StaticData (CONFIG; the one each build ships when left out):
#   diff <(bash bench/seeded_hour.sh OLD/busker 7 data.json) <(bash bench/seeded_hour.sh NEW/busker 7 data.json)
# The state's "tour" key, which builds before tours lack, is left out of what is printed.
set -euo pipefail
busker="${1:?usage: seeded_hour.sh BUSKER [SEED] [CONFIG]}"
seed="${2:-7}"
config="${3:-}"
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
        for label in MoneyText LevelText LevelObjectsPrice LevelSpeedPrice LevelFansPrice; do
            echo "get $label"
        done
    done
} >"$data/script.txt"
options=(--headless --seed "$seed" --data-dir "$data/save" --script "$data/script.txt")
[[ -n "$config" ]] && options+=(--config "$config")
# Buttons that are not clickable at that moment answer with an error line; both builds must agree on those too.
{ "$busker" "${options[@]}" 2>/dev/null || true; } | jq -c 'if type == "object" then del(.tour) else . end'
