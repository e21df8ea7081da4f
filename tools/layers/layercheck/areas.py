"""The app's areas and how they link and include: each area's
CMakeLists.txt under app/ for the libraries it links. Fails on a cycle and on
a page area linking another page area; on any quoted #include of an app header
that belongs to an area the including area does not link (directly or through
others), and on an include of a logic header from outside the logic that is
not one of its interface headers (app/logic/include); on a link that nothing
uses: an area linking an app library, or one of the libraries of OUTSIDE, of
which none of its sources (or forms) includes a header. And on a test program
under tests/app, outside tests/app/logic, that links the logic's inside
(wdlogic_internals): page tests reach the logic through app/logic/include as
the pages do, and only the logic's own tests link its inside."""
import os
import re

from .source import FORM_HEADER


# Libraries from outside app/, or built apart from the rest of their area,
# that an area may link: the folder its users include from, and the headers there that are the library's (all of the
# folder's headers when None).
OUTSIDE = {
    'ViewPane': ('include', ['ViewPane.h']),
    'ConfigureForApp': ('include', ['Configure.h']),
    'wdwidgets': ('libs/widgets', None),
    'wdini': ('libs/ini', None),
    'wdcalendar': ('app/core/util', ['CalendarTime.h']),
    'wduifont': ('app/shell', ['UiFont.h']),
    'PlayDeckApi': ('platform/playdeck/include', None),
}

# The pages sit side by side: each reaches the others only through the main
# window, which links them all.
PAGES = {'wdmonitor', 'wdplayback', 'wddevices', 'wdbusiness', 'wdusersettings'}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]', re.M)


class Areas:
    """The app's areas as their CMakeLists.txt files say: each area's own
    library (the one it hands to the program), the wd* libraries each
    library links, and every library its own link calls name."""

    def __init__(self, root):
        app = os.path.join(root, 'app')
        self.areas = {}  # area -> library name
        self.links = {}  # library -> set of wd* libraries it links
        self.direct = {}  # library -> every library its own link calls name
        for area in sorted(os.listdir(app)):
            cml = os.path.join(app, area, 'CMakeLists.txt')
            if not os.path.isfile(cml):
                continue
            text = open(cml, encoding='utf-8').read()
            lib = re.search(r'WD_APP_LIBS\s+(wd\w+)', text) or re.search(r'add_library\((wd\w+)', text)
            if not lib:
                continue
            name = lib.group(1)
            self.areas[area] = name
            deps = set()
            for call in re.finditer(r'target_link_libraries\(\s*' + name + r'\b([^)]*)\)', text):
                deps.update(t for t in call.group(1).split() if re.fullmatch(r'[A-Za-z]\w*', t))
            self.direct[name] = deps - {'PUBLIC', 'PRIVATE', 'INTERFACE'}
            self.links[name] = {d for d in self.direct[name] if d.startswith('wd')}

    def reach(self, lib):
        """Every app library lib links, directly or through others."""
        seen, todo = set(), [lib]
        while todo:
            for dep in self.links.get(todo.pop(), ()):
                if dep in self.links and dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        return seen


def page_links(areas):
    """A page linking another page."""
    links = areas.links
    return ['page %s links page %s' % (lib, dep)
            for lib in sorted(PAGES & set(links)) for dep in sorted(links[lib] & PAGES)]


def link_cycles(areas):
    """The cycles of the app libraries' links, by a depth-first walk: a
    library met again while still on the stack is a cycle."""
    links, found, state = areas.links, [], {}

    def visit(lib, stack):
        state[lib] = 'open'
        for dep in sorted(links.get(lib, ())):
            if dep not in links:
                continue
            if state.get(dep) == 'open':
                found.append('link cycle: ' + ' -> '.join(stack + [lib, dep]))
            elif dep not in state:
                visit(dep, stack + [lib])
        state[lib] = 'done'
    for lib in sorted(links):
        if lib not in state:
            visit(lib, [])
    return found


def area_include_problems(root, areas):
    """An include of an app header of an area the including area does not
    link, or of the logic's inside from outside it; and a link to a library
    (an app library or one of OUTSIDE) of which the area includes no
    header."""
    app = os.path.join(root, 'app')
    found = []
    owner = {}  # header file name -> set of libraries that have it
    for area, lib in areas.areas.items():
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

    # The headers of each library from outside, as its users name them.
    outside_headers = {}
    for lib, (folder, names) in OUTSIDE.items():
        base = os.path.join(root, folder)
        if names is None:
            names = [os.path.relpath(os.path.join(d, f), base).replace(os.sep, '/')
                     for d, _, files in os.walk(base) for f in files if f.endswith('.h')]
        missing = [n for n in names if not os.path.isfile(os.path.join(base, n))]
        if missing or not names:
            found.append('the headers of %s are not where this script looks: %s'
                         % (lib, ', '.join(missing) or folder))
        outside_headers[lib] = set(names)

    for area, lib in areas.areas.items():
        allowed = areas.reach(lib) | {lib}
        used = set()  # what the area's sources include, as written and by file name
        for dirpath, _, files in os.walk(os.path.join(app, area)):
            for f in files:
                if not f.endswith(('.h', '.cpp', '.ui')):
                    continue
                path = os.path.join(dirpath, f)
                text = open(path, encoding='utf-8', errors='replace').read()
                for m in (FORM_HEADER if f.endswith('.ui') else ANY_INCLUDE).finditer(text):
                    used.update({m.group(1).strip(), os.path.basename(m.group(1).strip())})
                if f.endswith('.ui'):
                    continue
                for m in INCLUDE.finditer(text):
                    libs = owner.get(os.path.basename(m.group(1)))
                    if libs and not libs & allowed:
                        found.append('%s includes %s of %s, which %s does not link'
                                     % (os.path.relpath(path, root), m.group(1), '/'.join(sorted(libs)), lib))
                    elif area != 'logic' and os.path.basename(m.group(1)) in logic_inside:
                        found.append('%s includes %s, inside the logic engine (not in app/logic/include)'
                                     % (os.path.relpath(path, root), m.group(1)))
        for dep in sorted(areas.direct[lib]):
            if dep in outside_headers:
                headers = outside_headers[dep]
            elif dep in areas.links and dep != lib:
                headers = {h for h, libs in owner.items() if dep in libs}
            elif dep.startswith('wd'):
                found.append('%s links %s, whose headers this script does not know (OUTSIDE)' % (lib, dep))
                continue
            else:
                continue
            if not headers & used:
                found.append('%s links %s but includes none of its headers' % (lib, dep))
    return found


def page_tests_linking_logic_inside(root):
    """The test programs of tests/app outside the logic's own that link its
    inside."""
    tests_app = os.path.join(root, 'tests', 'app')
    inside_links = set()  # (CMakeLists.txt, target)
    for dirpath, dirnames, files in os.walk(tests_app):
        dirnames.sort()
        if os.path.relpath(dirpath, tests_app).split(os.sep)[0] == 'logic' or 'CMakeLists.txt' not in files:
            continue
        cml = os.path.join(dirpath, 'CMakeLists.txt')
        text = open(cml, encoding='utf-8').read()
        for call in re.finditer(r'\b(?:wd_add_test|target_link_libraries)\(\s*([^\s)]+)([^)]*)\)', text):
            if 'wdlogic_internals' in call.group(2).split():
                inside_links.add((os.path.relpath(cml, root), call.group(1)))
    return ['%s: %s links wdlogic_internals; a page test reaches the logic through app/logic/include'
            % (cml, target) for cml, target in sorted(inside_links)]
