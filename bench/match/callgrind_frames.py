#!/usr/bin/env python3
"""Instructions per timed frame of one bench_match run under callgrind with a dump per step.

    valgrind --tool=callgrind --dump-instr=no --dump-before='cf::Engine::Step*' \
        --dump-after='BenchMatch::BuildMatch*' --dump-before='BenchMatch::Digest*' \
        --callgrind-out-file=OUT/cg.out build-perf-rel/bench/bench_match \
        --benchmark_filter='MatchFrame/units:600/warm:300'
    bench/match/callgrind_frames.py OUT

Each dump holds what ran since the one before: the dump after BuildMatch ends the untimed part
of an iteration, and the k-th dump after it holds timed frame k (the last one ends at Digest).
"""
import glob
import sys

TIMED = 120


def dumps(folder):
    files = glob.glob(folder + '/cg.out.*')
    files.sort(key=lambda f: int(f.rsplit('.', 1)[1]))
    files += glob.glob(folder + '/cg.out')  # the rest of the program, written at its end
    out = []
    for f in files:
        trigger, total = '', 0
        with open(f) as h:
            for line in h:
                if line.startswith('desc: Trigger:'):
                    trigger = line.strip()
                elif line.startswith('summary:') or line.startswith('totals:'):
                    total = int(line.split()[1])
        out.append((trigger, total))
    return out


def main():
    all_dumps = dumps(sys.argv[1])
    print('whole run: %.3f G instructions' % (sum(t for _, t in all_dumps) / 1e9))
    for i, (trigger, _) in enumerate(all_dumps):
        if 'BuildMatch' not in trigger:
            continue
        frames = [all_dumps[i + 1 + k][1] for k in range(1, TIMED + 1)]
        worst = max(range(TIMED), key=lambda k: frames[k])
        print('timed frames: mean %.2f M, worst frame %d: %.2f M' %
              (sum(frames) / TIMED / 1e6, worst + 1, frames[worst] / 1e6))


if __name__ == '__main__':
    main()
