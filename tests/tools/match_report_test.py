#!/usr/bin/env python3
"""Tests of tools/match_report.py on selfplay logs made up for them.

    match_report_test.py [unittest options]
"""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "match_report.py")

# The candidate's (engine 2's) two results of a pair scoring 0, 1/2, 1, 3/2 or
# 2 points, in game order.
PAIR_RESULTS = {0: ("engine 1 wins", "engine 1 wins"), 1: ("engine 1 wins", "draw"), 2: ("engine 2 wins", "engine 1 wins"),
                3: ("engine 2 wins", "draw"), 4: ("engine 2 wins", "engine 2 wins")}


def pair_lines(pair, halves, first_black=None, results=None):
    """The two game lines of pair (0-based) as selfplay prints them; the engine
    black first alternates with the pair unless given."""
    first = first_black if first_black is not None else 1 + pair % 2
    second = 3 - first
    a, b = results if results is not None else PAIR_RESULTS[halves]
    return [f"game {2 * pair + 1} (engine {first} black): {a}", f"game {2 * pair + 2} (engine {second} black): {b}"]


def log_of_counts(counts):
    """A log whose pairs score 0..2 points as many times as counts says."""
    lines, pair = [], 0
    for halves, n in enumerate(counts):
        for _ in range(n):
            lines += pair_lines(pair, halves)
            pair += 1
    return lines


class MatchReport(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.files = 0

    def write(self, lines):
        self.files += 1
        path = os.path.join(self.dir.name, f"run{self.files}.log")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL] + list(args), capture_output=True, text=True)

    def report(self, *args):
        result = self.run_tool(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_elo_and_margin_are_those_selfplay_prints(self):
        # Pair counts and the line selfplay printed for them in real matches.
        for counts, expected in (([33, 9, 108, 8, 42], "Elo +14.8 +- 30.4"), ([20, 11, 118, 12, 39], "Elo +34.0 +- 27.3")):
            out = self.report(self.write(log_of_counts(counts)))
            self.assertIn("pairs scoring 0,1/2,1,3/2,2: " + " ".join(map(str, counts)), out)
            self.assertIn(expected, out)

    def test_logs_pool_their_pairs(self):
        # Two runs of one match, 114 and 86 pairs, add up to its 200 pairs.
        first = self.write(log_of_counts([10, 5, 73, 2, 24]))
        second = self.write(log_of_counts([9, 3, 57, 3, 14]))
        out = self.report(first, second)
        self.assertIn("logs 2: pairs 200, games 400", out)
        self.assertIn("pairs scoring 0,1/2,1,3/2,2: 19 8 130 5 38", out)
        self.assertIn("Elo +30.5 +- 26.3", out)

    def test_unfinished_pairs_and_unplayed_games_are_left_out(self):
        lines = pair_lines(0, 4) + pair_lines(1, 0)
        lines += ["game 5 (engine 1 black): engine 2 wins"]  # its pair never finished
        lines += ["game 7 (engine 2 black): no game", "game 8 (engine 1 black): no game"]
        lines += ["games 4: W 2 L 2 D 0 | pairs scoring 0,1/2,1,3/2,2: 1 0 0 0 1 | Elo +0.0 +- inf"]
        out = self.report(self.write(lines))
        self.assertIn("pairs 2, games 4: W 2 L 2 D 0", out)
        self.assertIn("pairs scoring 0,1/2,1,3/2,2: 1 0 0 0 1", out)

    def test_scores_by_colour_and_by_place_in_the_pair(self):
        # Each engine wins with black: engine 2 scores 1 as black, 0 as white,
        # and black wins the first and the second games alike.
        lines = pair_lines(0, 2, first_black=2) + pair_lines(1, 2, first_black=1, results=("engine 1 wins", "engine 2 wins"))
        out = self.report(self.write(lines))
        self.assertIn("engine 2 as black 1.000, as white 0.000", out)
        self.assertIn("black in the first game of a pair 1.000, in the second 1.000, difference +0.000", out)
        # Each engine wins both games of a pair: black wins every first game
        # and loses every second one, and each engine scores 1/2 by colour.
        lines = pair_lines(0, 4, first_black=2) + pair_lines(1, 0, first_black=1)
        out = self.report(self.write(lines))
        self.assertIn("engine 2 as black 0.500, as white 0.500", out)
        self.assertIn("black in the first game of a pair 1.000, in the second 0.000, difference -1.000", out)

    def test_faults_are_counted(self):
        lines = pair_lines(0, 2) + ["game 3: engine 1 used 31002 ms: loses on time",
                                    "game 3: engine 2 used 31002 ms: over time (not judged)",
                                    "game 3 (engine 2 black): engine 2 wins",
                                    "game 4: engine 2 played 7,7, not an empty point: loses",
                                    "game 4 (engine 1 black): engine 1 wins"]
        out = self.report(self.write(lines))
        self.assertIn("pairs 2, games 4: W 2 L 2 D 0", out)
        self.assertIn("games lost by a fault: 2", out)

    def test_paired_difference(self):
        base = log_of_counts([0, 0, 10, 0, 0])
        # The same schedule; the candidate of the second log wins both games
        # of two of the ten pairs instead of splitting them.
        better = list(base)
        for pair in (3, 7):
            better[2 * pair:2 * pair + 2] = pair_lines(pair, 4)
        out = self.report("--paired", self.write(base), self.write(better))
        self.assertIn("pairs in both logs 10; with the same result for each colour 8", out)
        # Two differences of 1/2 in ten: spread 0.2, 1.96 x 0.2 / sqrt(10).
        self.assertIn("difference per game +0.1000 +- 0.1240", out)
        # 0.6 against 0.5: +70.4 Elo.
        self.assertIn("paired Elo +70.4", out)

    def test_paired_pairs_match_by_colour_whatever_their_order(self):
        # The same pair played in the other order: the same result for each
        # colour, and no difference.
        first = self.write(pair_lines(0, 4, first_black=1) + pair_lines(1, 2, first_black=2))
        second = self.write(pair_lines(0, 4, first_black=2) +
                            pair_lines(1, 2, first_black=1, results=("engine 1 wins", "engine 2 wins")))
        out = self.report("--paired", first, second)
        self.assertIn("pairs in both logs 2; with the same result for each colour 2; with the same engine black first 0", out)
        self.assertIn("difference per game +0.0000", out)
        result = self.run_tool("--paired", first)
        self.assertEqual(result.returncode, 2)
        self.assertIn("exactly two logs", result.stderr)

    def test_unusable_logs_are_refused(self):
        empty = self.write(["selfplay: nothing here"])
        twice = self.write(pair_lines(0, 2) + ["game 1 (engine 1 black): draw"])
        lonely = self.write(["game 1 (engine 1 black): draw"])
        for path, why in ((empty, "holds no game result"), (twice, "game 1 is reported twice"),
                          (lonely, "no pair was played whole"),
                          (os.path.join(self.dir.name, "missing.log"), "cannot read")):
            result = self.run_tool(path)
            self.assertEqual(result.returncode, 2, path)
            self.assertIn(why, result.stderr)


if __name__ == "__main__":
    unittest.main()
