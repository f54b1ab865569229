#!/usr/bin/env python3
"""Saves against a power cut and against a second process, run end to end.

  save_rig.py LMR powercut [TRIALS]  Save as over a picture on a loop-mounted
                                     xfs and ext4 (noauto_da_alloc), each shut
                                     down right after; root only
  save_rig.py LMR race [TRIALS]      two runs save the same name into one
                                     folder at once, their writes slowed
  save_rig.py LMR killed [TRIALS]    runs killed while they save, their writes
                                     slowed; then a save into that folder

Prints each trial's tally; exits 0 when every trial kept its promise, 1 when
one did not, 77 (skipped, with the reason) where the rig cannot run.
"""
import fcntl
import os
import random
import signal
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
WIDTH, HEIGHT = 64, 200

OPEN = ("click 30 27\n"     # File
        "click 40 62\n"     # Open
        "click 304 90\n"    # the dialog's name field
        "type {name}\n"
        "key 13\n")
SAVE_AS = ("click 30 27\n"  # File
           "click 40 116\n"  # Save as
           "click 304 90\n"
           "type {name}\n"
           "key 13\n")


def zpx(seed):
    head = b"ZPX \x03X" + struct.pack(">H", WIDTH) + b"     Y" + struct.pack(">H", HEIGHT)
    head += b"     A\x00" + b" " * 6
    rows = bytes((x * 7 + y * 3 + seed * 101) & 0xFF for y in range(HEIGHT)
                 for x in range(2 * WIDTH))
    return head + rows


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def lmr_env(work, pictures, script):
    """A: = work, C: = pictures, the script in a file beside work."""
    path = os.path.join(work, "..", os.path.basename(work) + ".script")
    with open(path, "w") as f:
        f.write(script)
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work,
            "LMR_VIDEO": "headless", "LMR_SCRIPT": path,
            "LMR_DRIVE_A": work, "LMR_DRIVE_C": pictures}


def run_lmr(lmr, work, pictures, script, prefix=()):
    return subprocess.Popen(list(prefix) + [lmr, "A:"], env=lmr_env(work, pictures, script),
                            cwd=pictures, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def save_script(source, target, shot):
    script = OPEN.format(name=source) + SAVE_AS.format(name=target)
    if shot:
        script += "shot " + shot + "\n"
    return script + "halt\n"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


# --- power cut -------------------------------------------------------------

EXT4_IOC_SHUTDOWN = 0x8004587D
EXT4_GOING_FLAGS_LOGFLUSH = 2


def shut_down(kind, mount):
    """The disk stops as at a power cut: journal flushed, unwritten data lost."""
    if kind == "xfs":
        subprocess.run(["xfs_io", "-x", "-c", "shutdown -f", mount], check=True)
        return
    fd = os.open(mount, os.O_RDONLY)
    try:
        fcntl.ioctl(fd, EXT4_IOC_SHUTDOWN, struct.pack("I", EXT4_GOING_FLAGS_LOGFLUSH))
    finally:
        os.close(fd)


def make_fs(kind, image):
    with open(image, "wb") as f:
        f.truncate(320 << 20)  # xfs's least size
    mkfs = ["mkfs.xfs", "-q", "-f", image] if kind == "xfs" else ["mkfs.ext4", "-q", "-F", image]
    subprocess.run(mkfs, check=True)


def mount(kind, image, where):
    options = "loop" if kind == "xfs" else "loop,noauto_da_alloc"
    subprocess.run(["mount", "-o", options, image, where], check=True)


def powercut_trial(lmr, kind, image, mnt, scratch, old, new):
    mount(kind, image, mnt)
    pictures = os.path.join(mnt, "pics")
    os.makedirs(pictures, exist_ok=True)
    write(os.path.join(pictures, "SRC.ZPX"), new)
    write(os.path.join(pictures, "SAME.ZPX"), old)
    os.sync()
    work = tempfile.mkdtemp(dir=scratch)
    run = run_lmr(lmr, work, pictures, save_script("SRC.ZPX", "SAME.ZPX", None))
    run.wait()
    shut_down(kind, mnt)
    subprocess.run(["umount", mnt], check=True)
    mount(kind, image, mnt)
    got = read(os.path.join(pictures, "SAME.ZPX"))
    for name in os.listdir(pictures):
        if name not in ("SRC.ZPX", "SAME.ZPX"):
            os.unlink(os.path.join(pictures, name))
    subprocess.run(["umount", mnt], check=True)
    shutil.rmtree(work)
    if got == new:
        return "new"
    if got == old:
        return "old"
    return "empty" if not got else "torn"


def powercut(lmr, trials):
    if os.geteuid() != 0:
        skip("the power-cut rig mounts loop devices and shuts file systems down: root only")
    for tool in ("mkfs.xfs", "xfs_io", "mkfs.ext4", "mount", "losetup"):
        if shutil.which(tool) is None:
            skip(tool + " is missing")
    old, new = zpx(1), zpx(2)
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        for kind in ("xfs", "ext4"):
            image = os.path.join(scratch, kind + ".img")
            mnt = os.path.join(scratch, kind)
            os.mkdir(mnt)
            try:
                make_fs(kind, image)
                mount(kind, image, mnt)
                subprocess.run(["umount", mnt], check=True)
            except (subprocess.CalledProcessError, OSError) as error:
                skip("cannot mount a loop-backed " + kind + ": " + str(error))
            tally = {}
            for _ in range(trials):
                verdict = powercut_trial(lmr, kind, image, mnt, scratch, old, new)
                tally[verdict] = tally.get(verdict, 0) + 1
            print(kind, "after a power cut:", tally)
            failed = failed or tally.get("new", 0) != trials
    return 1 if failed else 0


# --- two processes ---------------------------------------------------------

def slowed():
    """strace delaying every write, so that the two saves overlap."""
    if shutil.which("strace") is None:
        skip("strace is missing")
    return ["strace", "-f", "-qq", "-o", "/dev/null", "--seccomp-bpf", "-e", "trace=write",
            "-e", "inject=write:delay_enter=300"]


def reference_shots(lmr, scratch, pictures, sources):
    """What each run's screen shows when its save works and when it is refused."""
    shots = {}
    for who, data in sources.items():
        for verdict in ("saved", "refused"):
            folder = tempfile.mkdtemp(dir=scratch)
            write(os.path.join(folder, who), data)
            if verdict == "refused":
                os.mkdir(os.path.join(folder, "SAME.ZPX"))
            work = tempfile.mkdtemp(dir=scratch)
            shot = os.path.join(scratch, who + "." + verdict + ".png")
            run_lmr(lmr, work, folder, save_script(who, "SAME.ZPX", shot)).wait()
            shots[(who, verdict)] = read(shot)
    return shots


def race_trial(lmr, scratch, pictures, sources, shots, prefix):
    """Faults seen: a verdict that is not what happened, a torn picture."""
    target = os.path.join(pictures, "SAME.ZPX")
    write(target, zpx(0))
    runs = {}
    for who in sources:
        work = tempfile.mkdtemp(dir=scratch)
        shot = os.path.join(work, "..", os.path.basename(work) + ".png")
        runs[who] = (run_lmr(lmr, work, pictures, save_script(who, "SAME.ZPX", shot), prefix),
                     shot, work)
    verdicts = {}
    for who, (run, shot, work) in runs.items():
        run.wait()
        seen = read(shot)
        verdicts[who] = next((v for v in ("saved", "refused") if shots[(who, v)] == seen), None)
        shutil.rmtree(work)
    got = read(target)
    landed = next((who for who, data in sources.items() if data == got), None)
    faults = []
    if landed is None:
        faults.append("torn or old picture")
    elif verdicts[landed] != "saved":
        faults.append("refused, though its picture landed")
    if any(v is None for v in verdicts.values()):
        faults.append("neither verdict on screen")
    if list(verdicts.values()).count("refused") and landed is not None:
        faults.append("refused with nothing in the way")
    left = [n for n in os.listdir(pictures) if n not in sources and n != "SAME.ZPX"]
    if left:
        faults.append("spares left")
        for name in left:
            os.unlink(os.path.join(pictures, name))
    return faults


def race(lmr, trials):
    prefix = slowed()
    sources = {"ONE.ZPX": zpx(1), "TWO.ZPX": zpx(2)}
    tally = {}
    with tempfile.TemporaryDirectory() as scratch:
        pictures = os.path.join(scratch, "pictures")
        os.mkdir(pictures)
        for who, data in sources.items():
            write(os.path.join(pictures, who), data)
        shots = reference_shots(lmr, scratch, pictures, sources)
        if shots[("ONE.ZPX", "saved")] is None or shots[("ONE.ZPX", "refused")] is None:
            skip("the program took no shot")
        for _ in range(trials):
            for fault in race_trial(lmr, scratch, pictures, sources, shots, prefix) or ["kept"]:
                tally[fault] = tally.get(fault, 0) + 1
    print("two saves at once:", tally)
    return 0 if tally.get("kept", 0) == trials else 1


# --- killed saves ----------------------------------------------------------

def group_lives(group):
    """Whether a process of the group has not yet ended; a zombie has let go
    of its files."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/" + pid + "/stat") as f:
                state, _, pgrp = f.read().rsplit(")", 1)[1].split()[:3]
        except (OSError, ValueError):
            continue
        if int(pgrp) == group and state not in ("Z", "X"):
            return True
    return False


def kill_run(run):
    """Kills strace and the run it traces, and waits until both have ended:
    strace goes at once, while the run may still be in a flush, its spare
    locked, when strace has been reaped. False when the run lives on."""
    os.killpg(run.pid, signal.SIGKILL)
    run.wait()
    deadline = time.monotonic() + 20
    while group_lives(run.pid):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True


def killed(lmr, trials):
    prefix = slowed()
    sources = {"SRC.ZPX": zpx(1)}
    old = zpx(0)
    tally = {}
    with tempfile.TemporaryDirectory() as scratch:
        pictures = os.path.join(scratch, "pictures")
        os.mkdir(pictures)
        write(os.path.join(pictures, "SRC.ZPX"), sources["SRC.ZPX"])
        write(os.path.join(pictures, "SAME.ZPX"), old)
        shots = reference_shots(lmr, scratch, pictures, sources)
        chance = random.Random(24)
        for _ in range(trials):
            work = tempfile.mkdtemp(dir=scratch)
            run = subprocess.Popen(prefix + [lmr, "A:"], env=lmr_env(work, pictures,
                                   save_script("SRC.ZPX", "SAME.ZPX", None)),
                                   cwd=pictures, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                run.wait(timeout=chance.uniform(0.02, 0.12))
            except subprocess.TimeoutExpired:
                if not kill_run(run):
                    tally["lived on, killed"] = tally.get("lived on, killed", 0) + 1
            if read(os.path.join(pictures, "SAME.ZPX")) not in (old, sources["SRC.ZPX"]):
                tally["torn picture"] = tally.get("torn picture", 0) + 1
            shutil.rmtree(work)
        left = len([n for n in os.listdir(pictures) if n not in ("SRC.ZPX", "SAME.ZPX")])
        work = tempfile.mkdtemp(dir=scratch)
        shot = os.path.join(scratch, "after.png")
        run_lmr(lmr, work, pictures, save_script("SRC.ZPX", "SAME.ZPX", shot)).wait()
        saved = read(shot) == shots[("SRC.ZPX", "saved")]
        after = [n for n in os.listdir(pictures) if n not in ("SRC.ZPX", "SAME.ZPX")]
    print("killed saves:", tally or "none torn", "; spares left:", left,
          "; the save after them:", "saved" if saved else "refused",
          "; spares then:", len(after))
    return 0 if saved and not after and not tally else 1


def main():
    rigs = {"powercut": (powercut, 20), "race": (race, 100), "killed": (killed, 10)}
    if len(sys.argv) < 3 or sys.argv[2] not in rigs:
        print(__doc__, file=sys.stderr)
        return 2
    rig, trials = rigs[sys.argv[2]]
    return rig(os.path.abspath(sys.argv[1]), int(sys.argv[3]) if len(sys.argv) > 3 else trials)


if __name__ == "__main__":
    sys.exit(main())
