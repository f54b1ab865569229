#!/usr/bin/env python3
"""The benchmarks as one run: bench/run.sh builds and calls this.

Every figure is the median of several rounds. In each round every job runs
once, in turn, beside its anchor (djpeg, ImageMagick's convert, a static
hello world), so that both meet the same load; every other round takes them
in the reverse order. With --compare OTHER_BUILD
the same jobs of another build run in the same rounds too, and the figures
gain a column for it: before and after, side by side.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CONVERT = "/usr/bin/convert"
SIZES = [(999, 999), (640, 400), (320, 200)]
MEMORY_SIZES = [(999, 999), (64, 64)]

# The pictures, made here from recipes rather than kept: ImageMagick's
# plasma fractal with a fixed seed, softened and given film grain, so that
# they have a photograph's smooth areas, edges and noise.
def photograph(ppm, width, height):
    run([CONVERT, "-size", f"{width}x{height}", "-seed", "7", "plasma:fractal", "-blur", "0x1",
         "-attenuate", "0.4", "+noise", "Gaussian", "-depth", "8", ppm])

# name on drive C:, how it is made from the PPM, the anchor that reads it
FORMATS = [
    ("J420.JPG", lambda p, o: cjpeg(p, o, "2x2"), "djpeg"),
    ("J420O.JPG", lambda p, o: cjpeg(p, o, "2x2", "-optimize"), "djpeg"),
    ("J420P.JPG", lambda p, o: cjpeg(p, o, "2x2", "-progressive"), "djpeg"),
    ("J422.JPG", lambda p, o: cjpeg(p, o, "2x1"), "djpeg"),
    ("J444.JPG", lambda p, o: cjpeg(p, o, "1x1"), "djpeg"),
    ("B24.BMP", lambda p, o: run([CONVERT, p, "-type", "TrueColor", "BMP3:" + o]), "convert"),
    ("B8.BMP", lambda p, o: run([CONVERT, p, "-colors", "256", "-type", "Palette",
                                 "-compress", "none", "BMP3:" + o]), "convert"),
    ("T24.TIF", lambda p, o: run([CONVERT, p, "-type", "TrueColor", "-compress", "none", o]),
     "convert"),
    ("Z.ZPX", None, None),  # saved by lmr itself from B24.BMP
]


def cjpeg(ppm, out, sampling, *options):
    with open(out, "wb") as f:
        subprocess.run(["cjpeg", "-quality", "90", "-sample", sampling, *options, ppm], stdout=f,
                       check=True)


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def open_script(name):
    lines = ["click 30 27", "click 40 62", "click 304 90", f"type {name}", "key 13"]
    if name.endswith("8.BMP"):
        lines.append("click 163 165")  # OK of the notice on a palette picture
    return "\n".join(lines + ["halt", ""])


def save_zpx_script(source, target):
    lines = open_script(source).splitlines()[:-1]
    lines += ["click 30 27", "click 40 116", "click 304 90", f"type {target}", "key 13", "halt", ""]
    return "\n".join(lines)


class Spawner:
    """Whole-process runs with as little of Python in the way as can be."""

    def __init__(self):
        self.null = os.open(os.devnull, os.O_RDWR)

    def run(self, argv, env=None, cwd=None):
        """Milliseconds, peak resident kilobytes and the exit status."""
        actions = [(os.POSIX_SPAWN_DUP2, self.null, 0), (os.POSIX_SPAWN_DUP2, self.null, 1),
                   (os.POSIX_SPAWN_DUP2, self.null, 2)]
        here = os.getcwd()
        if cwd:
            os.chdir(cwd)
        try:
            start = time.perf_counter()
            pid = os.posix_spawn(argv[0], argv, env if env is not None else os.environ,
                                 file_actions=actions)
            _, status, usage = os.wait4(pid, 0)
            elapsed = (time.perf_counter() - start) * 1000
        finally:
            os.chdir(here)
        return elapsed, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


class Lmr:
    """One build's lmr on the headless machine with its own work drive."""

    def __init__(self, label, binary, work, spawner):
        self.label, self.binary, self.spawner = label, binary, spawner
        self.drive = os.path.join(work, "A-" + label)
        os.makedirs(self.drive, exist_ok=True)
        self.scripts = os.path.join(work, "scripts-" + label)
        os.makedirs(self.scripts, exist_ok=True)

    def empty_work_drive(self):
        # As a run finds it after one that quit: `halt` skips the clean-up.
        for name in os.listdir(self.drive):
            os.remove(os.path.join(self.drive, name))

    def run(self, script, pictures, launcher=()):
        path = os.path.join(self.scripts, str(abs(hash(script))))
        if not os.path.exists(path):
            with open(path, "w") as f:
                f.write(script)
        env = dict(os.environ, LMR_DRIVE_A=self.drive, LMR_DRIVE_C=pictures,
                   LMR_VIDEO="headless", LMR_SCRIPT=path)
        env.pop("LMR_PRINTER", None)
        self.empty_work_drive()
        return self.spawner.run([*launcher, self.binary, "A:"], env=env, cwd=pictures)

    def peak(self, script, pictures, peak):
        """Peak resident kilobytes of one run, through the launcher."""
        out = os.path.join(self.scripts, "peak")
        _, _, status = self.run(script, pictures, (peak, out))
        if status != 0:
            sys.exit(f"bench: {self.label} ended with status {status} in the memory run")
        with open(out) as f:
            return int(f.read())

    def work_image_size(self):
        path = os.path.join(self.drive, "BOX00004.TMP")
        return os.path.getsize(path) if os.path.exists(path) else 0


def make_pictures(work, first_lmr):
    """Directory of each size's pictures; ZPX files saved by lmr itself."""
    dirs = {}
    for width, height in SIZES + MEMORY_SIZES:
        if (width, height) in dirs:
            continue
        d = os.path.join(work, f"C{width}x{height}")
        os.makedirs(d)
        ppm = os.path.join(work, f"photo{width}x{height}.ppm")
        photograph(ppm, width, height)
        for name, make, _ in FORMATS:
            if make:
                make(ppm, os.path.join(d, name))
        first_lmr.run(save_zpx_script("B24.BMP", "Z.ZPX"), d)
        if not os.path.exists(os.path.join(d, "Z.ZPX")):
            sys.exit(f"bench: lmr did not save Z.ZPX in {d}")
        dirs[(width, height)] = d
    return dirs


def compile_static(work, name, text):
    source = os.path.join(work, name + ".c")
    with open(source, "w") as f:
        f.write(text)
    binary = os.path.join(work, name)
    subprocess.run(["cc", "-O2", "-static", "-o", binary, source], check=True)
    return binary


def hello_world(work):
    return compile_static(work, "hello",
                          '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n')


# A child's peak resident size counts what its process held before the exec,
# and Python holds megabytes: this small static launcher forks instead, so
# the figure is lmr's own.
PEAK_SOURCE = r"""
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {  /* peak OUT PROGRAM ARGS... */
  if (argc < 3) return 2;
  pid_t pid = fork();
  if (pid == 0) { execv(argv[2], argv + 2); _exit(127); }
  int status; struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  FILE* out = fopen(argv[1], "w");
  if (out == NULL) return 2;
  fprintf(out, "%ld\n", usage.ru_maxrss);
  fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
"""


# The load of a busy machine: one plain spinning process on every core but
# the one the in-process figures run on. At the lowest priority, so that a
# timed run meets their caches, memory traffic and clock, not a wait for a
# time slice, as it does among other builds and tests.
BURNER_SOURCE = "int main(void) { volatile unsigned long n = 0; for (;;) ++n; }\n"


class Burner:
    def __init__(self, binary):
        self.binary, self.pids = binary, []

    def __enter__(self):
        for cpu in sorted(os.sched_getaffinity(0) - {PINNED_CPU}):
            pid = os.posix_spawn(self.binary, [self.binary], os.environ)
            os.sched_setaffinity(pid, {cpu})
            os.setpriority(os.PRIO_PROCESS, pid, 19)
            self.pids.append(pid)
        time.sleep(1)  # every burner spinning before the first round
        return self

    def __exit__(self, *_):
        for pid in self.pids:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
        self.pids = []


def median(values):
    return statistics.median(values) if values else float("nan")


def process_jobs(lmrs, dirs, hello, spawner):
    """(title, {column: thunk}) per job; columns are the lmr labels and 'anchor'."""
    jobs = []
    for width, height in SIZES:
        d = dirs[(width, height)]
        for name, _, anchor in FORMATS:
            columns = {l.label: (lambda l=l, n=name, d=d: l.run(open_script(n), d)) for l in lmrs}
            path = os.path.join(d, name)
            if anchor == "djpeg":
                columns["anchor"] = lambda p=path: spawner.run(
                    [shutil.which("djpeg"), "-dct", "int", "-outfile", "/dev/null", p])
            elif anchor == "convert":
                columns["anchor"] = lambda p=path: spawner.run([CONVERT, p, "null:"])
            jobs.append((f"open {name:8} {width}x{height}", anchor or "", columns))
    columns = {l.label: (lambda l=l: l.run("halt\n", dirs[SIZES[0]])) for l in lmrs}
    columns["anchor"] = lambda: spawner.run([hello])
    jobs.append(("start and halt", "hello", columns))
    return jobs


def check_opens(lmrs, dirs):
    for l in lmrs:
        for (width, height), d in dirs.items():
            for name, _, _ in FORMATS:
                _, _, status = l.run(open_script(name), d)
                if status != 0 or l.work_image_size() < 2 * width * height:
                    sys.exit(f"bench: {l.label} did not open {name} of {width}x{height}")


# The in-process figures run on one core, the same for every build: moved
# between cores, a run of a tenth of a second meets cold caches at random.
PINNED_CPU = max(os.sched_getaffinity(0))


def google_benchmark(binary, env_extra, min_time, pattern):
    env = dict(os.environ, **env_extra)
    out = subprocess.run([binary, "--benchmark_format=json", f"--benchmark_min_time={min_time}",
                          f"--benchmark_filter={pattern or '.'}"],
                         env=env, check=True, capture_output=True, text=True,
                         preexec_fn=lambda: os.sched_setaffinity(0, {PINNED_CPU})).stdout
    if not out.strip():  # the filter matched none of this binary's benchmarks
        return {}
    return {b["name"]: b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
            for b in json.loads(out)["benchmarks"]}


# Each edit's nearest ImageMagick operation; Canvas Size grows the 640 x 480
# picture edit_bench makes (PixelAt's colours) to 999 x 999, the others work
# on the photograph.
IM_EDITS = [("Mirror", ["-flop"]), ("FlipVertical", ["-flip"]), ("Blur", ["-blur", "0x1"]),
            ("Sharpen", ["-sharpen", "0x1"]), ("Gamma", ["-gamma", "0.8"]),
            ("Tuning", ["-modulate", "110,120,100"]),
            ("Reduction", ["-filter", "Triangle", "-resize", "500x500!"]),
            ("CanvasSize", ["-background", "white", "-gravity", "center", "-extent", "999x999"])]
IM_PICTURE = {"CanvasSize": "vga.ppm"}

RENDER_NAMES = {0: "B/W", 1: "16 colour"}
ZOOM_LABELS = {3: "4:1", 4: "3:1", 6: "2:1", 12: "1:1", 24: "1:2", 36: "1:3", 48: "1:4"}


def render_title(name):
    if name.startswith("FullRedrawAt/"):
        parts = dict(p.split(":") for p in name.split("/")[1:])
        return f"redraw {RENDER_NAMES[int(parts['mode'])]:9} {ZOOM_LABELS[int(parts['zoom'])]}"
    if name.startswith("ArrowScrollRight/"):
        return f"arrow scroll {RENDER_NAMES[int(name.split('/')[1])]}"
    return {"ColourTableBuild": "16-colour palette build"}.get(name, name)


def running_now():
    with open("/proc/loadavg") as f:
        return int(f.read().split()[3].split("/")[0])


def measure(args, jobs, builds, parts, labels, bench_env, photo, ppm, spawner):
    """Every round of every job: times, in-process figures, ImageMagick's
    edits and reads, and the load average before and after."""
    load_before = os.getloadavg()
    times = {title: {c: [] for c in cols} for title, _, cols in jobs}
    inproc = {label: {} for label in labels}
    im = {name: [] for name, _ in IM_EDITS}
    im_read = {}
    runnable = []
    for round_ in range(args.rounds):
        runnable.append(running_now())
        # Every other round in the reverse order: whichever runs first
        # in a round meets a machine a little different from the next.
        turn = (lambda seq: list(seq)) if round_ % 2 == 0 else (lambda seq: list(seq)[::-1])
        for title, _, cols in jobs:
            for column, thunk in turn(cols.items()):
                ms, _, status = thunk()
                if status != 0:
                    sys.exit(f"bench: {title} ({column}) ended with status {status}")
                times[title][column].append(ms)
        for label, b in turn(builds):
            exes = (["render_bench", "print_bench"] if "inproc" in parts else []) + \
                   (["edit_bench"] if "edits" in parts else [])
            for exe in exes:
                for name, ms in google_benchmark(os.path.join(b, "bench", exe), bench_env,
                                                 args.min_time, args.filter).items():
                    inproc[label].setdefault(name, []).append(ms)
            for size in ["J420", "J422", "J444"] if "inproc" in parts else []:
                jpeg = os.path.join(photo, size + ".JPG")
                for name, ms in google_benchmark(os.path.join(b, "bench", "jpeg_decode_bench"),
                                                 {"LMR_BENCH_JPEG": jpeg}, args.min_time,
                                                 "").items():
                    inproc[label].setdefault(f"decode {size} 999x999", []).append(ms)
        if "edits" not in parts:
            continue
        for key, path in ppm.items():
            im_read.setdefault(key, []).append(spawner.run([CONVERT, path, "null:"])[0])
        for name, op in IM_EDITS:
            path = ppm[IM_PICTURE.get(name, "photo")]
            im[name].append(spawner.run([CONVERT, path, *op, "null:"])[0])
    load_after = os.getloadavg()
    # The load average lags a minute behind: the processes running as each
    # round began tell the state the rounds met.
    load = (load_before[0], load_after[0], median(runnable))
    return times, inproc, im, im_read, load


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--compare", help="another build directory, timed in the same rounds")
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--min-time", default="0.1", help="seconds per in-process figure per round")
    ap.add_argument("--only", default="process,inproc,edits,memory",
                    help="the parts to run, of process,inproc,edits,memory")
    ap.add_argument("--filter", default="", help="a regular expression the jobs' titles match")
    ap.add_argument("--busy", action="store_true",
                    help="the same rounds again under a spinning load on all cores but one")
    args = ap.parse_args()

    builds = [("lmr", os.path.abspath(args.build))]
    if args.compare:
        builds = [("before", os.path.abspath(args.compare)), builds[0]]
        builds[1] = ("after", builds[1][1])
    for tool in ["cjpeg", "djpeg", "cc"]:
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is missing (apt-get install libjpeg-turbo-progs gcc)")
    if not os.access(CONVERT, os.X_OK):
        sys.exit(f"bench: ImageMagick's {CONVERT} is missing (apt-get install imagemagick)")

    work = tempfile.mkdtemp(prefix="lmr-bench-")
    try:
        spawner = Spawner()
        lmrs = [Lmr(label, os.path.join(b, "lmr"), work, spawner) for label, b in builds]
        dirs = make_pictures(work, lmrs[0])
        check_opens(lmrs, dirs)
        hello = hello_world(work)
        peak = compile_static(work, "peak", PEAK_SOURCE)
        parts = set(args.only.split(","))
        jobs = [j for j in process_jobs(lmrs, dirs, hello, spawner)
                if "process" in parts and re.search(args.filter, j[0])]
        photo = dirs[SIZES[0]]
        bench_env = {"LMR_BENCH_PICTURE": os.path.join(photo, "Z.ZPX")}
        ppm = {"photo": os.path.join(work, "photo999x999.ppm"), "vga.ppm": os.path.join(work, "vga.ppm")}
        subprocess.run([os.path.join(builds[-1][1], "bench", "edit_bench"), "--ppm", ppm["vga.ppm"],
                        "640", "480"], check=True)
        labels = [l.label for l in lmrs]

        setup = (args, jobs, builds, parts, labels, bench_env, photo, ppm, spawner)
        states = {"quiet": measure(*setup)}
        if args.busy:
            with Burner(compile_static(work, "burner", BURNER_SOURCE)):
                states["busy"] = measure(*setup)

        memory = {}
        for l in lmrs if "memory" in parts else []:
            for (width, height) in MEMORY_SIZES:
                d = dirs[(width, height)]
                for name, _, _ in FORMATS:
                    memory[(l.label, width, name)] = l.peak(open_script(name), d, peak)
            memory[(l.label, 0, "halt")] = l.peak("halt\n", photo, peak)

        for state, figures in states.items():
            if args.busy:
                print(f"=== {state}: " + ("nothing else started" if state == "quiet" else
                                         f"a spinning process on {len(os.sched_getaffinity(0)) - 1}"
                                         " cores, all but the one left free") + "\n")
            report(args, labels, jobs, *figures, memory if state == "quiet" else {})
            print()
        print_goals(labels, states)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def ratio(a, b):
    return f"{a / b:6.2f}" if b and b > 0 else "     -"


def report(args, labels, jobs, times, inproc, im, im_read, load, memory):
    print(f"cores: {os.cpu_count()} (nproc {len(os.sched_getaffinity(0))}); load average "
          f"{load[0]:.1f} at the start, {load[1]:.1f} at the end, {load[2]:.0f} running "
          "as a round began; "
          f"medians of {args.rounds} rounds, milliseconds")
    head = " ".join(f"{l:>8}" for l in labels)
    cmp = len(labels) == 2
    extra = f" {'after/before':>12}" if cmp else ""
    edits = {n for n, _ in IM_EDITS}
    if jobs:
        print_process(labels, jobs, times, cmp, head, extra)
    if any(n not in edits for n in inproc[labels[-1]]):
        print_inproc(labels, inproc, edits, cmp, head, extra)
    if im_read:
        print_edits(labels, inproc, im, im_read, cmp, head, extra)
    if memory:
        print_memory(labels, memory, head)


def print_process(labels, jobs, times, cmp, head, extra):
    print(f"\nWhole process, each beside its anchor\n{'job':28} {head} {'anchor':>8} "
          f"{'':7} {'ratio':>6}{extra}")
    for title, anchor, _ in jobs:
        m = {c: median(v) for c, v in times[title].items()}
        last = m[labels[-1]]
        a = m.get("anchor")
        line = f"{title:28} " + " ".join(f"{m[l]:8.2f}" for l in labels)
        line += f" {a:8.2f} {anchor:7} {ratio(last, a)}" if a is not None else f" {'':23}"
        if cmp:
            line += f" {ratio(last, m[labels[0]]):>12}"
        print(line)


def print_inproc(labels, inproc, edits, cmp, head, extra):
    print(f"\nIn the process (Google Benchmark, photograph 999x999)\n{'job':28} {head}{extra}")
    for name in inproc[labels[-1]]:
        if name in edits:
            continue
        m = {l: median(inproc[l].get(name, [])) for l in labels}
        line = f"{render_title(name):28} " + " ".join(f"{m[l]:8.3f}" for l in labels)
        if cmp:
            line += f" {ratio(m[labels[-1]], m[labels[0]]):>12}"
        print(line)


def print_edits(labels, inproc, im, im_read, cmp, head, extra):
    reads = {key: median(v) for key, v in im_read.items()}
    print(f"\nEdits beside ImageMagick's convert on the same picture (its read of the PPM: "
          f"{reads['photo']:.2f}, 640x480 {reads['vga.ppm']:.2f}; op only: less that read)"
          f"\n{'edit':28} {head} {'convert':>8} {'ratio':>6} {'op only':>8} {'ratio':>6}{extra}")
    for name, _ in IM_EDITS:
        m = {l: median(inproc[l].get(name, [])) for l in labels}
        whole = median(im[name])
        op = whole - reads[IM_PICTURE.get(name, "photo")]
        last = m[labels[-1]]
        line = f"{name:28} " + " ".join(f"{m[l]:8.2f}" for l in labels)
        line += f" {whole:8.2f} {ratio(last, whole)} {op:8.2f} "
        line += ratio(last, op) if op > 0.05 else "     -"
        if cmp:
            line += f" {ratio(last, m[labels[0]]):>12}"
        print(line)


def print_memory(labels, memory, head):
    print(f"\nPeak resident memory, kilobytes, of a headless open and halt\n{'picture':28} {head}")
    for width in [w for w, _ in MEMORY_SIZES]:
        for name, _, _ in FORMATS:
            print(f"{name + f' {width}x{width}':28} " +
                  " ".join(f"{memory[(l, width, name)]:8d}" for l in labels))
    print(f"{'halt alone':28} " + " ".join(f"{memory[(l, 0, 'halt')]:8d}" for l in labels))
    for l in labels:
        big = max(memory[(l, MEMORY_SIZES[0][0], n)] for n, _, _ in FORMATS)
        small = min(memory[(l, MEMORY_SIZES[1][0], n)] for n, _, _ in FORMATS)
        print(f"{l}: largest 999x999 less smallest 64x64: {big - small} KB")


# The figures with goals: a job's ratio to its anchor, or the slowest zoom
# of a redraw in milliseconds; None, no goal but kept where it is.
GOALS = [("open J420.JPG 999x999 / djpeg", ("ratio", "open J420.JPG 999x999"), 0.6),
         ("open J420O.JPG 999x999 / djpeg", ("ratio", "open J420O.JPG 999x999"), 0.7),
         ("open J420P.JPG 999x999 / djpeg", ("ratio", "open J420P.JPG 999x999"), 0.7),
         ("start and halt / hello", ("ratio", "start and halt"), 1.2),
         ("B/W redraw, slowest zoom, ms", ("redraw", "FullRedrawAt/mode:0/"), 0.3),
         ("16-colour redraw, slowest zoom, ms", ("redraw", "FullRedrawAt/mode:1/"), 1.5),
         ("open B24.BMP 999x999 / convert", ("ratio", "open B24.BMP 999x999"), 0.35),
         ("open T24.TIF 999x999 / convert", ("ratio", "open T24.TIF 999x999"), 0.35),
         ("open Z.ZPX 999x999, ms", ("ms", "open Z.ZPX 999x999"), None)]


def goal_figure(kind, key, label, figures):
    times, inproc = figures[0], figures[1]
    if kind == "redraw":
        slowest = [median(v) for n, v in inproc[label].items() if n.startswith(key)]
        return max(slowest) if slowest else None
    title = next((t for t in times if " ".join(t.split()) == key), None)
    if title is None:
        return None
    m = median(times[title][label])
    return m if kind == "ms" else m / median(times[title]["anchor"])


def print_goals(labels, states):
    print("Figures and their goals (" + ", ".join(
        f"{state}: load average {f[4][0]:.1f} to {f[4][1]:.1f}, {f[4][2]:.0f} running"
        for state, f in states.items()) +
          f"; {os.cpu_count()} cores)")
    columns = [(label, state) for label in labels for state in states]
    print(f"{'figure':36} " + " ".join(f"{label + ' ' + state:>12}" for label, state in columns) +
          f" {'goal':>6}")
    for title, (kind, key), goal in GOALS:
        values = [goal_figure(kind, key, label, states[state]) for label, state in columns]
        if all(v is None for v in values):
            continue
        line = f"{title:36} " + " ".join("           -" if v is None else f"{v:12.2f}"
                                         for v in values)
        print(line + (f" {'<= ' + format(goal, 'g'):>6}" if goal is not None else ""))


if __name__ == "__main__":
    main()
