#!/usr/bin/env python3
"""Crash-safe saving, proven by force: starts the game on a player that saves many times a second,
kills it with SIGKILL at a random moment, and starts it again on the same data folder, over and
over. After every kill the saved record must read whole and be a state the game was in (every
worker paid for, no money gone without a purchase or an unlock), progress must not go back, and
no temporary files may pile up in the data folder.

    tests/reliability/kill_restart.py --binary build/mergewood --kills 300
    MERGEWOOD_KILLS=5000 tests/reliability/kill_restart.py --binary build/mergewood

Exits 0 when every kill passed, 1 at the first that did not (naming it), 2 for a bad set-up."""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RECORD = "GameSave"
# The data folder's lock file: one game per folder. Not a temporary.
LOCK = ".lock"
# The record's members and their JSON types, in the order the game writes them.
MEMBERS = [("level", int), ("initialized", bool), ("money", int), ("humanLevel", int),
           ("incomeLevel", int), ("buildingCondition", list), ("buildingConditions", dict),
           ("existCharacterInfos", list), ("workingSpotLockData", dict), ("buildingLevel", dict),
           ("soundOn", bool), ("vibrationOn", bool), ("hintStep", int), ("lastSaveTime", int),
           ("lastIncomePerSecond", int)]


class Broken(Exception):
    pass


def read_record(folder):
    path = os.path.join(folder, RECORD)
    with open(path, "rb") as f:
        raw = f.read()
    if not raw:
        raise Broken("the record is empty")
    try:
        record = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        raise Broken(f"the record does not parse ({e}): {raw[:200]!r}")
    if not isinstance(record, dict) or [k for k, _ in MEMBERS] != list(record):
        raise Broken(f"the record is not whole: members {list(record) if isinstance(record, dict) else record}")
    for name, kind in MEMBERS:
        value = record[name]
        if kind is int and (isinstance(value, bool) or not isinstance(value, int)) or not isinstance(value, kind):
            raise Broken(f"the record's {name} is {value!r}, not a {kind.__name__}")
    for name in ("buildingConditions", "workingSpotLockData", "buildingLevel"):
        if not isinstance(record[name].get("elements"), list):
            raise Broken(f"the record's {name} has no element list")
    return record


def record_identity(folder):
    """Every commit renames a new file over the record: a new inode means the run saved."""
    try:
        st = os.stat(os.path.join(folder, RECORD))
    except FileNotFoundError:
        return None
    return st.st_ino, st.st_mtime_ns


def check_folder(folder, pid, saved):
    names = os.listdir(folder)
    aside = [n for n in names if n.startswith(RECORD + ".unreadable")]
    if aside:
        raise Broken(f"a record was set aside as unreadable: {aside}")
    # A kill mid-write may leave one temporary; the next start removes it. More means they pile up.
    temporaries = [n for n in names if n.startswith(".") and n != LOCK]
    if len(temporaries) > 1:
        raise Broken(f"temporary files pile up: {temporaries}")
    # Temporaries are named after the process that writes them (".GameSave.tmp.<pid>"). A run
    # killed before it opened the data folder had no chance to remove an earlier one; a run that
    # saved had.
    stale = [n for n in temporaries if str(pid) not in n.split(".")]
    if stale and saved:
        raise Broken(f"a temporary of an earlier run was not removed at start-up: {stale}")
    return len(temporaries)


def progress(record):
    levels = {e["key"]: e["value"] for e in record["buildingLevel"]["elements"]}
    return record["humanLevel"], record["incomeLevel"], levels


def check_progress(best, record):
    human, income, levels = progress(record)
    if human < best["humanLevel"]:
        raise Broken(f"humanLevel went back from {best['humanLevel']} to {human}")
    if income < best["incomeLevel"]:
        raise Broken(f"incomeLevel went back from {best['incomeLevel']} to {income}")
    for key, level in best["buildingLevel"].items():
        if key in levels and levels[key] < level:
            raise Broken(f"building {key} went back from level {level} to {levels[key]}")
        if key not in levels:
            raise Broken(f"building {key} (level {level}) is gone from the record")
    best["humanLevel"] = human
    best["incomeLevel"] = income
    for key, level in levels.items():
        best["buildingLevel"][key] = max(level, best["buildingLevel"].get(key, level))


def check_workers(record):
    """Workers come only from purchases and merges: a level-L worker is 2^L bought ones."""
    levels = [info.get("level") for info in record["existCharacterInfos"]]
    if any(not isinstance(level, int) or level < 0 for level in levels):
        raise Broken(f"a saved worker has no level: {record['existCharacterInfos']}")
    value = sum(2 ** level for level in levels)
    if value != record["humanLevel"]:
        raise Broken(f"the saved workers are worth {value} bought ones, but humanLevel is {record['humanLevel']}: "
                     f"levels {sorted(levels)}")


def locked_spots(record):
    return {e["key"] for e in record["workingSpotLockData"]["elements"] if e["value"] is True}


def check_money(last, record):
    """Money leaves only for a purchase or an unlock, and the record that shows it less shows why."""
    if last is None or record["money"] >= last["money"]:
        return
    bought = record["humanLevel"] > last["humanLevel"] or record["incomeLevel"] > last["incomeLevel"]
    unlocked = locked_spots(last) - locked_spots(record)
    if not bought and not unlocked:
        raise Broken(f"money fell from {last['money']} to {record['money']} with no purchase and no unlock "
                     f"(humanLevel {record['humanLevel']}, incomeLevel {record['incomeLevel']})")


def unreadable_warnings(log_path):
    with open(log_path, "r", errors="replace") as f:
        return [line.strip() for line in f if "could not be read" in line or "unreadable" in line]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default="build/mergewood")
    parser.add_argument("--kills", type=int, default=int(os.environ.get("MERGEWOOD_KILLS", "300")))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("MERGEWOOD_KILL_SEED", "1")),
                        help="seed of the kill moments (the game's own seed follows the run number)")
    parser.add_argument("--max-life", type=float, default=1.5,
                        help="longest a run lives before its kill, in seconds")
    parser.add_argument("--data-dir", help="keep the data folder here (default: a fresh temporary one)")
    parser.add_argument("player", nargs="*", default=["--autoplay", "greedy"],
                        help="the options that make the game play and save (default: --autoplay greedy)")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        print(f"kill_restart: {args.binary} is not a program; build first", file=sys.stderr)
        return 2

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="mergewood-kill-")
    data = args.data_dir or os.path.join(work, "data")
    log_path = os.path.join(work, "run.log")
    best = {"humanLevel": 0, "incomeLevel": 0, "buildingLevel": {}}
    last = None  # the record read after the previous kill
    started = time.monotonic()
    saw_record = 0
    leftover = 0
    try:
        for kill in range(1, args.kills + 1):
            command = [args.binary, "--headless", "--frames", "100000000", "--data-dir", data,
                       "--seed", str(kill)] + args.player
            before = record_identity(data)
            with open(log_path, "w") as log:
                game = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
            time.sleep(rng.uniform(0.0, args.max_life))
            code = game.poll()
            if code is not None:
                print(f"kill_restart: run {kill} ended by itself with {code} before its kill:", file=sys.stderr)
                print(open(log_path, errors="replace").read()[-2000:], file=sys.stderr)
                return 1
            game.send_signal(signal.SIGKILL)
            game.wait()
            try:
                warnings = unreadable_warnings(log_path)
                if warnings:
                    raise Broken(f"the game could not read the record it was started on: {warnings[0]}")
                if not os.path.exists(os.path.join(data, RECORD)):
                    if saw_record:
                        raise Broken("the record is gone")
                    continue  # killed before the very first save
                leftover += check_folder(data, game.pid, record_identity(data) != before)
                record = read_record(data)
                check_workers(record)
                check_money(last, record)
                check_progress(best, record)
                last = record
                saw_record += 1
            except Broken as e:
                print(f"kill_restart: after kill {kill}: {e}", file=sys.stderr)
                print(f"kill_restart: data folder kept at {data}", file=sys.stderr)
                work = None
                return 1
        if saw_record == 0:
            print("kill_restart: no run lived long enough to save; nothing was proven", file=sys.stderr)
            return 1
        elapsed = time.monotonic() - started
        print(f"kill_restart: {args.kills} kills, {saw_record} records checked whole, every worker paid for, "
              f"no money lost without a purchase or an unlock, progress never went back "
              f"(humanLevel {best['humanLevel']}, incomeLevel {best['incomeLevel']}, buildings "
              f"{best['buildingLevel']}); a temporary left by {leftover} kills, each removed at the next "
              f"start; {elapsed:.0f} s")
        return 0
    finally:
        if work and not args.data_dir:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
