#!/usr/bin/python3
"""The real program under `strace -e inject`: every syscall it makes fails in turn.

A traced normal run on a small drawing lists the syscalls the program makes (so a new one is
covered without a word here), for each way of running it: standard streams piped or a
pseudo-terminal, with or without an old program file or on a drawing cut off before its end
(whose report brings the closing prompt), and with the injection aimed at any
descriptor, at the program file only or at the drawing only (strace's -P). Each syscall then
fails with each errno, at its first, middle and last occurrence and from the first and the
middle occurrence on. Every run must be sound:

- it ends by itself within the time bound, with exit status 0;
- standard output ends with "THE END" or with the report of one failure (a second report at the
  same address when closing fails as well), unless the injection hit its writes;
- the program file is the old one untouched, or whole CR LF lines of the normal run's file from
  its first line on, no old content in it; no other file appears;
- on a pseudo-terminal: its modes as before, the cursor visible in its default shape and no
  scrolling region left behind.

Left out by name: the syscalls of the loader (before the program runs, a failure ends it with
its own death), the C library's lock wake-up (futex, which aborts on an errno the kernel never
gives it), EINTR from an occurrence on for the calls retried on EINTR (an endless storm that
a real system never makes), and a thread's end (exit) failing from an occurrence on: it never
returns on a real system, and the C library makes it again until it does (once is tried). brk, which the kernel never fails with an errno, is refused by a
break below the one asked for.

Prints a table of tried / sound runs per syscall and errno; exits 1 on any unsound run.
Every case runs while there are at most --budget (6000) of them; beyond that a fixed sample,
every syscall and errno at least once in every way of running (--all: every case anyway).
"""

import argparse
import concurrent.futures
import errno as errnos
import fcntl
import hashlib
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
from dataclasses import dataclass

ERRNOS = ["EIO", "ENOSPC", "EACCES", "EINTR", "EAGAIN", "EBADF", "EFBIG", "EDQUOT"]
# Retried on EINTR for as long as it comes: injected at every occurrence it never ends.
RETRIED_ON_EINTR = {"read", "write", "openat", "open", "ftruncate", "lseek", "poll", "ppoll",
                    "ioctl"}
# The kernel's brk never fails with an errno (it gives back the old break, which the C library
# turns into ENOMEM): it is refused by a break below the one asked for.
REFUSED_WITHOUT_ERRNO = {"brk": "retval=0"}
# The C library's own lock wake-up (the unwinder's once-only set-up at the first failure): the
# kernel fails FUTEX_WAKE with none of the errnos here, and the C library aborts on them by
# design.
OUTSIDE_THE_PROGRAM = {"futex"}
# A thread's end: the kernel never returns from it, and the C library makes it again until it
# does, so that failing it from an occurrence on keeps a thread for ever.
ENDS_ONLY_ONCE = {"exit"}
REFUSED = "refused"
# The end of a run that nothing shows: typed blind, and answered blind, after these seconds.
# The blind answer is Ctrl-D: any key to the closing prompt, and the end of the input to a
# program that took its terminal for a plain stream (left in line mode).
BLIND_TYPING_AFTER = 2.0
BLIND_ANSWER_AFTER = 3.0

REPORT = rb"([A-Za-z/ -]+) in module QUILMAR  at address ([0-9A-F]{4}:[0-9A-F]{4})"
PROMPT = "FILE WITHOUT EXTENSION : ?"
CLOSING_PROMPT = "Hit any key to return to system"
ROWS, COLUMNS = 25, 80


def drawing(cut=False):
    """About four blocks of program: lines, the other entities, a text longer than a block;
    cut off after them, the drawing ends with "Input past end of file"."""
    lines = ["0", "SECTION", "2", "ENTITIES"]
    for k in range(28):
        lines += ["0", "LINE", "8", "0", "10", f"{k * 7}.0", "20", f"{k * 3}.5",
                  "11", f"{300 - k * 5}.0", "21", f"{k * 11 % 200}.0"]
    lines += ["0", "CIRCLE", "8", "0", "10", "50.0", "20", "50.0", "40", "25.9"]
    lines += ["0", "ARC", "8", "0", "10", "50.0", "20", "50.0", "40", "20.0", "50", "0.0",
              "51", "90.0"]
    lines += ["0", "TEXT", "8", "0", "10", "5.0", "20", "10.0", "40", "2.5",
              "1", " ".join(f"WORD{k:03d}" for k in range(80))]
    lines += ["0", "POINT", "8", "0", "10", "-3.5", "20", "250.0"]
    if not cut:
        lines += ["0", "ENDSEC", "0", "EOF"]
    return "".join(f"{line:>3}\r\n" if line.isdigit() else f"{line}\r\n" for line in lines).encode()


OLD_PROGRAM = b"".join(b"{ OLD CONTENT %05d }\r\n" % k for k in range(600))


class Screen:
    """Enough of a VT terminal to read the program's screen: cursor moves, erasing, the
    scrolling region, index, save and restore, and the state a run leaves behind."""

    SEQUENCE = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*)([@-~])|\x1b([78DMc])|([\x00-\x1f])")

    def __init__(self, rows=ROWS, columns=COLUMNS):
        self.rows, self.columns = rows, columns
        self.cells = [[" "] * columns for _ in range(rows)]
        self.row = self.column = 0
        self.top, self.bottom = 0, rows - 1
        self.pending_wrap = False
        self.saved = (0, 0)
        self.cursor_visible = True
        self.shape = 0
        self.region_set = False

    def feed(self, data):
        at = 0
        while at < len(data):
            found = self.SEQUENCE.search(data, at)
            end = found.start() if found else len(data)
            if end > at:
                self.put(data[at:end].decode("utf-8", "replace"))
            if not found:
                break
            self.control(found)
            at = found.end()
        return self

    def put(self, text):
        for char in text:
            if self.pending_wrap:
                self.column = 0
                self.line_feed()
                self.pending_wrap = False
            self.cells[self.row][self.column] = char
            if self.column == self.columns - 1:
                self.pending_wrap = True
            else:
                self.column += 1

    def line_feed(self):
        if self.row == self.bottom:
            del self.cells[self.top]
            self.cells.insert(self.bottom, [" "] * self.columns)
        elif self.row < self.rows - 1:
            self.row += 1

    def control(self, found):
        parameters, middle, final, escape, byte = found.groups()
        if byte is not None:
            code = byte[0]
            if code == 13:
                self.column = 0
            elif code == 10:
                self.line_feed()
            elif code == 8:
                self.column = max(0, self.column - 1)
            elif code == 9:
                self.column = min(self.columns - 1, (self.column // 8 + 1) * 8)
            if code in (8, 9, 10, 13):
                self.pending_wrap = False
            return
        self.pending_wrap = False
        if escape is not None:
            if escape == b"7":
                self.saved = (self.row, self.column)
            elif escape == b"8":
                self.row, self.column = self.saved
            elif escape == b"D":
                self.line_feed()
            elif escape == b"M" and self.row > self.top:
                self.row -= 1
            return
        numbers = [int(n) if n else 0 for n in parameters.lstrip(b"?").split(b";")]
        if final == b"H":
            row = numbers[0] if numbers[0] else 1
            column = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            self.row = min(self.rows, row) - 1
            self.column = min(self.columns, column) - 1
        elif final == b"K":
            line = self.cells[self.row]
            span = {0: range(self.column, self.columns), 1: range(0, self.column + 1)}
            for k in span.get(numbers[0], range(self.columns)):
                line[k] = " "
        elif final == b"J" and numbers[0] == 2:
            self.cells = [[" "] * self.columns for _ in range(self.rows)]
        elif final == b"r":
            top = numbers[0] if numbers[0] else 1
            bottom = numbers[1] if len(numbers) > 1 and numbers[1] else self.rows
            self.top, self.bottom = top - 1, min(bottom, self.rows) - 1
            self.region_set = (self.top, self.bottom) != (0, self.rows - 1)
            self.row = self.column = 0
        elif final in (b"h", b"l") and parameters == b"?25":
            self.cursor_visible = final == b"h"
        elif final == b"q" and middle == b" ":
            self.shape = numbers[0]

    def lines(self):
        return ["".join(line).rstrip() for line in self.cells]

    def text(self):
        return "\n".join(self.lines())


@dataclass(frozen=True)
class Setup:
    mode: str    # "pipe" or "pty"
    old: bool    # an old PLAN.PAS lies in the folder
    cut: bool    # the drawing is cut off before its end
    target: str  # "any", "program" or "drawing"

    def name(self):
        return f"{self.mode}{'+old' if self.old else ''}{'+cut' if self.cut else ''}:{self.target}"


@dataclass(frozen=True)
class Case:
    setup: Setup
    syscall: str
    errno: str
    when: str      # strace's when=: "N" or "N+"
    position: str  # first, middle, last, first+, middle+


@dataclass
class Outcome:
    case: Case
    problems: list
    seconds: float


class Runner:
    def __init__(self, binary, top, time_bound):
        self.binary = binary
        self.top = top
        self.time_bound = time_bound
        self.drawing = drawing()
        self.cut_drawing = drawing(cut=True)

    def folder(self, setup):
        work = tempfile.mkdtemp(prefix="quilmar-fault-", dir=self.top)
        with open(os.path.join(work, "PLAN.DXF"), "wb") as out:
            out.write(self.cut_drawing if setup.cut else self.drawing)
        if setup.old:
            with open(os.path.join(work, "PLAN.PAS"), "wb") as out:
                out.write(OLD_PROGRAM)
        return work

    def strace(self, work, setup, extra):
        command = ["strace", "-f", "-qq"]
        if setup.target == "program":
            command += ["-P", os.path.join(work, "PLAN.PAS")]
        elif setup.target == "drawing":
            command += ["-P", os.path.join(work, "PLAN.DXF")]
        return command + extra + [self.binary]

    def run(self, work, setup, extra):
        """Runs once; returns (status or None after the time bound, stdout bytes, modes kept)."""
        command = self.strace(work, setup, extra)
        if setup.mode == "pipe":
            return self.run_piped(work, command)
        return self.run_on_terminal(work, command)

    def run_piped(self, work, command):
        process = subprocess.Popen(command, cwd=work, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            out, _ = process.communicate(b"PLAN\r", timeout=self.time_bound)
            return process.returncode, out, None
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, _ = process.communicate()
            return None, out, None

    def run_on_terminal(self, work, command):
        master, slave = pty.openpty()
        try:
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            before = termios.tcgetattr(slave)
            process = subprocess.Popen(command, cwd=work, stdin=slave, stdout=slave,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            out = bytearray()
            typed = None
            answered_at = None
            screen = ""
            started = time.monotonic()
            status = None
            while True:
                ready, _, _ = select.select([master], [], [], 0.05)
                if ready:
                    try:
                        out += os.read(master, 65536)
                    except OSError:
                        pass
                    screen = Screen().feed(bytes(out)).text()
                status = process.poll()
                if status is not None:
                    break
                now = time.monotonic()
                if now - started > self.time_bound:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
                    status = None
                    break
                if not typed and (PROMPT in screen or now - started > BLIND_TYPING_AFTER):
                    os.write(master, b"PLAN\r")
                    typed = now
                if typed and CLOSING_PROMPT not in screen and \
                        now - typed > BLIND_ANSWER_AFTER and answered_at is None:
                    answered_at = now - 1
                # Keys typed during the closing prompt's pause are dropped: one goes again
                # until it is taken.
                if CLOSING_PROMPT in screen or answered_at is not None:
                    if answered_at is None:
                        answered_at = now
                    elif now - answered_at > 0.6:
                        os.write(master, b"x" if CLOSING_PROMPT in screen else b"\x04")
                        answered_at = now - 0.3
            # The pseudo-terminal passes on what was written a moment later.
            while select.select([master], [], [], 0.2)[0]:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                out += chunk
            after = termios.tcgetattr(slave)
            return status, bytes(out), before == after
        finally:
            os.close(master)
            os.close(slave)

    def trace(self, setup):
        """The syscalls of a normal run: for each name, how often the loader makes it before
        the program runs and how often the program makes it after."""
        work = self.folder(setup)
        log = os.path.join(work, "trace.log")
        try:
            status, out, _ = self.run(work, setup, ["-o", log])
            if status != 0:
                sys.exit(f"the traced normal run ({setup.name()}) ended with {status}")
            with open(os.path.join(work, "PLAN.PAS"), "rb") as program:
                expected = program.read()
            names = []
            with open(log, errors="replace") as lines:
                for line in lines:
                    found = re.match(r"^\d+\s+([a-z_0-9]+)\(", line)
                    if found:
                        names.append(found.group(1))
        finally:
            shutil.rmtree(work, ignore_errors=True)
        # The loader ends by dropping its cache with munmap; with -P no loader call is seen.
        boundary = names.index("munmap") + 1 if setup.target == "any" and "munmap" in names else 0
        loader, program = {}, {}
        for k, name in enumerate(names):
            side = loader if k < boundary else program
            side[name] = side.get(name, 0) + 1
        return loader, program, expected, out

    def check(self, case, expected_program, status, out, modes_kept, work):
        problems = []
        if status is None:
            problems.append(f"no end within {self.time_bound} s")
        elif status != 0:
            problems.append(f"exit status {status}")
        # Where every write from an occurrence on fails, nothing can tell of the end.
        output_hit = case.setup.target == "any" and case.syscall in ("write", "writev")
        if not output_hit:
            problems += self.check_output(case.setup.mode, out)
        problems += check_program_file(work, case.setup.old, expected_program)
        if case.setup.mode == "pty":
            if not modes_kept:
                problems.append("terminal modes changed")
            if not (output_hit and case.when.endswith("+")):
                problems += check_screen_state(out)
        return problems

    @staticmethod
    def check_output(mode, out):
        if mode == "pipe":
            reports = re.findall(rb"(?:^|\n)" + REPORT + rb"\r\n", out)
            ended = out.endswith(b"\r\nTHE END\r\n")
            if reports and not re.search(REPORT + rb"\r\n$", out):
                return ["the report is not the last line of the output"]
        else:
            # A row may go on with what a terminal left in line mode echoed of the typed keys.
            rows = Screen().feed(out).lines()
            reports = [m.groups() for m in (re.match(REPORT.decode(), row) for row in rows) if m]
            ended = "THE END" in rows
        if ended and reports:
            return ["THE END and a report"]
        if not ended and not reports:
            return ["neither THE END nor a report"]
        if len(reports) > 2 or len({address for _, address in reports}) > 1:
            return [f"reports {reports}"]
        return []


def check_program_file(work, old, expected):
    problems = []
    names = set(os.listdir(work)) - {"PLAN.DXF", "PLAN.PAS"}
    if names:
        problems.append(f"stray files {sorted(names)}")
    path = os.path.join(work, "PLAN.PAS")
    if not os.path.exists(path):
        return problems + (["the old program file is gone"] if old else [])
    with open(path, "rb") as program:
        content = program.read()
    if old and content == OLD_PROGRAM:
        return problems
    if b"OLD CONTENT" in content:
        return problems + [f"old content in the program file ({len(content)} bytes)"]
    if not expected.startswith(content) or (content and not content.endswith(b"\r\n")):
        tail = content[-40:]
        return problems + [f"the program file ({len(content)} bytes) ends in {tail!r}"]
    return problems


def check_screen_state(out):
    screen = Screen().feed(out)
    problems = []
    if not screen.cursor_visible:
        problems.append("cursor left hidden")
    if screen.region_set:
        problems.append("scrolling region left set")
    if screen.shape != 0:
        problems.append("cursor shape left changed")
    return problems


def fault_of(case):
    if case.errno == REFUSED:
        return REFUSED_WITHOUT_ERRNO[case.syscall]
    return f"error={case.errno}"


def positions(count):
    middle = (count + 1) // 2
    chosen = {"first": "1", "middle": str(middle), "last": str(count),
              "first+": "1+", "middle+": f"{middle}+"}
    seen, result = set(), []
    for name, when in chosen.items():
        if when not in seen:
            seen.add(when)
            result.append((name, when))
    return result


def stable_key(*parts):
    return hashlib.sha256("/".join(parts).encode()).hexdigest()


def sample(cases, budget):
    """Every (setup, syscall, errno) at least once, then more positions in a fixed order."""
    groups = {}
    for case in cases:
        groups.setdefault((case.setup, case.syscall, case.errno), []).append(case)
    for key in groups:
        groups[key].sort(key=lambda c: stable_key(c.setup.name(), c.syscall, c.errno, c.when))
    chosen = []
    depth = 0
    while len(chosen) < budget:
        added = False
        for key in sorted(groups, key=lambda k: stable_key(k[0].name(), k[1], k[2])):
            if depth < len(groups[key]):
                chosen.append(groups[key][depth])
                added = True
        if not added:
            break
        depth += 1
    return chosen[:max(budget, len(groups))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("QUILMAR_FAULT_JOBS", 0)))
    parser.add_argument("--budget", type=int,
                        default=int(os.environ.get("QUILMAR_FAULT_RUNS", 6000)),
                        help="runs at most (every syscall and errno of a setup runs once anyway)")
    parser.add_argument("--all", action="store_true", help="every case, no sample")
    parser.add_argument("--time-bound", type=float, default=15.0)
    parser.add_argument("--only", default="", help="a regular expression on 'setup syscall errno'")
    parser.add_argument("--show", type=int, default=40, help="unsound runs listed at most")
    parser.add_argument("--markdown", action="store_true", help="the table for the README")
    args = parser.parse_args()
    if shutil.which("strace") is None:
        sys.exit("fault_injection: strace is not installed (tools/install-test-packages)")
    # Most of a run is waiting for strace and the terminal: several runs to a core.
    jobs = args.jobs or min(16, 6 * len(os.sched_getaffinity(0)))
    top = tempfile.mkdtemp(prefix="quilmar-faults-")
    runner = Runner(os.path.abspath(args.binary), top, args.time_bound)
    started = time.monotonic()
    try:
        cases, excluded, expected = [], {}, {}
        for mode in ("pipe", "pty"):
            for old, cut in ((False, False), (True, False), (False, True)):
                for target in ("any", "program", "drawing"):
                    setup = Setup(mode, old, cut, target)
                    loader, program, expected[setup], _ = runner.trace(setup)
                    for name in loader:
                        if name not in program:
                            excluded.setdefault(name, "loader")
                    for name, count in program.items():
                        if name in OUTSIDE_THE_PROGRAM:
                            excluded.setdefault(name, "the C library's lock")
                            continue
                        before = loader.get(name, 0)
                        faults = [REFUSED] if name in REFUSED_WITHOUT_ERRNO else ERRNOS
                        for error in faults:
                            for position, when in positions(count):
                                if when.endswith("+") and name in ENDS_ONLY_ONCE:
                                    continue
                                if error == "EINTR" and when.endswith("+") and \
                                        name in RETRIED_ON_EINTR:
                                    continue
                                shifted = str(before + int(when.rstrip("+"))) + \
                                    ("+" if when.endswith("+") else "")
                                cases.append(Case(setup, name, error, shifted, position))
        if args.only:
            pattern = re.compile(args.only)
            cases = [c for c in cases
                     if pattern.search(f"{c.setup.name()} {c.syscall} {c.errno}")]
        chosen = cases if args.all else sample(cases, args.budget)
        print(f"fault_injection: {len(chosen)} of {len(cases)} cases, {jobs} at a time",
              flush=True)

        def attempt(case):
            work = runner.folder(case.setup)
            begun = time.monotonic()
            try:
                inject = f"inject={case.syscall}:{fault_of(case)}:when={case.when}"
                status, out, kept = runner.run(work, case.setup, ["-o", "/dev/null", "-e", inject])
                problems = runner.check(case, expected[case.setup], status, out, kept, work)
            finally:
                shutil.rmtree(work, ignore_errors=True)
            return Outcome(case, problems, time.monotonic() - begun)

        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            outcomes = list(pool.map(attempt, chosen))
    finally:
        shutil.rmtree(top, ignore_errors=True)

    print_table(outcomes, excluded, args.markdown)
    unsound = [o for o in outcomes if o.problems]
    for outcome in unsound[:args.show]:
        c = outcome.case
        print(f"UNSOUND {c.setup.name()} inject={c.syscall}:{fault_of(c)}:when={c.when} "
              f"({c.position}): {'; '.join(outcome.problems)}")
    if len(unsound) > args.show:
        print(f"... and {len(unsound) - args.show} more unsound runs")
    print(f"fault_injection: {len(outcomes)} runs, {len(outcomes) - len(unsound)} sound, "
          f"{time.monotonic() - started:.0f} s")
    return 1 if unsound else 0


def print_table(outcomes, excluded, markdown):
    tried, sound = {}, {}
    for outcome in outcomes:
        key = (outcome.case.syscall, outcome.case.errno)
        tried[key] = tried.get(key, 0) + 1
        sound[key] = sound.get(key, 0) + (0 if outcome.problems else 1)
    syscalls = sorted({s for s, _ in tried})
    columns = ERRNOS + [REFUSED]
    rows = [["syscall"] + columns]
    for name in syscalls:
        cells = [name]
        for error in columns:
            key = (name, error)
            cells.append(f"{sound[key]}/{tried[key]}" if key in tried else "-")
        rows.append(cells)
    print("sound/tried runs per syscall and errno (every setup and position together)")
    if markdown:
        print("| " + " | ".join(rows[0]) + " |")
        print("|" + "---|" * len(rows[0]))
        for row in rows[1:]:
            print("| " + " | ".join(row) + " |")
    else:
        for row in rows:
            print(f"{row[0]:<14}" + "".join(f"{cell:>10}" for cell in row[1:]))
    for reason in sorted(set(excluded.values())):
        names = sorted(name for name, why in excluded.items() if why == reason)
        print(f"left out ({reason}): " + ", ".join(names))
    print("left out (endless storm): EINTR from an occurrence on for " +
          ", ".join(sorted(RETRIED_ON_EINTR)))
    print("left out (never returns): a failure from an occurrence on for " +
          ", ".join(sorted(ENDS_ONLY_ONCE)))

if __name__ == "__main__":
    sys.exit(main())
