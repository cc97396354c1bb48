#!/usr/bin/env python3
"""Filter for `ffgl-run info` output: keeps the built-in entries of the "Font" option (the pixel
font and the embedded fonts) and drops the fonts installed on the machine, which differ from
machine to machine and between Linux and Windows. Reads standard input, writes standard output."""
import re
import sys

BUILT_IN_FONTS = 9

in_font = False
for line in sys.stdin:
    if re.match(r'^  \d+ "', line):
        in_font = line.rstrip('\n').endswith('"Font"')
    if in_font:
        if re.match(r'^    options: \d+$', line):
            line = '    options: %d built-in, then the installed fonts\n' % BUILT_IN_FONTS
        m = re.match(r'^      (\d+) "', line)
        if m and int(m.group(1)) >= BUILT_IN_FONTS:
            continue
    sys.stdout.write(line)
