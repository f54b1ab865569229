#!/usr/bin/env python3
"""The include check's verdicts on includes it must refuse and ones it
must let stand, so a rule loosened by mistake shows here."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from include_order import verdict  # noqa: E402

# (file, quoted, included, refused)
CASES = [
    ('data/saver.h', True, 'ui/palette.h', True),          # up one floor
    ('ui/state.h', True, 'data/saver.h', False),            # down
    ('files/jpeg/jpeg_scan.cpp', True, 'view/render.h', True),
    ('files/jpeg/jpeg_scan.cpp', True, 'files/image_rows.h', False),
    ('edit/gamma.cpp', True, 'print/printer.h', True),      # beside, not below
    ('shell/menus.cpp', True, 'edit/gamma.h', False),
    ('shell/entry.cpp', True, 'app/lmr_main.cpp', True),
    ('view/render.cpp', True, 'platform/sdl/frame.h', True),
    ('ui/machine.h', True, 'ui/state.h', True),             # an interface pulling State in
    ('platform/host/host_options.cpp', True, 'ui/limits.h', False),
    ('platform/headless/headless_machine.cpp', True, 'ui/input.h', True),
    ('platform/sdl/sdl_machine.cpp', True, 'shell/entry.h', True),
    ('app/window_main.cpp', True, 'platform/sdl/sdl_machine.h', False),
    ('app/lmr_main.cpp', True, 'tools/zpx/pixels.h', True),
    ('tools/zpx.cpp', True, 'files/work_image.h', False),
    ('tools/zpx.cpp', True, 'app/lmr_main.cpp', True),
    ('files/bmp.cpp', False, 'cstdint', False),
    ('files/bmp.cpp', False, 'immintrin.h', False),
    ('files/bmp.cpp', False, 'unistd.h', True),             # POSIX in the program
    ('view/view.cpp', False, 'SDL2/SDL.h', True),
    ('platform/host/host_dos.cpp', False, 'unistd.h', False),
]

wrong = 0
for source, quoted, target, refused in CASES:
    why = verdict(source, quoted, target)
    if bool(why) != refused:
        wrong += 1
        print(f'{source} including {target}: {"let stand" if not why else "refused: " + why}, '
              f'expected {"refused" if refused else "let stand"}')
sys.exit(1 if wrong else 0)
