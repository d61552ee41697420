#!/usr/bin/python3
"""quilmar-prep --fit past the bound of the screen's statements it holds.

Drawings made here of many short LINEs, each a few pixels long on the fitted screen, and a few
lines across the whole screen among them (early, in the middle, late): one past the bound, and
one four times its size. For each, the program writes at most the statement budget's worth of
LINEs, nearly all of it, every long line among them. And what --fit needs beyond the peak memory
of a plain run of the same drawing stays within 64 MiB and does not grow with the drawing:
holding every statement, the larger one would need over 80 MiB more.

    fit_bound.py QUILMAR_PREP [--no-memory]
--no-memory leaves out the memory checks (a sanitizer build: its allocator holds freed memory
back for a while, so the peak says nothing of what the program holds).
"""
import os
import random
import subprocess
import sys
import tempfile

BUDGET = 16000            # the default --statements, in LINEs
BOUND = 1 << 17           # the statements held before they are chosen
WIDTH, HEIGHT = 64000, 20000  # world units: 100 to a pixel across once fitted
LONG_LINES = 12
MOST_BEYOND_PLAIN_KIB = 64 * 1024
MOST_GROWTH_KIB = 8 * 1024


def drawing(path, count, seed):
    rng = random.Random(seed)
    lines = ["0", "SECTION", "2", "ENTITIES"]

    def line(x0, y0, x1, y1):
        lines.extend(["0", "LINE", "8", "0", "10", str(x0), "20", str(y0), "11", str(x1), "21", str(y1)])

    line(0, 0, WIDTH, HEIGHT)  # the corners, so that the fit is the same for every drawing
    longs_at = {count * k // LONG_LINES for k in range(LONG_LINES)}
    row_step = HEIGHT // (LONG_LINES + 1)
    for i in range(count):
        if i in longs_at:
            row = row_step * (len(longs_at & set(range(i))) + 1)
            line(0, row, WIDTH, row + 50)
        x, y = rng.randrange(WIDTH - 900), rng.randrange(HEIGHT - 900)
        line(x, y, x + rng.randrange(300, 900), y + rng.randrange(0, 900))
    lines.extend(["0", "ENDSEC", "0", "EOF"])
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


# Runs a program and prints its peak RSS (KiB) alone: this small process is what is forked, so
# the peak is the program's, not that of the test holding a drawing.
MEASURED = """
import resource, subprocess, sys
run = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
sys.stderr.write(run.stderr)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
sys.exit(run.returncode)
"""


def peak_of(command):
    run = subprocess.run([sys.executable, "-c", MEASURED] + command, capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"FAIL: {' '.join(command)}: status {run.returncode}: {run.stderr[:300]}")
    return run, int(run.stdout)


def prepared(prep, source, target):
    """Runs the program; gives its report, its output's LINEs (x0, y0, x1, y1) and its peak RSS."""
    run, peak = peak_of([prep, "-f", "--fit", source, target])
    with open(target, newline="") as f:
        values = [v.strip() for v in f.read().split("\r\n")]
    pairs = list(zip(values[0::2], values[1::2]))
    found = []
    for i, (code, value) in enumerate(pairs):
        if code == "0" and value == "LINE":
            group = {}
            for c, v in pairs[i + 1:]:
                if c == "0":
                    break
                group[c] = v
            found.append(tuple(float(group[c]) for c in ("10", "20", "11", "21")))
    return run.stderr, found, peak


def main():
    prep = os.path.abspath(sys.argv[1])
    check_memory = "--no-memory" not in sys.argv[2:]
    failures = []
    peaks = {}
    with tempfile.TemporaryDirectory() as work:
        for name, count in (("small", BOUND + 20000), ("large", 4 * BOUND + 20000)):
            source = os.path.join(work, name + ".dxf")
            drawing(source, count, seed=count)
            target = os.path.join(work, name.upper() + ".DXF")
            report, found, peak = prepared(prep, source, target)
            peaks[name] = peak - peak_of([prep, "-f", source, target])[1]
            if check_memory and peaks[name] > MOST_BEYOND_PLAIN_KIB:
                failures.append(f"{name}: --fit takes {peaks[name]} KiB beyond a plain run")
            if f"to stay within {BUDGET} statements" not in report:
                failures.append(f"{name}: the report does not say what the budget left out: {report[-400:]}")
            if not BUDGET - LONG_LINES <= len(found) <= BUDGET:
                failures.append(f"{name}: {len(found)} LINEs written, not just within {BUDGET}")
            across = [l for l in found if abs(l[2] - l[0]) > 600]
            if len(across) != LONG_LINES + 1:
                failures.append(f"{name}: {len(across)} lines across the screen kept, not {LONG_LINES + 1}")
    if check_memory and peaks["large"] - peaks["small"] > MOST_GROWTH_KIB:
        failures.append(f"--fit's memory grows with the drawing: {peaks['small']} KiB beyond a plain "
                        f"run, then {peaks['large']} KiB")
    print(f"--fit beyond a plain run's peak RSS: {peaks['small']} KiB, then {peaks['large']} KiB "
          "for four times the drawing")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
