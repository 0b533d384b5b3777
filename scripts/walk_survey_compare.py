#!/usr/bin/env python3
"""Compares two walk surveys (scripts/walk_survey.sh) seed by seed.

    scripts/walk_survey_compare.py BASE_PREFIX CANDIDATE_PREFIX

For the groups and the single units: the walks not arrived, the units lost, those that stood
still over 3 s and those over twice their route's time, summed, and the mean change per seed
with its standard error (a change within about two standard errors is chance). For the demo:
the seeds won by each, and those won by one only.
"""
import math
import re
import sys

FIGURES = re.compile(
    r'seed (\d+): (\d+) orders, (\d+) arrived .*?(\d+) units lost, longest still [\d.]+ s, '
    r'(\d+) stood over .*?worst time ([\d.]+) x .*?, (\d+) over')


def walks(path):
    seeds = {}
    try:
        with open(path) as lines:
            for line in lines:
                m = FIGURES.search(line)
                if m:
                    seed, orders, arrived, lost, stood, worst, slow = m.groups()
                    seeds[int(seed)] = dict(notarr=int(orders) - int(arrived), lost=int(lost),
                                            stood=int(stood), over2x=int(slow), worst=float(worst))
    except FileNotFoundError:
        pass
    return seeds


def games(path):
    seeds = {}
    try:
        with open(path) as lines:
            for line in lines:
                m = re.search(r'demo seed (\d+): (won|lost)', line)
                if m:
                    seeds[int(m.group(1))] = m.group(2) == 'won'
    except FileNotFoundError:
        pass
    return seeds


def main(base, candidate):
    for kind, name in (('g', 'groups'), ('s', 'singles')):
        b, c = walks(f'{base}_{kind}.log'), walks(f'{candidate}_{kind}.log')
        seeds = sorted(set(b) & set(c))
        if not seeds:
            continue
        print(f'{name}: {len(seeds)} seeds in both')
        for key in ('notarr', 'lost', 'stood', 'over2x'):
            changes = [c[s][key] - b[s][key] for s in seeds]
            n = len(changes)
            mean = sum(changes) / n
            spread = math.sqrt(sum((x - mean) ** 2 for x in changes) / (n - 1)) if n > 1 else 0.0
            print(f'  {key:7s} base {sum(b[s][key] for s in seeds):6d}  candidate '
                  f'{sum(c[s][key] for s in seeds):6d}  per seed {mean:+.3f} ± '
                  f'{spread / math.sqrt(n):.3f}')
        print(f'  worst   base {max(b[s]["worst"] for s in seeds):.2f}x  candidate '
              f'{max(c[s]["worst"] for s in seeds):.2f}x')
    b, c = games(f'{base}_d.log'), games(f'{candidate}_d.log')
    seeds = sorted(set(b) & set(c))
    if seeds:
        print(f'demo: {len(seeds)} seeds in both: base won {sum(b[s] for s in seeds)}, '
              f'candidate won {sum(c[s] for s in seeds)}; won by base only '
              f'{[s for s in seeds if b[s] and not c[s]]}, by candidate only '
              f'{[s for s in seeds if c[s] and not b[s]]}')


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
