#!/usr/bin/env python3
"""Reads the logs that selfplay printed and reports what they say together.

selfplay prints a line for every game ("game 7 (engine 2 black): engine 1
wins"); games 2k+1 and 2k+2 are pair k, one opening with each engine black
once. This tool reads those lines back, so that matches can be judged beyond
what one run prints:

- Pooled: the pairs of several logs of the same two engines (runs with other
  seeds, or a run stopped and continued on the openings it had not played)
  added up, with the candidate's (engine 2's) Elo and its 95 % margin computed
  as selfplay computes them (pentanomial: the mean score of the pairs, the
  spread of the pair scores, the normal interval mapped to Elo).
- By colour: the candidate's score as black and as white, and black's score in
  the first and in the second game of a pair (a difference there is something
  the order of the games does, not the engines).
- Paired (--paired): two logs whose engine 1 is the same and whose pairs play
  the same openings (the same openings file and --shuffle seed; which engine
  is black first in a pair may differ, since concurrent runners take the
  pairs in the order they finish): pair by pair,
  how much more the second log's candidate scored than the first's, the mean
  of that difference with its 95 % interval, and the same in Elo around the
  first log's score. At a node limit both runs replay many games move for
  move, and the pairs that differ are those the change made differ, so this
  tells two candidates apart on far fewer games than two separate margins do.

Pairs of which one game is missing (a run stopped between them) are left out;
so are games that were not played ("no game"). Lines that say an engine lost
by a fault (an illegal move, a time loss, a crash, an ERROR line) are counted
and shown: their games count as played.

Example:
    build/selfplay ... --shuffle 3302 > main.log
    build/selfplay ... --shuffle 3302 > candidate.log
    tools/match_report.py main.log
    tools/match_report.py --paired main.log candidate.log
"""

import argparse
import math
import re
import sys

# The two-sided 95 % quantile of the normal distribution.
Z95 = 1.959963984540054

GAME_LINE = re.compile(r"^game (\d+) \(engine ([12]) black\): (engine 1 wins|engine 2 wins|draw|no game)$")
FAULT_LINE = re.compile(r"^game \d+: engine [12] .*(loses|loses on time)$")


class InputError(Exception):
    pass


def elo_of_score(score):
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1)


class Log:
    """One selfplay log: for every game number, the engine black in it and the
    candidate's score (1, 0.5 or 0)."""

    def __init__(self, path):
        self.path = path
        self.games = {}
        self.black = {}
        self.faults = 0
        try:
            with open(path) as f:
                for line in f:
                    text = line.rstrip("\r\n")
                    m = GAME_LINE.match(text)
                    if m:
                        game, black, result = int(m.group(1)), int(m.group(2)), m.group(3)
                        if result == "no game":
                            continue
                        if game in self.games:
                            raise InputError(f"{path}: game {game} is reported twice")
                        self.games[game] = {"engine 2 wins": 1.0, "engine 1 wins": 0.0, "draw": 0.5}[result]
                        self.black[game] = black
                    elif FAULT_LINE.match(text):
                        self.faults += 1
        except OSError as e:
            raise InputError(f"cannot read {path}: {e.strerror}")
        if not self.games:
            raise InputError(f"{path} holds no game result")

    def pairs(self):
        """Pair number -> (first game, second game), for the pairs played whole."""
        result = {}
        for game in self.games:
            if game % 2 == 1 and game + 1 in self.games:
                result[(game - 1) // 2] = (game, game + 1)
        return result


def pair_score(log, games):
    """The candidate's points per game in a pair: 0, 1/4, 1/2, 3/4 or 1."""
    return (log.games[games[0]] + log.games[games[1]]) / 2


def interval(values):
    """Mean and the half-width of its 95 % normal interval (population spread,
    as selfplay takes it)."""
    n = len(values)
    mean = sum(values) / n
    variance = sum((v - mean) ** 2 for v in values) / n
    return mean, Z95 * math.sqrt(variance / n)


def elo_text(elo):
    if elo == 0:
        elo = 0.0  # not "-0.0"
    return f"{elo:+.1f}" if math.isfinite(elo) else ("+inf" if elo > 0 else "-inf")


def estimate(scores):
    """selfplay's Elo and 95 % margin from the pair scores."""
    mean, spread = interval(scores)
    lower, upper = elo_of_score(mean - spread), elo_of_score(mean + spread)
    return elo_of_score(mean), (upper - lower) / 2


def pooled_report(logs):
    scores, wins, losses, draws, faults = [], 0, 0, 0, 0
    counts = [0] * 5
    as_black, as_white, first_black, second_black = [], [], [], []
    for log in logs:
        faults += log.faults
        for games in log.pairs().values():
            s = pair_score(log, games)
            scores.append(s)
            counts[round(s * 4)] += 1
            for k, game in enumerate(games):
                score = log.games[game]
                wins += score == 1.0
                losses += score == 0.0
                draws += score == 0.5
                black_score = score if log.black[game] == 2 else 1 - score
                (as_black if log.black[game] == 2 else as_white).append(score)
                (first_black if k == 0 else second_black).append(black_score)
    if not scores:
        raise InputError("no pair was played whole")
    elo, margin = estimate(scores)
    mean, spread = interval(scores)
    lines = [
        f"logs {len(logs)}: pairs {len(scores)}, games {2 * len(scores)}: W {wins} L {losses} D {draws}",
        "pairs scoring 0,1/2,1,3/2,2: " + " ".join(str(c) for c in counts),
        f"Elo {elo_text(elo)} +- {margin:.1f} (95 % interval of the score: {elo_text(elo_of_score(mean - spread))} "
        f"to {elo_text(elo_of_score(mean + spread))})",
        f"engine 2 as black {sum(as_black) / len(as_black):.3f}, as white {sum(as_white) / len(as_white):.3f}",
    ]
    first, second = sum(first_black) / len(first_black), sum(second_black) / len(second_black)
    diffs = [b - a for a, b in zip(first_black, second_black)]
    _, spread = interval(diffs)
    lines.append(f"black in the first game of a pair {first:.3f}, in the second {second:.3f}, "
                 f"difference {second - first:+.3f} +- {spread:.3f}")
    if faults:
        lines.append(f"games lost by a fault: {faults}")
    return lines


def colour_scores(log, games):
    """The candidate's score as black and as white in a pair."""
    first_black = log.black[games[0]] == 2
    a, b = log.games[games[0]], log.games[games[1]]
    return (a, b) if first_black else (b, a)


def paired_report(reference, other):
    ref_pairs, other_pairs = reference.pairs(), other.pairs()
    common = sorted(set(ref_pairs) & set(other_pairs))
    if not common:
        raise InputError("the two logs have no whole pair in common")
    identical, same_order, diffs, ref_scores = 0, 0, [], []
    for p in common:
        a, b = ref_pairs[p], other_pairs[p]
        sa, sb = pair_score(reference, a), pair_score(other, b)
        ref_scores.append(sa)
        diffs.append(sb - sa)
        identical += colour_scores(reference, a) == colour_scores(other, b)
        same_order += reference.black[a[0]] == other.black[b[0]]
    ref_mean = sum(ref_scores) / len(ref_scores)
    mean, spread = interval(diffs)
    around = elo_of_score(ref_mean)

    def shift(d):
        return elo_of_score(ref_mean + d) - around

    return [
        f"pairs in both logs {len(common)}; with the same result for each colour {identical}; "
        f"with the same engine black first {same_order}",
        f"engine 2 scored {ref_mean:.3f} in {reference.path}, {ref_mean + mean:.3f} in {other.path}",
        f"difference per game {mean:+.4f} +- {spread:.4f}",
        f"paired Elo {elo_text(shift(mean))} (95 %: {elo_text(shift(mean - spread))} to "
        f"{elo_text(shift(mean + spread))}) for {other.path} over {reference.path}",
    ]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("logs", nargs="+", help="selfplay logs")
    parser.add_argument("--paired", action="store_true",
                        help="compare two logs of the same schedule pair by pair (exactly two logs)")
    args = parser.parse_args(argv)
    try:
        if args.paired and len(args.logs) != 2:
            raise InputError("--paired takes exactly two logs")
        logs = [Log(path) for path in args.logs]
        lines = paired_report(*logs) if args.paired else pooled_report(logs)
    except InputError as e:
        print(f"match_report: {e}", file=sys.stderr)
        return 2
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
