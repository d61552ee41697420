#!/usr/bin/python3
"""quilmar-prep under `strace -e inject`: every syscall it makes after it starts fails in turn.

A traced normal run lists the syscalls the program makes from its first own call on (the
handlers of the ending signals; what the loader does before that ends the program by its own
death), for each way of running it: a new OUTPUT, and --force over an old one. Each syscall
then fails with each errno at its first, middle and last occurrence and from the first
occurrence on (not EINTR from an occurrence on for the calls retried on EINTR: an endless
storm). Every run must be sound:

- it ends by itself within the time bound, with exit status 0, 1 or 2, never by a signal;
- with status 0, OUTPUT is the normal run's drawing; otherwise standard error names the
  failure and OUTPUT is absent, or the old file untouched;
- no temporary file is left in the folder.

Prints a table of tried / sound runs per syscall; exits 1 on any unsound run.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

ERRNOS = ["EIO", "ENOSPC", "EACCES", "EINTR", "EAGAIN", "EFBIG"]
RETRIED_ON_EINTR = {"read", "write", "pread64", "copy_file_range"}
OUTSIDE_THE_PROGRAM = {"futex", "exit_group"}
# The kernel's brk never fails with an errno (it gives back the old break, which the C library
# turns into ENOMEM): it is refused by a break below the one asked for.
REFUSED_WITHOUT_ERRNO = {"brk": "retval=0"}
REFUSED = "refused"
TIME_BOUND = 30
OLD = b"the old drawing\r\n" * 100


def drawing():
    lines = ["0", "SECTION", "2", "ENTITIES"]
    for k in range(400):
        lines += ["0", "LWPOLYLINE", "90", "3", "70", "1", "10", str(k), "20", "0", "42", "0.5",
                  "10", str(k + 5), "20", "3", "10", str(k), "20", "7"]
    lines += ["0", "CIRCLE", "10", "5", "20", "5", "40", "2.5"]
    lines += ["0", "ENDSEC", "0", "EOF"]
    return ("\n".join(lines) + "\n").encode()


class Way:
    def __init__(self, name, force):
        self.name, self.force = name, force

    def prepare(self, folder):
        if self.force:
            with open(os.path.join(folder, "OUT.DXF"), "wb") as f:
                f.write(OLD)

    def arguments(self, prep):
        return [prep] + (["--force"] if self.force else []) + ["in.dxf", "OUT.DXF"]


WAYS = [Way("new OUTPUT", False), Way("--force over an old one", True)]


def run(prep, way, folder, inject=None, trace_to=None):
    command = ["strace", "-f", "-qq"]
    if trace_to:
        command += ["-o", trace_to]
    else:
        command += ["-o", "/dev/null"]
    if inject:
        command += ["-e", "inject=" + inject]
    command += way.arguments(prep)
    environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    try:
        done = subprocess.run(command, cwd=folder, capture_output=True, timeout=TIME_BOUND,
                              env=environment)
    except subprocess.TimeoutExpired:
        return None, b""
    return done.returncode, done.stderr


def own_calls(trace):
    """The syscalls after the program's first own call, by name, as occurrence numbers
    counted from the start (as strace's `when` counts them)."""
    counts, own, started = {}, {}, False
    call = re.compile(r"^(?:\d+ +)?([a-z0-9_]+)\(")
    for line in open(trace):
        found = call.match(line)
        if not found:
            continue
        name = found.group(1)
        counts[name] = counts.get(name, 0) + 1
        if not started and name == "rt_sigaction" and "SIGTERM" in line:
            started = True
        if started and name not in OUTSIDE_THE_PROGRAM:
            own.setdefault(name, []).append(counts[name])
    return own


def cases(own):
    for name, occurrences in sorted(own.items()):
        first, middle, last = occurrences[0], occurrences[len(occurrences) // 2], occurrences[-1]
        for errno in [REFUSED] if name in REFUSED_WITHOUT_ERRNO else ERRNOS:
            for when in sorted({str(first), str(middle), str(last)}):
                yield name, errno, when
            if not (errno == "EINTR" and name in RETRIED_ON_EINTR):
                yield name, errno, f"{first}+"


def sound(prep, way, expected, case):
    name, errno, when = case
    folder = tempfile.mkdtemp(prefix="prep-faults-")
    try:
        shutil.copy(os.path.join(BASE, "in.dxf"), folder)
        way.prepare(folder)
        how = REFUSED_WITHOUT_ERRNO[name] if errno == REFUSED else f"error={errno}"
        status, errors = run(prep, way, folder, inject=f"{name}:{how}:when={when}")
        out = os.path.join(folder, "OUT.DXF")
        left = [f for f in os.listdir(folder) if f.startswith(".quilmar-prep-")]
        why = None
        if status is None:
            why = "did not end within the time bound"
        elif status not in (0, 1, 2):
            why = f"exit status {status}"
        elif left:
            why = f"left {left}"
        elif status == 0:
            if not os.path.exists(out) or open(out, "rb").read() != expected:
                why = "status 0 without the whole drawing"
        else:
            # Every write failing takes the message's write too.
            hit_message = name == "write" and when.endswith("+")
            if not errors.startswith(b"quilmar-prep: ") and not hit_message:
                why = f"status {status} without a message: {errors[:200]!r}"
            elif os.path.exists(out) and (not way.force or open(out, "rb").read() != OLD):
                why = "a failed run left OUTPUT other than the old file"
        return case, why
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    global BASE
    parser = argparse.ArgumentParser()
    parser.add_argument("prep")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    arguments = parser.parse_args()
    prep = os.path.abspath(arguments.prep)
    BASE = tempfile.mkdtemp(prefix="prep-faults-base-")
    unsound = 0
    try:
        with open(os.path.join(BASE, "in.dxf"), "wb") as f:
            f.write(drawing())
        for way in WAYS:
            folder = tempfile.mkdtemp(prefix="prep-faults-normal-")
            shutil.copy(os.path.join(BASE, "in.dxf"), folder)
            way.prepare(folder)
            trace = os.path.join(BASE, "trace.txt")
            status, errors = run(prep, way, folder, trace_to=trace)
            if status != 0:
                print(f"FAIL: the normal run ({way.name}) ended with {status}: {errors!r}")
                return 1
            expected = open(os.path.join(folder, "OUT.DXF"), "rb").read()
            shutil.rmtree(folder)
            own = own_calls(trace)
            tried, good = {}, {}
            with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
                for case, why in pool.map(lambda c: sound(prep, way, expected, c), cases(own)):
                    tried[case[0]] = tried.get(case[0], 0) + 1
                    if why is None:
                        good[case[0]] = good.get(case[0], 0) + 1
                    else:
                        unsound += 1
                        print(f"UNSOUND ({way.name}): {case[0]} {case[1]} at {case[2]}: {why}")
            print(f"{way.name}:")
            for name in sorted(tried):
                print(f"  {name:20} {good.get(name, 0):4} of {tried[name]:4} sound")
    finally:
        shutil.rmtree(BASE, ignore_errors=True)
    return 1 if unsound else 0


if __name__ == "__main__":
    sys.exit(main())
