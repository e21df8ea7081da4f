#!/usr/bin/env python3
"""Checks that the app's static libraries link one way and include one way.

Reads each area's CMakeLists.txt under app/ for the wd* libraries it links,
fails on a cycle and on a page area linking another page area, then fails on
any quoted #include of an app header that belongs to an area the including
area does not link (directly or through others), and on an include of a
logic header from outside the logic that is not one of its interface headers
(app/logic/include). Usage: check_layers.py <source root>
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else '.'
app = os.path.join(root, 'app')

areas = {}  # area -> library name
links = {}  # library -> set of wd* libraries it links
for area in sorted(os.listdir(app)):
    cml = os.path.join(app, area, 'CMakeLists.txt')
    if not os.path.isfile(cml):
        continue
    text = open(cml, encoding='utf-8').read()
    # The area's own library is the one it hands to the program.
    lib = re.search(r'WD_APP_LIBS\s+(wd\w+)', text) or re.search(r'add_library\((wd\w+)', text)
    if not lib:
        continue
    name = lib.group(1)
    areas[area] = name
    deps = set()
    for call in re.finditer(r'target_link_libraries\(\s*' + name + r'\b([^)]*)\)', text):
        deps.update(re.findall(r'\b(wd\w+)\b', call.group(1)))
    links[name] = deps

problems = []

# The pages sit side by side: each reaches the others only through the main
# window, which links them all.
PAGES = {'wdmonitor', 'wdplayback', 'wddevices', 'wdbusiness', 'wdusersettings'}
for lib in sorted(PAGES & set(links)):
    for dep in sorted(links[lib] & PAGES):
        problems.append('page %s links page %s' % (lib, dep))

# Depth-first walk: a library met again while still on the stack is a cycle.
state = {}
def visit(lib, stack):
    state[lib] = 'open'
    for dep in sorted(links.get(lib, ())):
        if dep not in links:
            continue
        if state.get(dep) == 'open':
            problems.append('link cycle: ' + ' -> '.join(stack + [lib, dep]))
        elif dep not in state:
            visit(dep, stack + [lib])
    state[lib] = 'done'
for lib in sorted(links):
    if lib not in state:
        visit(lib, [])

def reach(lib):
    seen, todo = set(), [lib]
    while todo:
        for dep in links.get(todo.pop(), ()):
            if dep in links and dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen

owner = {}  # header file name -> set of libraries that have it
for area, lib in areas.items():
    for dirpath, _, files in os.walk(os.path.join(app, area)):
        for f in files:
            if f.endswith('.h'):
                owner.setdefault(f, set()).add(lib)

# The logic engine's headers outside its interface folder are its own.
logic_inside = set()
for dirpath, _, files in os.walk(os.path.join(app, 'logic')):
    if os.path.relpath(dirpath, os.path.join(app, 'logic')).split(os.sep)[0] == 'include':
        continue
    logic_inside.update(f for f in files if f.endswith('.h'))

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
for area, lib in areas.items():
    allowed = reach(lib) | {lib}
    for dirpath, _, files in os.walk(os.path.join(app, area)):
        for f in files:
            if not f.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(dirpath, f)
            for m in include.finditer(open(path, encoding='utf-8', errors='replace').read()):
                libs = owner.get(os.path.basename(m.group(1)))
                if libs and not libs & allowed:
                    problems.append('%s includes %s of %s, which %s does not link'
                                    % (os.path.relpath(path, root), m.group(1), '/'.join(sorted(libs)), lib))
                elif area != 'logic' and os.path.basename(m.group(1)) in logic_inside:
                    problems.append('%s includes %s, inside the logic engine (not in app/logic/include)'
                                    % (os.path.relpath(path, root), m.group(1)))

for p in problems:
    print(p)
print('%d app libraries, %d problems' % (len(links), len(problems)))
sys.exit(1 if problems else 0)
