#!/usr/bin/env python3
"""Fails, naming the file and line, on an #include that reaches up the
program's layer order or past the program's interfaces.

Order, each reaching only the floors below it (docs/design.md):
  app -> shell -> edit, print, prefs -> view -> files -> ui -> data
edit/, print/ and prefs/ stand side by side and do not include one another.
platform/ implements the machine and DOS interfaces and sees the program
only through those headers; tools/ may use the program and platform/ but
not app/. Outside platform/, tools/ and app/ the only angle-bracket
headers are the C++ library's and the compiler's vector intrinsics, so
nothing of the host's reaches the program.

usage: include_order.py SOURCE_DIR
"""
import pathlib
import re
import sys

FLOORS = {
    'data': 0,
    'ui': 1,
    'files': 2,
    'view': 3,
    'edit': 4, 'print': 4, 'prefs': 4,
    'shell': 5,
    'app': 6,
}
CHECKED = list(FLOORS) + ['platform', 'tools']

# What platform/ may include of the program: the interfaces it implements
# and the limits it tells the user about. Each includes only the C++
# library and the others here, so no State comes along.
INTERFACES = {'ui/machine.h', 'ui/dos.h', 'ui/limits.h'}

# Angle-bracket headers the program may include besides the C++ library's
# own (which have no extension): the compiler's SIMD intrinsics.
INTRINSICS = {'emmintrin.h', 'tmmintrin.h', 'smmintrin.h', 'immintrin.h'}

# (file, included) -> why it may stand.
ALLOWED = {
    ('files/cpu_features.h', '<sys/platform/x86.h>'):
        "glibc's record of the CPU, read once at process start; it asks "
        "the host for nothing, and the readers' vector paths choose by it "
        "without a call through the machine",
    ('app/desktop/picture_intake.cpp', 'tools/zpx/import.h'):
        "the window brings a picture from the desktop in through zpx's "
        "import, the library form of the tool, rather than a copy of it",
    ('app/window_main.cpp', 'tools/lmr_printview/print_job.h'):
        "the window makes each printed copy a picture with the print-job "
        "viewer's own code, the library form of the tool",
    ('app/web_main.cpp', 'tools/lmr_printview/print_job.h'):
        "the web page shows each printed copy as the print-job viewer's own "
        "code reads it back",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder(path):
    return path.split('/', 1)[0]


def verdict(source, quoted, target):
    """Why source may not include target, or None where it may."""
    src, dst = folder(source), folder(target)
    if not quoted:
        if src in ('platform', 'tools', 'app'):
            return None
        if '.' not in target or target in INTRINSICS:
            return None
        return 'a host header outside platform/'
    if dst not in CHECKED:
        return None
    if src == 'platform':
        if dst == 'platform' or target in INTERFACES:
            return None
        return 'platform/ sees the program only through ' + ', '.join(sorted(INTERFACES))
    if src == 'tools':
        return 'tools/ do not include app/' if dst == 'app' else None
    if src == 'app':
        return 'app/ does not include tools/' if dst == 'tools' else None
    if source in INTERFACES and target not in INTERFACES:
        return 'an interface of platform/ includes only the other interfaces'
    if dst in ('platform', 'tools'):
        return 'the program reaches the host only through the interfaces in ui/'
    if src == dst:
        return None
    if FLOORS[dst] > FLOORS[src]:
        return f'{dst}/ is above {src}/'
    if FLOORS[dst] == FLOORS[src]:
        return f'{dst}/ stands beside {src}/, not below it'
    return None


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    faults = []
    used = set()
    files = 0
    for top in CHECKED:
        for path in sorted((root / top).rglob('*')):
            if path.suffix not in ('.h', '.cpp'):
                continue
            files += 1
            source = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(errors='replace').splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quoted, target = m.group(1) == '"', m.group(2)
                shown = target if quoted else f'<{target}>'
                why = verdict(source, quoted, target)
                if why and (source, shown) in ALLOWED:
                    used.add((source, shown))
                    why = None
                if why:
                    faults.append(f'{source}:{number}: includes {shown}: {why}')
    for source, shown in sorted(set(ALLOWED) - used):
        faults.append(f'{source}: allowed to include {shown}, which it no longer does')
    for fault in faults:
        print(fault)
    if faults:
        print(f'include order broken in {len(faults)} place(s)')
        return 1
    print(f'include order holds in {files} files')
    return 0


if __name__ == '__main__':
    sys.exit(main())
