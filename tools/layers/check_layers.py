#!/usr/bin/env python3
"""Checks that the app's static libraries link one way and include one way.

Reads each area's CMakeLists.txt under app/ for the libraries it links,
fails on a cycle and on a page area linking another page area, then fails on
any quoted #include of an app header that belongs to an area the including
area does not link (directly or through others), and on an include of a
logic header from outside the logic that is not one of its interface headers
(app/logic/include). It fails on a link that nothing uses: an area linking an
app library, or one of the libraries of OUTSIDE, of which none of its sources
(or forms) includes a header. It fails on a test program under tests/app,
outside tests/app/logic, that links the logic's inside (wdlogic_internals):
page tests reach the logic through app/logic/include as the pages do, and
only the logic's own tests link its inside. Within the core library, it fails
on a quoted #include by which one of its folders uses a folder that is not
below it in CORE_ORDER, and on a folder of the library that has no place in
that order; the same for the folders of libs/linkcore and LINKCORE_ORDER.
And it fails on a method called
by its name:
a QMetaObject::invokeMethod under app/, libs/, platform/ or tools/ whose
method is not given as a pointer to member (&Class::method) or a callable (a
lambda, std::move of one), and a connect there through the SIGNAL() or SLOT()
macros, since a renamed method breaks such a call or connection at run time
only. And it fails on a page that reaches the main window by casting a widget
to one of its interfaces instead of through HostOf, or that sends a message
to the logic itself instead of through a handle, and on a page's own code
that names the logic's message record (or an alias of it), or calls the
core's or the logic's functions that give one back, outside the entry points
through which the logic hands it to the pages (ENTRY_POINTS); so for the main
window outside its own functions that take or build one
(MAIN_WINDOW_RECORDS); and on one of those functions handing a record whole
to a function not declared with it (a template, a generic lambda). And it
fails on an include, by its bare file name, of a header whose name exists in
two folders. And it fails on a fixed form built in code under app/: a
function (a constructor, a method it calls such as SetupUi, a helper of its
file or of another, a template, a lambda, a base class's constructor or
method, in any file) that gives three objects or more object names held in
literals, constants or the rows of a fixed table, or makes three of Qt's
widgets or layouts (with new, through a template, or held by value as
members), outside a loop over data, unless FORMS_LEFT_IN_CODE lists its
class and function; and on an entry of that list that no form needs. Usage:
check_layers.py
<source root>
"""
import bisect
import os
import re
import sys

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

# Where a method called or connected by name is looked for: what is built
# into the program, its libraries and tools. Tests may drive a private slot by
# name.
CODE_FOLDERS = ['app', 'libs', 'platform', 'tools']

# The pages sit side by side: each reaches the others only through the main
# window, which links them all.
PAGES = {'wdmonitor', 'wdplayback', 'wddevices', 'wdbusiness', 'wdusersettings'}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]', re.M)
FORM_HEADER = re.compile(r'<header>([^<]+)</header>')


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


_CODE_MARK = re.compile(r'//|/\*|(?<!\w)R"|["\']')
_NOT_NEWLINE = re.compile(r'[^\n]')
_RAW_OPEN = re.compile(r'R"([^(\s]*)\(')
_LITERAL_REST = {q: re.compile(r'(?:[^%s\\\n]|\\[\s\S])*' % q) for q in '"\''}
_code_only_seen = {}


def code_only(text):
    """The text with comments and the insides of literals blanked, each
    character kept in its place. Each text is blanked once: several checks
    read the same files."""
    seen = _code_only_seen.get(text)
    if seen is None:
        seen = _code_only_seen[text] = _blank_comments_and_literals(text)
    return seen


def _blank_comments_and_literals(text):
    pieces, kept, i, n = [], 0, 0, len(text)
    def blank(a, b):
        nonlocal kept
        pieces.append(text[kept:a])
        pieces.append(_NOT_NEWLINE.sub(' ', text[a:b]))
        kept = b
    while True:
        mark = _CODE_MARK.search(text, i)
        if not mark:
            break
        i = mark.start()
        token = mark.group()
        if token == '//':
            j = text.find('\n', i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif token == '/*':
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif token == 'R"':
            m = _RAW_OPEN.match(text, i)
            end = text.find(')' + m.group(1) + '"', i) if m else -1
            if end < 0:
                i += 1
                continue
            j = end + len(m.group(1)) + 2
            blank(i + 2, j - 1)
            i = j
        else:
            j = _LITERAL_REST[token].match(text, i + 1).end()
            if j < n and text[j] == '\\':
                j = n + 1  # a backslash ends the file
            blank(i + 1, min(j, n))
            i = j + 1
    pieces.append(text[kept:])
    return ''.join(pieces)


_sources = {}


def source_of(path):
    """A file's text, read once: several checks read the same files."""
    text = _sources.get(path)
    if text is None:
        text = _sources[path] = open(path, encoding='utf-8', errors='replace').read()
    return text


def code_files(top, holding=None):
    """Each source file below top, in order (only those whose text holds the
    word holding, when given): its path, its text, and its text with
    comments and literals blanked (code_only)."""
    for dirpath, dirnames, files in os.walk(top):
        dirnames.sort()
        for f in sorted(files):
            if f.endswith(('.h', '.cpp')):
                path = os.path.join(dirpath, f)
                source = source_of(path)
                if holding is None or holding in source:
                    yield path, source, code_only(source)


def arguments(text, start):
    """The spans of the top-level arguments of the call whose '(' is at start."""
    spans, depth, begin = [], 0, start + 1
    for i in range(start, len(text)):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                spans.append((begin, i))
                return spans
        elif c == ',' and depth == 1:
            spans.append((begin, i))
            begin = i + 1
    return spans


def enclosing(text, pos):
    """Where the bracket around pos opens; -1 at the top level."""
    depth = 0
    for i in range(pos - 1, -1, -1):
        if text[i] in ')]}':
            depth += 1
        elif text[i] in '([{':
            if depth == 0:
                return i
            depth -= 1
    return -1


# A method given as a pointer to member, a lambda or a moved callable.
TYPED_METHOD = re.compile(r'\s*(&|\[|std::move\s*\()')
INVOKE = re.compile(r'\binvokeMethod\s*\(')
# Qt's macros that turn a signature into text for a connection by name.
BY_NAME_MACRO = re.compile(r'\b(SIGNAL|SLOT)\s*\(')


def methods_by_name(root):
    """The calls through invokeMethod and the connections through SIGNAL()
    and SLOT() under CODE_FOLDERS that name their method in text."""
    found = []
    for folder in CODE_FOLDERS:
        for path, source, text in code_files(os.path.join(root, folder)):
            for m in INVOKE.finditer(text):
                spans = arguments(text, m.end() - 1)
                if len(spans) >= 2 and not TYPED_METHOD.match(text, *spans[1]):
                    found.append('%s:%d calls a method by name (%s); give it as &Class::method or a lambda'
                                 % (os.path.relpath(path, root), source.count('\n', 0, m.start()) + 1,
                                    ' '.join(source[slice(*spans[1])].split())))
            # One problem per connection: the macros within one call (or one
            # braced pair of a table) go together.
            connections = {}
            for m in BY_NAME_MACRO.finditer(text):
                spans = arguments(text, m.end() - 1)
                named = source[m.start():spans[0][1] + 1] if spans else m.group(1)
                connections.setdefault(enclosing(text, m.start()), []).append(
                    (m.start(), ' '.join(named.split())))
            for macros in connections.values():
                found.append('%s:%d connects by name (%s); give &Class::member or a lambda'
                             % (os.path.relpath(path, root), source.count('\n', 0, macros[0][0]) + 1,
                                ', '.join(named for _, named in macros)))
    return found

def page_host_reaches(root):
    """The places where a page reaches the main window another way than
    HostOf<I> of controls/PageHost.h (a cast of a widget to one of the
    interfaces the main window implements), or sends a message to the logic
    itself instead of through the handles of app/logic/include, which end in
    the main window's one SendLogicMsg. Only the logic and the main window
    send."""
    found = []
    cast = re.compile(r'\bdynamic_cast\s*<\s*(?:const\s+)?(I\w*Host)\s*(?:const\s*)?\*')
    send = re.compile(r'\bSendLogicMsg\s*\(')
    base = os.path.join(root, 'app')
    for area in sorted(os.listdir(base)):
        for path, source, text in code_files(os.path.join(base, area)):
            where = lambda m: '%s:%d' % (os.path.relpath(path, root), source.count('\n', 0, m.start()) + 1)
            for m in cast.finditer(text):
                found.append('%s casts to %s; find it with HostOf<%s> (controls/PageHost.h)'
                             % (where(m), m.group(1), m.group(1)))
            if area in ('logic', 'mainwindow'):
                continue
            for m in send.finditer(text):
                found.append('%s sends to the logic itself; send through the handles of app/logic/include'
                             % where(m))
    return found


def bare_twice_named(root):
    """The includes, by bare file name, of a header whose name exists in two
    folders of the tree: which of the two the include finds depends on the
    include path of the target that builds it, and a reordered path or a
    target that gains the other folder swaps it without a word. Such a header
    is included by its folder ("frame/TipsDlg.h"), in sources and in forms."""
    found = []
    folders = ['app', 'bench', 'include', 'libs', 'platform', 'tests', 'tools']
    homes = {}  # header file name -> the folders that hold one
    for top in folders:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith('.h'):
                    homes.setdefault(f, set()).add(os.path.relpath(dirpath, root).replace(os.sep, '/'))
    twice = {name: sorted(dirs) for name, dirs in homes.items() if len(dirs) > 1}
    if not twice:
        return found
    written = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^">/\\]+)[">]', re.M)
    for top in folders:
        for dirpath, dirnames, files in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for f in sorted(files):
                path = os.path.join(dirpath, f)
                if f.endswith('.ui'):
                    source = open(path, encoding='utf-8', errors='replace').read()
                    hits = [m for m in FORM_HEADER.finditer(source) if m.group(1).strip() in twice]
                    names = [m.group(1).strip() for m in hits]
                elif f.endswith(('.h', '.cpp')):
                    source = source_of(path)
                    code = code_only(source)
                    # An include inside a comment is blanked in code.
                    hits = [m for m in written.finditer(source)
                            if m.group(1) in twice and '#' in code[m.start():m.start(1)]]
                    names = [m.group(1) for m in hits]
                else:
                    continue
                for m, name in zip(hits, names):
                    found.append('%s:%d includes %s by its bare name, which %s hold; name its folder'
                                 % (os.path.relpath(path, root), source.count('\n', 0, m.start()) + 1,
                                    name, ' and '.join(twice[name])))
    return found


# The logic's message records and the areas that own them: the core defines
# them, the logic builds and reads them.
RECORDS = ('Inner_Msg', 'Logic_Msg')
RECORD_AREAS = {'core', 'logic'}

# The main window's own functions that take or build the record, by class:
# its one send to the logic and the rows the message thread hands it
# (IMainWindowHost), the operator's login row, the notify its menus send, and
# the stop of the local recordings at close. The rest of app/mainwindow is
# checked as a page is.
MAIN_WINDOW_RECORDS = {
    'CMainWidget': {'SendLogicMsg', 'InsertOperateInfo', 'InsertAlarmInfo', 'InsertLoginRow', 'SendNotify',
                    'DealWithClear'},
}

# The entry points through which the main window's message thread (and the
# panels that pass on what it hands them) gives a page the logic's message
# record, by class. Each reads the record once and hands typed values on;
# the dialogs of the PTZ setup share theirs in CPtzSetDialog.
ENTRY_POINTS = {
    'CPlayBackDlg': {'OnLogicMsgAck', 'OnLogicMsgNotify', 'OnQueryRecordResponse', 'OnPlayPoseNotify'},
    'CDeviceManagePage': {'OnChangeNetDevinfo', 'OnChangeOverNetDevinfo'},
    'CDeviceAddPage': {'OnChangeNetDevinfo', 'OnChangeOverNetDevinfo'},
    'CDeviceNetAnswers': {'OnChangeNetDevinfo', 'OnChangeOverNetDevinfo'},
    'CRTMonitorOption': {'OnLogicMsgAck', 'OnLogicMsgNotify'},
    'CDeviceTreeWidget': {'OnLogicMsgNotify'},
    'CToolsWidget': {'OnLogicMsgNotify'},
    'PTZContralWidget': {'OnLogicMsgAck'},
    'CPtzSetDialog': {'OnLogicMsgAck'},
}


def statement_start(text, pos):
    """Where the declaration or statement that ends at pos begins: after the
    last ';', '{' or '}' before it outside brackets."""
    depth = 0
    for i in range(pos - 1, -1, -1):
        c = text[i]
        if c in ')]':
            depth += 1
        elif c in '([':
            depth -= 1
        elif depth == 0 and c in ';{}':
            return i + 1
    return 0


NAME_AT_END = re.compile(r'((?:[A-Za-z_]\w*\s*::\s*)*~?[A-Za-z_]\w*)\s*$')
# What may follow a function's parameter list before its body: qualifiers,
# a trailing return type, a constructor's initialisers.
AFTER_PARAMETERS = re.compile(r'\s*(?:(?:const|volatile|override|final|noexcept|mutable|&&?)\s*)*(?:(?:->|:).*)?',
                              re.S)


def split_name(cls, name):
    """(class, function) of a name as written, qualified or not."""
    parts = [p.strip() for p in name.split('::')]
    return (parts[-2] if len(parts) > 1 else cls), parts[-1]


def body_name(head):
    """The name of the function whose body follows head; None for a lambda
    or anything that is no function."""
    depth = 0
    for i, c in enumerate(head):
        if c in '([':
            if depth == 0 and c == '(':
                spans = arguments(head, i)
                if spans and AFTER_PARAMETERS.fullmatch(head, spans[-1][1] + 1):
                    m = NAME_AT_END.search(head, 0, i)
                    return m.group(1) if m else None
            depth += 1
        elif c in ')]':
            depth -= 1
    return None


def code_owner(text, pos):
    """Where pos lies, as (class, function, opening): the outermost function
    whose parameter list or body holds it, so that a lambda belongs to the
    function it is written in, with its class; function None for a lambda or
    an initialiser outside any function (opening: its bracket) and at file or
    class scope (opening None)."""
    openers, p = [], pos
    while True:
        o = enclosing(text, p)
        if o < 0:
            break
        openers.append(o)
        p = o
    cls = None
    for o in reversed(openers):
        head = text[statement_start(text, o):o]
        if text[o] == '{':
            if re.search(r'\b(?:enum|namespace)\b[^;]*$|\bextern\s*"[^"]*"\s*$', head):
                continue
            m = re.search(r'\b(?:class|struct|union)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^;]*)?$', head)
            if m:
                cls = m.group(1)
                continue
            name = body_name(head)
        else:
            # A parameter list: the name before it (none for a lambda's).
            m = NAME_AT_END.search(head) if text[o] == '(' else None
            name = m.group(1) if m else None
        return (split_name(cls, name) if name else (cls, None)) + (o,)
    return cls, None, None


def closing(text, o):
    """Where the bracket that opens at o closes; the end of the text when it
    does not."""
    depth = 0
    for i in range(o, len(text)):
        if text[i] in '([{':
            depth += 1
        elif text[i] in ')]}':
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def function_extent(text, opens):
    """(first, last) of the text a function takes from its outermost bracket
    at opens: its parameter list and, when it follows there, its body (a
    constructor's braced initialisers passed over)."""
    end = closing(text, opens)
    if text[opens] == '{':
        return opens, end
    depth, initialisers, i = 0, False, end + 1
    while i < len(text):
        c = text[i]
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
        elif depth == 0 and c == ';':
            break
        elif depth == 0 and c == ':' and text[i - 1] != ':' and text[i + 1:i + 2] != ':':
            initialisers = True
        elif depth == 0 and c == '{':
            if initialisers and re.search(r'[\w>]\s*$', text[:i]):
                i = closing(text, i)
            else:
                return opens, closing(text, i)
        i += 1
    return opens, end


def called_name(text, o):
    """The name of what the '(' at o calls, its template arguments left
    off; '}' for a lambda called where it is written, None for a bracket
    that calls nothing by name."""
    head = text[:o].rstrip()
    if head.endswith('}'):
        return '}'
    if head.endswith('>') and not head.endswith('->'):
        depth = 0
        for i in range(len(head) - 1, -1, -1):
            if head[i] == '>':
                depth += 1
            elif head[i] == '<':
                depth -= 1
                if depth == 0:
                    head = head[:i].rstrip()
                    break
        else:
            return None
    m = re.search(r'([A-Za-z_]\w*)$', head)
    return m.group(1) if m else None


# Calls a record passes through on its way to the one it is handed to, and
# brackets in which it is no argument of a call.
PASSES_THROUGH = {'static_cast', 'const_cast', 'reinterpret_cast', 'move', 'forward', 'ref', 'cref', 'as_const',
                  'addressof'}
NOT_HANDED = {'if', 'while', 'for', 'switch', 'return', 'catch', 'sizeof', 'alignof', 'decltype', 'typeid',
              'noexcept', 'offsetof', 'Q_UNUSED'}


MEMBER_AFTER = re.compile(r'\s*(?:\.|->|\[)')
AFTER_RECORD = re.compile(r'\s*(?:\.|->|\[|::|\()')


def whole_record_handovers(text, first, last, names, producers, declared_with):
    """Where the function in text[first:last] hands a record whole to a call
    of something not declared with the record (declared_with): a
    template's parameter or an auto one takes it without naming it. A
    record is a parameter or local of a type in names, a copy of one, or
    what a function of producers gives back. Yields (position, the
    record as written, what it is handed to)."""
    kinds = '|'.join(sorted(map(re.escape, names)))
    declaration = re.compile(r'\b(?:%s)\b(?!\s*::)(?:\s*(?:const\b|volatile\b|&&?|\*))*\s*([A-Za-z_]\w*)' % kinds)
    variables, declarations = set(), set()
    for m in declaration.finditer(text, first, last):
        variables.add(m.group(1))
        declarations.add(m.start(1))
    made = '|'.join(sorted(map(re.escape, producers))) or '(?!)'
    grown = True
    while grown:
        grown = False
        held = '|'.join(sorted(map(re.escape, variables))) or '(?!)'
        copy = re.compile(r'\b([A-Za-z_]\w*)\s*=\s*&?\s*(?:%s)\b(?!\s*(?:\.|->|\[|\())'
                          r'|\bauto\b[\s&*]*([A-Za-z_]\w*)\s*[({]\s*(?:%s)\s*[)}]'
                          r'|\b([A-Za-z_]\w*)\s*=\s*(?:[A-Za-z_]\w*\s*(?:::|\.|->)\s*)*(?:%s)\s*\('
                          % (held, held, made))
        for m in copy.finditer(text, first, last):
            group = next(g for g in (1, 2, 3) if m.group(g))
            declarations.add(m.start(group))
            if m.group(group) not in variables:
                variables.add(m.group(group))
                grown = True
    held = '|'.join(sorted(map(re.escape, variables))) or '(?!)'
    use = re.compile(r'\b(%s)\b|\b(%s)\s*\(' % (held, made))
    for m in use.finditer(text, first, last):
        if m.group(1):
            if m.start() in declarations or re.search(r'(?:\.|->|::)\s*$|\bsizeof\s*$',
                                                      text[max(0, m.start() - 20):m.start()]) \
                    or AFTER_RECORD.match(text, m.end()):
                continue  # its declaration, a member of it, its size, or a call of a name it shares
        elif MEMBER_AFTER.match(text, closing(text, m.end() - 1) + 1):
            continue  # a member of what the call gives back
        p = m.start()
        while True:
            o = enclosing(text, p)
            if o < first or text[o] != '(':
                break
            name = called_name(text, o)
            if name is None or name in PASSES_THROUGH:
                p = o
                continue
            if name not in NOT_HANDED and name not in variables and name not in declared_with:
                yield m.start(), m.group(1) or m.group(2) + '()', name
            break


# A function's name after the record it gives back.
GIVES_BACK = re.compile(r'\s*(?:const\b\s*)?[&*\s]*(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)\s*\(')


ACCESS = re.compile(r'\b(public|private|protected)\s*:(?!:)')


def offered(text, pos, cls):
    """Whether what is declared at pos may be called from outside: at file
    scope, or under public: in its class (a class's start is private, a
    struct's public)."""
    if cls is None:
        return True
    head = None
    for head in re.compile(r'\b(class|struct)\s+(?:\w+\s+)*?%s\b[^;{]*\{' % re.escape(cls)).finditer(text, 0, pos):
        pass
    if head is None:
        return True
    label = None
    for label in ACCESS.finditer(text, head.end(), pos):
        pass
    return (label.group(1) if label else ('public' if head.group(1) == 'struct' else 'private')) == 'public'


def page_record_uses(root):
    """The places where a page's own code, beside the entry points the
    logic calls (ENTRY_POINTS), or the main window's, beside its functions
    that MAIN_WINDOW_RECORDS names, names the logic's message record or an
    alias of it: a helper that takes, keeps or builds one. And where one of
    those functions hands a record whole to a function not declared with
    it, a template or a generic lambda that takes it without naming it. An
    entry point reads the record once and hands its helpers typed values,
    so that no helper switches on its type again or relabels a copy."""
    base = os.path.join(root, 'app')
    names = set(RECORDS)
    aliases = []  # (alias, what it stands for)
    files = [(area,) + f for area in sorted(os.listdir(base)) for f in code_files(os.path.join(base, area))]
    for _, path, source, text in files:
        for m in re.finditer(r'\busing\s+([A-Za-z_]\w*)\s*=([^;]*);|\btypedef\b([^;]*);', text):
            aliases.append((m.group(1), m.group(2)) if m.group(1) else (None, m.group(3)))
    grown = True
    while grown:
        grown = False
        for alias, meaning in aliases:
            if not any(re.search(r'\b%s\b' % re.escape(n), meaning) for n in names):
                continue
            if alias is None:
                m = re.search(r'\(\s*\*\s*([A-Za-z_]\w*)\s*\)', meaning) or re.search(r'([A-Za-z_]\w*)\s*$', meaning)
                alias = m.group(1) if m else None
            if alias and alias not in names:
                names.add(alias)
                grown = True
    mention = re.compile(r'\b(%s)\b' % '|'.join(sorted(map(re.escape, names))))
    # What the record's owners offer: the functions that say they take a
    # record in their parameter lists (the entry points and the main
    # window's take theirs so too), and the functions of their headers that
    # give one back, which others may call.
    declared_with = set()
    producers = {}  # name -> the record it gives back
    own = []  # (area, path, source, text, [(position, record as named, class, function, opening)])
    for area, path, source, text in files:
        uses = []
        for m in mention.finditer(text):
            if re.search(r'\b(?:struct|class)\s+$', text[max(0, m.start() - 20):m.start()]) \
                    and re.match(r'\s*;', text[m.end():m.end() + 20]):
                continue  # a declaration of the name only
            cls, function, opens = code_owner(text, m.start())
            if function and opens is not None and text[opens] == '(':
                declared_with.add(function)
            gives = GIVES_BACK.match(text, m.end())
            if area in RECORD_AREAS and path.endswith('.h') and function is None and opens is None and gives \
                    and gives.group(1) not in ('operator', 'const') and offered(text, m.start(), cls):
                producers[gives.group(1)] = m.group(1)
            uses.append((m.start(), m.group(1), cls, function, opens))
        if area not in RECORD_AREAS:
            own.append((area, path, source, text, uses))
    made = re.compile(r'\b(%s)\s*\(' % ('|'.join(sorted(map(re.escape, producers))) or '(?!)'))
    found = []
    for area, path, source, text, uses in own:
        for m in made.finditer(text):
            uses.append((m.start(), '%s from %s()' % (producers[m.group(1)], m.group(1)))
                        + code_owner(text, m.start()))
        listed = MAIN_WINDOW_RECORDS if area == 'mainwindow' else ENTRY_POINTS
        line = lambda at: source.count('\n', 0, at) + 1
        seen = set()
        for at, record, cls, function, opens in sorted(uses):
            if function and function in listed.get(cls, ()):
                if ('listed', opens) in seen:
                    continue
                seen.add(('listed', opens))
                first, last = function_extent(text, opens)
                for place, held, callee in whole_record_handovers(text, first, last, names, producers,
                                                                  declared_with):
                    found.append('%s:%d hands the message record (%s) whole to %s in %s::%s, which is not '
                                 'declared with it (a template or an auto parameter takes it unseen); hand typed '
                                 'values on' % (os.path.relpath(path, root), line(place), held,
                                                'a lambda called in place' if callee == '}' else callee, cls,
                                                function))
                continue
            key = ('function', cls, function) if function else ('at', at)
            if key in seen:
                continue
            seen.add(key)
            if function:
                where = '%s::%s' % (cls, function) if cls else function
            elif opens is not None:
                where = 'a lambda or an initialiser' + (' of %s' % cls if cls else '')
            else:
                where = 'class %s' % cls if cls else 'file scope'
            if area == 'mainwindow':
                rule = ('the main window\'s own code; only its functions that MAIN_WINDOW_RECORDS names take or '
                        'build the message record')
            else:
                rule = ('a page\'s own code; only the entry points the logic calls take its message record, and '
                        'hand typed values on')
            found.append('%s:%d uses %s in %s, %s' % (os.path.relpath(path, root), line(at), record, where, rule))
    return found




# A text's key written in the code is looked up through its library's one
# short call (the program's Tr, libConfigure's ConfTr, libViewPane's PaneTr),
# whose literal the language files' key scanner reads; the ConvertString
# lookup underneath takes only keys held in variables.
def literal_lookups(root, folders):
    """Each ConvertString call under the folders whose argument holds a
    string literal (bare, in QStringLiteral or QLatin1String, part of a
    key built at run time)."""
    found = []
    lookup = re.compile(r'\bConvertString\s*\(')
    for folder in folders:
        for path, source, text in code_files(os.path.join(root, folder)):
            for m in lookup.finditer(text):
                spans = arguments(text, m.end() - 1)
                if any('"' in text[a:b] for a, b in spans):
                    found.append('%s:%d looks up a key written in the code through ConvertString (%s); '
                                 'use the library\'s short call'
                                 % (os.path.relpath(path, root), source.count('\n', 0, m.start()) + 1,
                                    ' '.join(source[spans[0][0]:spans[-1][1]].split())))
    return found


# The fixed forms that stay built in code, by class and function, each with
# its reason: a file of the tree, one 'Class::Function reason' a line ('#'
# starts a comment). Every other fixed form of the program is a Designer form
# (.ui), and an entry that no form built in code needs fails.
FORMS_LEFT_IN_CODE = 'tools/layers/forms_left_in_code.txt'

# How many objects one function may name with literals, or make, before it is
# taken for a fixed form built in code.
FORM_IN_CODE_NAMES = 3

# Qt's widgets and layouts that a form is made of; a window of its own (a
# dialog, a menu, a message box) is no part of one.
QT_FORM_CLASS = re.compile(r'Q\w*(?:Widget|Frame|Label|Button|Edit|Box|Area|Splitter|View|Bar|Slider|Layout|Dial'
                           r'|Number)|QSpacerItem')
QT_WINDOW_CLASS = re.compile(r'Q\w*Dialog|QMainWindow|QMenu|QMessageBox|QWizard')

NAMING = re.compile(r'\bsetObjectName\s*\(')
LOOP = re.compile(r'\b(?:for|while)\s*\(|\bdo\s*\{')
LAMBDA_HEAD = re.compile(r'\[[^\[\];{}]*\]\s*(\([^{};]*\))?\s*(?:mutable\b\s*)?(?:->[^{};]*)?$')
HELD_BY = re.compile(r'\b([A-Za-z_]\w*)\s*=\s*$')
NOT_FUNCTIONS = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'decltype', 'foreach', 'Q_FOREACH'}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# An item of a fixed list: a literal, bare or in a call of one argument
# (QT_TR_NOOP, QStringLiteral, QLatin1String and the like).
ONLY_LITERAL = re.compile(r'\s*(?:[A-Za-z_][\w:]*\s*\(\s*"[^"]*"\s*\)|"[^"]*")\s*')
# Where a fixed list opens, and the name it is held by: an array
# ("kNames[] = {"), a container ("QStringList names{", "names = {",
# "names = QStringList({").
LIST_OPEN = re.compile(r'\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?(?:=\s*(?:[A-Za-z_][\w:]*\s*(?:<[^<>;{}()]*>\s*)?)?)?'
                       r'\(?\s*\{')
# A loop's range that is a list by its name, as it is or through as_const.
OVER_NAME = re.compile(r'([A-Za-z_]\w*)|(?:std::as_const|qAsConst)\s*\(\s*([A-Za-z_]\w*)\s*\)')
EACH = re.compile(r'\(\s*(?:const\s+)?[\w:<>\s*&]*?([A-Za-z_]\w*)\s*:(?!:)(.*)\)\s*$', re.S)
# A loop over a table whose rows it takes apart ("for (const auto &[name,
# text] : kFields)").
BINDINGS = re.compile(r'\(\s*(?:const\s+)?auto\s*&{0,2}\s*\[([^\]]*)\]\s*:(?!:)(.*)\)\s*$', re.S)
# A row of a fixed table: a braced list of literals, numbers, names and
# pointers to members ({"m_lbName", QT_TR_NOOP("Name"), 0}).
TABLE_ROW = re.compile(r'\s*\{')
FIXED_FIELD = re.compile(r'\s*(?:[A-Za-z_][\w:]*\s*\(\s*"[^"]*"\s*\)|"[^"]*"|[\w:.&|+\-\s]+)\s*')
# Where a class's or a struct's members are listed.
STRUCT_OPEN = re.compile(r'(?<!enum )\b(?:struct|class)\s+(?:[A-Za-z_]\w*\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?'
                         r'(?::(?!:)[^;{}()]*)?\{')
# What new makes, by its class, with its initialiser or without one ("new
# QLabel;", "addWidget(new QLabel)"); a template or a pointer is no widget.
MADE_OF = r'\bnew\s+(?:[A-Za-z_]\w*\s*::\s*)*(%s)\b(?!\s*(?:::|<|\*))'
MADE = re.compile(MADE_OF % r'[A-Za-z_]\w*')
MADE_QT = re.compile(MADE_OF % r'Q\w*')
# What a template makes by the class it is given ("std::make_unique<QLabel>(",
# "MakeIn<QToolButton>(this)"): the template's name and the class.
TEMPLATE_MADE = re.compile(r'(?<![\w.:~])(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)\s*<\s*'
                           r'(?:[A-Za-z_]\w*\s*::\s*)*(Q\w*)\s*>\s*[({]')
# The standard library's templates that make what they are given.
STANDARD_MAKERS = {'make_unique', 'make_shared'}
TEMPLATE = re.compile(r'\btemplate\s*<([^<>]*(?:<[^<>]*>[^<>]*)*)>')
# A member a class holds by value, on a line of its own ("QLabel m_title;",
# "QToolButton m_close{this};", "QLabel m_cells[4];").
HELD_MEMBER = re.compile(r'^[ \t]*(?:mutable[ \t]+)?(?:[A-Za-z_]\w*::)*(Q\w*)[ \t]+[A-Za-z_]\w*[ \t]*'
                         r'(?:\[[ \t]*\d+[ \t]*\][ \t]*)?(?:\{[^;{}\n]*\}[ \t]*|=[^;\n]*)?[;,]', re.M)
# A call by a bare name (or through this), its template arguments passed over.
CALL = re.compile(r'(?<![\w.>:~])(?:this\s*->\s*)?([A-Za-z_]\w*)\s*(?:<[^<>;(){}]*>\s*)?\(')
IDENTIFIER = re.compile(r'\b[A-Za-z_]\w*\b')
# A call of a function through its class's name ("CBaseDlg::AddButtons(").
QUALIFIED_CALL = re.compile(r'(?<![\w.>:~])([A-Za-z_]\w*)\s*::\s*([A-Za-z_]\w*)\s*\(')
# A function defined outside its class, by the class's name.
OWN_CLASS = re.compile(r'\b([A-Za-z_]\w*)\s*::\s*~?[A-Za-z_]\w*\s*\(')
# A class and its bases: "class CLockDlg : public CBaseDlg, private Ui {".
CLASS_BASES = re.compile(r'\b(?:class|struct)\s+(?:[A-Za-z_]\w*\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?:(?!:)([^;{}()]*)\{')
# A constant that holds one literal: "const char kName[] = "...";",
# "constexpr auto kName = QLatin1String("...");" and the like.
CONSTANT = re.compile(r'\b(?:const|constexpr)\b[^;={}()]*?\b([A-Za-z_]\w*)\s*(?:\[\s*\]\s*)?(?:=\s*|(?=\{))'
                      r'(?:[A-Za-z_][\w:]*\s*)?[({]?\s*("[^"\n]*")\s*[)}]?\s*;')
BRACKET = re.compile(r'[][(){}]')


class Shape:
    """The brackets of a code text: where each opening one closes (the end of
    the text when it does not) and the one around it (-1 at the top)."""

    def __init__(self, text):
        self.close, self.parent, self.opens = {}, {}, []
        stack = []
        for m in BRACKET.finditer(text):
            i = m.start()
            if text[i] in '([{':
                self.parent[i] = stack[-1] if stack else -1
                stack.append(i)
                self.opens.append(i)
            elif stack:
                self.close[stack.pop()] = i
        for o in stack:
            self.close[o] = len(text)

    def around(self, pos):
        """The innermost bracket that holds pos; -1 at the top."""
        o = self.opens[bisect.bisect_left(self.opens, pos) - 1] if self.opens and self.opens[0] < pos else -1
        while o >= 0 and self.close[o] < pos:
            o = self.parent[o]
        return o


def members_of(text):
    """The data members that each class or struct a code text defines
    declares, in order, by its name: (the type's last word, the member's
    name, whether it is a pointer or a reference, its array size or 1).
    Functions, nested types and static members are left out."""
    found = {}
    for m in STRUCT_OPEN.finditer(text):
        o = m.end() - 1
        flat, last = text[o + 1:closing(text, o)], None
        # Brackets emptied, inner ones first: what a member's initialiser,
        # a function's parameters and body and a template's arguments hold.
        while flat != last:
            last, flat = flat, re.sub(r'\([^()]*\)|\{[^{}]*\}|<[^<>;]*>', lambda b: b.group()[0] + b.group()[-1], flat)
        flat = re.sub(r'\)([\w\s]*)\{\}', r')\1;', flat)  # a body ends its function as a ';' would
        flat = re.sub(r'\b(?:public|private|protected|signals|slots|Q_SIGNALS|Q_SLOTS)\s*:(?!:)'
                      r'|\bQ_[A-Z_]+\b(?:\s*\(\))?', ' ', flat)
        members = []
        for statement in flat.split(';'):
            if '(' in statement and not re.search(r'=[^,]*\(', statement):
                continue  # a function's declaration
            if not statement.strip() or re.match(r'\s*(?:using|typedef|friend|static|enum|struct|class|template)\b',
                                                 statement):
                continue
            kind = None
            for n, declarator in enumerate(statement.split(',')):
                declarator = re.split(r'=|\{\}', declarator)[0]
                d = re.fullmatch(r'(.*?)([&*\s]*)\b([A-Za-z_]\w*)\s*(?:\[\s*(\w*)\s*\])?\s*', declarator, re.S)
                if not d or (n == 0 and not IDENTIFIER.search(d.group(1))):
                    break
                if n == 0:
                    kind = IDENTIFIER.findall(d.group(1))[-1]
                members.append((kind, d.group(3), bool(re.search(r'[&*]', d.group(1)[-2:] + d.group(2))),
                                int(d.group(4)) if (d.group(4) or '').isdigit() else 1))
        found.setdefault(m.group(1), members)
    return found


def parameter_names(params):
    """The names in a parameter list, its brackets included."""
    names = set()
    for a, b in arguments(params, 0) if params.startswith('(') else ():
        m = re.search(r'([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?(?:=.*)?$', params[a:b].strip(), re.S)
        if m:
            names.add(m.group(1))
    return names


def argument_counts(params):
    """(fewest, most) arguments a parameter list, its brackets included,
    takes."""
    spans = [params[a:b].strip() for a, b in arguments(params, 0)] if params.startswith('(') else []
    spans = [p for p in spans if p and p != 'void']
    if spans and spans[-1] == '...':
        return len(spans) - 1, float('inf')
    defaults = sum(1 for p in spans if re.search(r'(?<![=!<>])=(?!=)', p))
    return len(spans) - defaults, len(spans)


class Body:
    """A function's or a lambda's body in a file: its brackets, its name
    (None for a lambda that no variable holds), its class, its parameter
    names, where its name stands, and the function it is listed by (a
    lambda's is the function it is written in)."""

    def __init__(self, form_file, first, last, name, cls, params, at, listed_as, is_lambda,
                 counts=(0, 0), initialisers=''):
        self.file, self.first, self.last, self.name, self.cls = form_file, first, last, name, cls
        self.params, self.at, self.listed_as, self.is_lambda = params, at, listed_as, is_lambda
        # The arguments it takes, and what stands between its parameters and
        # its body (a constructor's initialisers).
        self.counts, self.initialisers = counts, initialisers
        self.names, self.made = [], []  # its own, outside loops over data


def owner_of(text, shape, o, kinds):
    """code_owner for the bracket at o, walking its shape: (class, function)
    of the outermost function around it and the bracket itself. kinds caches
    what each bracket opens."""
    chain = []
    while o >= 0:
        chain.append(o)
        o = shape.parent[o]
    cls = None
    for o in reversed(chain):
        if o not in kinds:
            head = text[statement_start(text, o):o]
            kind = None
            if text[o] == '{':
                if re.search(r'\b(?:enum|namespace)\b[^;]*$|\bextern\s*"[^"]*"\s*$', head):
                    kind = ('skip',)
                else:
                    m = re.search(r'\b(?:class|struct|union)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?'
                                  r'(?::[^;]*)?$', head)
                    kind = ('class', m.group(1)) if m else ('function', body_name(head))
            else:
                m = NAME_AT_END.search(head) if text[o] == '(' else None
                kind = ('function', m.group(1) if m else None)
            kinds[o] = kind
        kind = kinds[o]
        if kind[0] == 'skip':
            continue
        if kind[0] == 'class':
            cls = kind[1]
            continue
        return split_name(cls, kind[1]) if kind[1] else (cls, None)
    return cls, None


class FormFile:
    """What the form check reads of one source file: its functions' and
    lambdas' bodies, its loops, and its arrays and constants of literals."""

    def __init__(self, path, source, text):
        self.path, self.source, self.text = path, source, text
        self.structs = None  # the members of its own structs, read when a table is named by them
        self.shape = shape = Shape(text)
        kinds = {}
        self.bodies = []
        for i in shape.opens:
            if text[i] != '{':
                continue
            start = statement_start(text, i)
            head = text[start:i]
            lam = LAMBDA_HEAD.search(head)
            if lam:
                held = HELD_BY.search(head, 0, lam.start())
                name, params = (held.group(1) if held else None), parameter_names(lam.group(1) or '')
                at = start + (held or lam).start()
                extra = {}
            else:
                if shape.parent[i] >= 0 and text[shape.parent[i]] in '([':
                    continue  # a braced list in a call or a loop's range: no function's body
                name = body_name(head)
                if not name or split_name(None, name)[1] in NOT_FUNCTIONS:
                    continue
                at = start + head.index(name)
                o = head.index('(', at - start + len(name))
                e = closing(head, o) + 1
                params = parameter_names(head[o:e])
                extra = {'counts': argument_counts(head[o:e]), 'initialisers': head[e:]}
            cls, function = owner_of(text, shape, shape.parent[i], kinds)
            if lam:
                listed_as = function
            else:
                cls, name = split_name(cls, name)
                listed_as = function or name
            self.bodies.append(Body(self, i, shape.close[i], name, cls, params, at, listed_as, bool(lam),
                                    **extra))
        self.body_at = {b.first: b for b in self.bodies}
        self.lists = {}  # arrays and containers that hold only literals
        # name -> (the words of its declaration, the members of the unnamed
        # struct it is declared with or None, its rows: each field's span)
        self.tables = {}
        for m in LIST_OPEN.finditer(text):
            spans = [(a, b) for a, b in arguments(text, m.end() - 1) if text[a:b].strip()]
            items = [text[a:b] for a, b in spans]
            if items and all(ONLY_LITERAL.fullmatch(item) for item in items):
                self.lists[m.group(1)] = self.literals(m.end() - 1, shape.close[m.end() - 1])
            elif items and all(TABLE_ROW.match(item) for item in items):
                rows = [[(c, d) for c, d in arguments(text, text.index('{', a)) if text[c:d].strip()]
                        for a, b in spans]
                if all(FIXED_FIELD.fullmatch(text[c:d]) for row in rows for c, d in row):
                    declared = IDENTIFIER.findall(text, statement_start(text, m.start()), m.start())
                    before, unnamed = text[:m.start()].rstrip(), None
                    if not declared and before.endswith('}'):
                        # "const struct { const char *name; ... } kFields[] = {"
                        o = next((o for o, c in shape.close.items() if c == len(before) - 1), -1)
                        if re.search(r'\bstruct\s*$', text[:o]):
                            row = members_of('struct Row ' + text[o:len(before)]).get('Row', [])
                            unnamed = [member[1] for member in row]
                    self.tables[m.group(1)] = (declared, unnamed, rows)
        self.constants = {m.group(1): source[m.start(2) + 1:m.end(2) - 1] for m in CONSTANT.finditer(text)}
        # (first, last of its body, its header or '', where it opens, how many
        # times it runs over a fixed list or table, None over data); loops that
        # run once left out
        self.loops = []
        for m in LOOP.finditer(text):
            if text[m.end() - 1] == '(':
                end = shape.close[m.end() - 1]
                header = text[m.end() - 1:end + 1]
            else:
                end, header = m.end() - 2, ''
            j = end + 1
            while j < len(text) and text[j].isspace():
                j += 1
            if j < len(text) and text[j] == '{':
                e = shape.close[j]
            else:
                depth, e = 0, j
                while e < len(text) and not (text[e] == ';' and depth <= 0):
                    depth += text[e] in '([{'
                    depth -= text[e] in ')]}'
                    e += 1
            loop = (j, e, header, m.end() - 1, self.fixed_rows(header))
            if not self.runs_once(loop, m.group().startswith('do')):
                self.loops.append(loop)

    def literals(self, a, b):
        return [m.group(1) for m in LITERAL.finditer(self.source, a, b)]

    def runs_once(self, loop, do):
        """Whether a loop makes one pass whatever the data: do { } while
        (false), a count from n to n + 1, a range of one item."""
        first, last, header, at, rows = loop
        if do:
            return bool(re.match(r'\s*while\s*\(\s*(?:false|0)\s*\)', self.text[last + 1:last + 40]))
        if rows is not None:
            return rows == 1
        each = EACH.match(header)
        if each:
            over = each.group(2).strip()
            return over.startswith('{') and len([s for s in arguments(over, 0) if over[slice(*s)].strip()]) == 1
        parts = header[1:-1].split(';')
        start = re.search(r'([A-Za-z_]\w*)\s*(?:=\s*|\{\s*)(\d+)\s*\}?\s*$', parts[0]) if len(parts) == 3 else None
        if not start:
            return False
        bound = re.fullmatch(r'\s*%s\s*(<=?|!=)\s*(\d+)\s*' % start.group(1), parts[1])
        return bool(bound) and int(bound.group(2)) - int(start.group(2)) + (bound.group(1) == '<=') == 1

    def innermost(self, pos):
        """The innermost body around pos, or None."""
        o = self.shape.around(pos)
        while o >= 0 and o not in self.body_at:
            o = self.shape.parent[o]
        return self.body_at.get(o)

    def fixed_rows(self, header):
        """How many times a loop runs over a fixed list or table: each of
        its items by name ("for (const Field &field : kFields)"), or a count
        from 0 to its size ("i < std::size(kFields)"); None for any other."""
        over = BINDINGS.match(header) or EACH.match(header)
        if over:
            return self.rows_over(over.group(2).strip())
        parts = header[1:-1].split(';')
        start = re.search(r'([A-Za-z_]\w*)\s*(?:=\s*|\{\s*)0\s*\}?\s*$', parts[0]) if len(parts) == 3 else None
        bound = re.match(r'\s*%s\s*<(?!=)(.*)' % start.group(1), parts[1], re.S) if start else None
        if bound:
            for word in IDENTIFIER.findall(bound.group(1)):
                if word in self.lists or word in self.tables:
                    return self.rows_over(word)
        return None

    def rows_over(self, over):
        """How many items the fixed list or table a loop's range names has;
        None for any other range."""
        m = OVER_NAME.fullmatch(over)
        name = m and (m.group(1) or m.group(2))
        if name in self.lists:
            return len(self.lists[name])
        if name in self.tables:
            return len(self.tables[name][2])
        return None

    def in_loop(self, pos, body):
        """Whether pos is in a loop over data within body."""
        return any(first <= pos <= last and first > body.first and rows is None
                   for first, last, _, _, rows in self.loops)

    def repeats(self, pos, body):
        """How many times what stands at pos runs for one run of body: the
        product of the fixed lists and tables its loops go over; 0 in a loop
        over data."""
        times = 1
        for first, last, _, _, rows in self.loops:
            if first <= pos <= last and first > body.first:
                times *= rows or 0
        return times

    def made_from_data(self, a, b):
        """Whether a name is made from a value as well as a literal
        ("planTable%1", a number or a text joined on)."""
        return bool(re.search(r'%\d', ''.join(self.literals(a, b)))) or re.search(r'\.arg\s*\(|\+', self.text[a:b])

    def list_over(self, over):
        """The fixed list a loop's range names, or None."""
        m = OVER_NAME.fullmatch(over)
        return self.lists.get(m.group(1) or m.group(2)) if m else None

    def column(self, table, field, structs):
        """The names a fixed table holds in one of its columns, by its
        place or by its member's name (of the struct the table is declared
        with: an unnamed one, the file's own, then a header's; first and
        second of a pair); None when a row holds none there."""
        declared, members, rows = self.tables[table]
        if not isinstance(field, int):
            if self.structs is None:
                self.structs = {name: [member[1] for member in members]
                                for name, members in members_of(self.text).items()}
            members = members or next((self.structs.get(w) or structs.get(w) for w in declared
                                       if w in self.structs or w in structs), None)
            if members and field in members:
                field = members.index(field)
            elif field in ('first', 'second'):
                field = ('first', 'second').index(field)
            else:
                return None
        names = []
        for row in rows:
            held = self.literals(*row[field]) if field < len(row) else []
            word = self.text[slice(*row[field])].strip() if field < len(row) else ''
            held = held or ([self.constants[word]] if word in self.constants else [])
            if not held:
                return None
            names.append(held[0])
        return names

    def table_names(self, a, b, body, structs):
        """The names a naming takes from a column of a fixed table: by an
        index into it ("kFields[i].name"), or through the variable or the
        bindings of a loop over it ("field.name", "std::get<0>(field)",
        "[name, text]")."""
        text, arg = self.text, self.text[a:b]
        for m in re.finditer(r'\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]|\.\s*(?:at|value)\s*\([^()]*\))\s*(?:\.|->)\s*'
                             r'([A-Za-z_]\w*)', arg):
            if m.group(1) in self.tables:
                return self.column(m.group(1), m.group(2), structs)
        for first, last, header, at, rows in self.loops:
            if not (first <= a <= last and first > body.first) or rows is None:
                continue
            over = BINDINGS.match(header) or EACH.match(header)
            table = OVER_NAME.fullmatch(over.group(2).strip()) if over else None
            table = table and (table.group(1) or table.group(2))
            if table not in self.tables:
                continue
            if over.re is BINDINGS:
                for n, bound in enumerate(w.strip() for w in over.group(1).split(',')):
                    if re.search(r'\b%s\b' % re.escape(bound), arg):
                        return self.column(table, n, structs)
                continue
            var = re.escape(over.group(1))
            m = re.search(r'\b%s\s*(?:\.|->)\s*([A-Za-z_]\w*)' % var, arg) \
                or re.search(r'\bget\s*<\s*(\d+)\s*>\s*\(\s*%s\s*\)' % var, arg)
            if m:
                field = m.group(1)
                return self.column(table, int(field) if field.isdigit() else field, structs)
        return None

    def fixed_list(self, a, b, body, structs):
        """The names a naming takes from a fixed list of literals, or from a
        column of a fixed table: by an index into one, or as the variable of
        a loop over one."""
        text = self.text
        names = self.table_names(a, b, body, structs)
        if names:
            return names
        for indexed in re.finditer(r'\b([A-Za-z_]\w*)\s*(?:\[|\.\s*(?:at|value)\s*\()', text[a:b]):
            if indexed.group(1) in self.lists:
                return self.lists[indexed.group(1)]
        for first, last, header, at, _ in self.loops:
            each = EACH.match(header) if first <= a <= last and first > body.first else None
            if not each or not re.search(r'\b%s\b' % re.escape(each.group(1)), text[a:b]):
                continue
            over = each.group(2).strip()
            listed = self.list_over(over)
            if listed is not None:
                return listed
            if over.startswith('{'):
                names = self.literals(at + each.start(2), at + each.end(2))
                if names:
                    return names
        return None

    def fixed_name(self, a, b, body, constants):
        """The name a naming's argument text[a:b] gives: a literal, or a
        constant that holds one (the file's own first, then a header's), not
        made from data; None for any other."""
        if self.made_from_data(a, b):
            return None
        if '"' in self.text[a:b]:
            return self.literals(a, b)[0]
        for m in IDENTIFIER.finditer(self.text, a, b):
            word = m.group()
            if word in body.params:
                return None
            held = self.constants.get(word, constants.get(word))
            if held is not None:
                return held
        return None


def template_makers(text):
    """The function templates a code text defines that make, with new or a
    standard maker, what one of their type parameters names."""
    found = set()
    for m in TEMPLATE.finditer(text):
        params = re.findall(r'\b(?:class|typename)\s*(?:\.\.\.\s*)?([A-Za-z_]\w*)', m.group(1))
        brace = re.compile(r'[;{]').search(text, m.end())
        if not params or not brace or brace.group() != '{':
            continue
        name = body_name(text[m.end():brace.start()])
        made = '|'.join(map(re.escape, params))
        if name and re.search(r'\bnew\s+(?:%s)\b|\b(?:%s)\s*<\s*(?:%s)\s*>'
                              % (made, '|'.join(sorted(STANDARD_MAKERS)), made),
                              text[brace.start():closing(text, brace.start())]):
            found.add(split_name(None, name)[1])
    return found


def base_names(listed):
    """The class names in a base list, each without its scope and template
    arguments."""
    while True:
        bare = re.sub(r'<[^<>]*>', '', listed)
        if bare == listed:
            break
        listed = bare
    found = set()
    for base in listed.split(','):
        m = re.search(r'([A-Za-z_]\w*)\s*$', base)
        if m:
            found.add(m.group(1))
    return found


def is_widget(cls):
    """Whether a class made with new is one of Qt's widgets or layouts of a
    form (a class of the tree is a section or a row of its own)."""
    return bool(QT_FORM_CLASS.fullmatch(cls)) and not QT_WINDOW_CLASS.fullmatch(cls)


def fixed_forms_in_code(root):
    """The functions under app/ (a constructor, a method it calls such as
    SetupUi, a helper, a lambda) that build a fixed form in code: that give
    FORM_IN_CODE_NAMES objects or more literal object names, or make that
    many widgets and layouts, outside a loop over data, themselves or
    through the functions they call, of their file or of another (a helper
    of no class, or of theirs or a base class's; a constructor runs its
    bases' constructor). A name counts where a literal, or a constant that
    holds one, reaches setObjectName, or a helper, a template or a lambda
    that names what it makes after its parameter; a loop over a fixed list
    of literal names (an array or a container) counts each name, one over a
    fixed table of structs the names a column holds, and a loop that runs
    once is no loop. A loop over a fixed list or table makes what it makes
    once a row. A widget counts where new makes it, where a template makes
    it from its class (the standard library's makers, and the tree's
    templates that make what their parameter names), and where a class
    holds it by value: in its constructors, or where the class declares
    none, in each of its functions that takes the member's address. What a
    class makes without naming is no form
    when the tree makes its objects in a loop over data: it is a row made for
    each entry. Only the functions FORMS_LEFT_IN_CODE lists may; the function
    that reaches the count first is named, not those that call it. And an
    entry of the list that no such function needs."""
    found = []
    listed = os.path.join(root, FORMS_LEFT_IN_CODE)
    allowed = {}  # Class::Function -> its line
    if not os.path.isfile(listed):
        found.append('the forms left in code are not where this script looks: ' + FORMS_LEFT_IN_CODE)
    else:
        for n, line in enumerate(open(listed, encoding='utf-8'), 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            m = re.fullmatch(r'((?:[A-Za-z_]\w*::)?~?[A-Za-z_]\w*)\s+(\S.*)', line)
            if m:
                allowed[m.group(1)] = n
            else:
                found.append('%s:%d: an entry is a class\'s function and its reason' % (FORMS_LEFT_IN_CODE, n))

    everything = list(code_files(os.path.join(root, 'app')))

    # The bases of each class of the tree: a subclass builds its form with
    # what its bases make and name, in their files as in its own.
    bases = {}  # class -> the names of its direct bases
    for path, source, text in everything:
        for m in CLASS_BASES.finditer(text):
            bases.setdefault(m.group(1), set()).update(base_names(m.group(2)))
    lineages = {}

    def lineage(cls):
        """A class, the bases above it and None: whose functions its own may
        call by their bare names, a function of no class among them."""
        if cls not in lineages:
            seen, todo = {None, cls}, [cls]
            while todo:
                for base in bases.get(todo.pop(), ()):
                    if base not in seen:
                        seen.add(base)
                        todo.append(base)
            lineages[cls] = seen
        return lineages[cls]

    # The templates that make the class they are given, the standard
    # library's and the tree's ("MakeIn<QLabel>(this)").
    makers = set(STANDARD_MAKERS)
    for path, source, text in everything:
        if 'template' in text:
            makers.update(template_makers(text))

    # The widgets and layouts each class holds by value, made with it: by
    # its constructors, or where the class writes none, by each of its
    # functions that lays one out (takes its address).
    held = {}  # class -> [(the class of the widget, the member, how many)]
    unbuilt = set()  # those of them that declare no constructor
    holders = set()  # the files that define such a class
    for path, source, text in everything:
        if not any(is_widget(m.group(1)) for m in HELD_MEMBER.finditer(text)):
            continue
        for cls, members in members_of(text).items():
            widgets = [(kind, name, count) for kind, name, pointer, count in members
                       if not pointer and is_widget(kind)]
            if widgets:
                held[cls] = widgets
                holders.add(path)
                opens = re.search(r'(?<!enum )\b(?:class|struct)\s+(?:[A-Za-z_]\w*\s+)*?%s\b[^;{}()]*\{'
                                  % re.escape(cls), text)
                if opens and not re.search(r'(?<![~\w])%s\s*\(' % re.escape(cls),
                                           text[opens.end():closing(text, opens.end() - 1)]):
                    unbuilt.add(cls)
    # The files that define their functions.
    defines = re.compile(r'\b(?:%s)\s*::\s*~?[A-Za-z_]\w*\s*\('
                         % '|'.join(sorted(map(re.escape, held)))) if held else None

    def makes_widgets(path, text):
        return ('new' in text and any(is_widget(m.group(1)) for m in MADE_QT.finditer(text))) \
            or any(m.group(1) in makers and is_widget(m.group(2)) for m in TEMPLATE_MADE.finditer(text)) \
            or path in holders or bool(defines and defines.search(text))

    files = {path: FormFile(path, source, text) for path, source, text in everything
             if 'setObjectName' in source or makes_widgets(path, text)}
    constants = {}  # those of the headers, which any file may use
    structs = {}  # the members of the headers' classes and structs, by name, which a table may be declared with
    for path, source, text in everything:
        if path.endswith('.h') and '"' in text:
            for m in CONSTANT.finditer(text):
                constants.setdefault(m.group(1), source[m.start(2) + 1:m.end(2) - 1])
        if path.endswith('.h') and 'struct' in text:
            for name, members in members_of(text).items():
                structs.setdefault(name, [member[1] for member in members])

    def own_namings(f):
        namers = []
        for m in NAMING.finditer(f.text):
            spans = arguments(f.text, m.end() - 1)
            body = f.innermost(m.start())
            if not spans or body is None:
                continue
            a, b = spans[0]
            listed_names = f.fixed_list(a, b, body, structs)
            if listed_names:
                body.names.extend(listed_names)
                continue
            name = f.fixed_name(a, b, body, constants)
            if name is not None:
                if f.repeats(m.start(), body) == 1:
                    body.names.append(name)
            elif body.name and any(re.search(r'\b%s\b' % re.escape(p), f.text[a:b]) for p in body.params):
                namers.append(body)
        made = [(m.start(), m.group(1)) for m in MADE.finditer(f.text)]
        made += [(m.start(), m.group(2)) for m in TEMPLATE_MADE.finditer(f.text) if m.group(1) in makers]
        for at, kind in made:
            body = f.innermost(at)
            if body is not None and is_widget(kind):
                body.made.extend([kind] * f.repeats(at, body))
        for body in f.bodies:
            members = None if body.is_lambda else held.get(body.cls)
            if members and body.name == body.cls:
                body.made.extend(kind for kind, _, count in members for _ in range(count))
            elif members and body.cls in unbuilt:
                own = f.text[body.first:body.last]
                body.made.extend(kind for kind, name, count in members for _ in range(count)
                                 if re.search(r'&\s*(?:this\s*->\s*)?%s\b' % re.escape(name), own))
        return namers

    # What a helper offers callers in other files: a maker that names after
    # its parameter, or a function that names or makes objects itself.
    namers = {}  # (file, name) -> body; (None, name) for one other files may call
    for f in files.values():
        for body in own_namings(f):
            namers[(f.path, body.name)] = body
            if not body.is_lambda:
                namers.setdefault((None, body.name), body)
    offered = {}  # name -> the classes of the functions so named (None: of none)
    for f in files.values():
        for body in f.bodies:
            if not body.is_lambda and body.name and (body.names or body.made):
                offered.setdefault(body.name, set()).add(body.cls)
    for (p, name), body in namers.items():
        if p is None:
            offered.setdefault(name, set()).add(body.cls)
    if offered:
        callers = re.compile(r'\b(%s)\s*[(<]' % '|'.join(sorted(map(re.escape, offered))))
        for path, source, text in everything:
            if path in files:
                continue
            own = None  # the classes whose functions the file defines
            for m in callers.finditer(text):
                if own is None:
                    own = set(OWN_CLASS.findall(text)) | {c.group(1) for c in CLASS_BASES.finditer(text)}
                if any(c is None or c + '::' in text or any(c in lineage(k) for k in own)
                       for c in offered[m.group(1)]):
                    files[path] = f = FormFile(path, source, text)
                    for body in own_namings(f):
                        namers[(f.path, body.name)] = body
                    break

    by_name = {}  # (file, name) -> bodies; (None, name) for those of every file but lambdas
    for f in files.values():
        for body in f.bodies:
            if body.name and (f.path, body.name) not in namers:
                by_name.setdefault((f.path, body.name), []).append(body)
                if not body.is_lambda:
                    by_name.setdefault((None, body.name), []).append(body)

    calls = {}  # body -> the bodies it calls outside loops, once for each call

    def callees(body):
        if body not in calls:
            f, found_calls = body.file, []
            for m in CALL.finditer(f.text, body.first, body.last):
                times = f.repeats(m.start(), body)
                if f.innermost(m.start()) is not body or not times:
                    continue
                name = m.group(1)
                if (f.path, name) in by_name:
                    found_calls.extend(c for c in by_name[(f.path, name)] if c is not body for _ in range(times))
                elif (None, name) in by_name and (f.path, name) not in namers:
                    found_calls.extend(c for c in by_name[(None, name)]
                                       if c.file is not f and c.cls in lineage(body.cls) for _ in range(times))
            # A base's function called by its class's name.
            for m in QUALIFIED_CALL.finditer(f.text, body.first, body.last):
                cls, name, times = m.group(1), m.group(2), f.repeats(m.start(), body)
                if cls == body.cls or cls not in lineage(body.cls) or f.innermost(m.start()) is not body \
                        or not times:
                    continue
                found_calls.extend(c for c in by_name.get((None, name), ()) if c.cls == cls for _ in range(times))
            # A constructor runs its bases' own: the one its initialisers
            # call, by the arguments they give (none when they call none).
            if not body.is_lambda and body.cls and body.name == body.cls:
                for base in bases.get(body.cls, ()):
                    call = re.search(r'(?<![\w.>])%s\s*(?:<[^<>;(){}]*>\s*)?([({])' % re.escape(base),
                                     body.initialisers)
                    given = len([s for s in arguments(body.initialisers, call.start(1))
                                 if body.initialisers[slice(*s)].strip()]) if call else 0
                    found_calls.extend(c for c in by_name.get((None, base), ())
                                       if c.cls == base and c.counts[0] <= given <= c.counts[1])
            calls[body] = found_calls
        return calls[body]

    # The names a call of a maker gives: its literal or constant argument.
    for f in files.values():
        own = {b.name for b in f.bodies}
        for m in CALL.finditer(f.text):
            maker = namers.get((f.path, m.group(1))) or namers.get((None, m.group(1)))
            body = f.innermost(m.start()) if maker else None
            if body is None or body is maker or not f.repeats(m.start(), body):
                continue
            if maker.file is not f and (m.group(1) in own or maker.cls not in lineage(body.cls)):
                continue  # a function of the file's own, or of a class not its own or a base
            for a, b in arguments(f.text, m.end() - 1):
                listed_names = f.fixed_list(a, b, body, structs) if a < b else None
                name = f.fixed_name(a, b, body, constants) if a < b and f.repeats(m.start(), body) == 1 else None
                if listed_names or name is not None:
                    body.names.extend(listed_names or [name])
                    break

    totals = {}

    def total(body, seen=()):
        if body not in totals:
            names, made = list(body.names), list(body.made)
            for callee in callees(body):
                if callee not in seen:
                    n, k = total(callee, seen + (body,))
                    names.extend(n)
                    made.extend(k)
            totals[body] = names, made
        return totals[body]

    def reaches(body):
        names, made = total(body)
        return len(names) >= FORM_IN_CODE_NAMES or len(made) >= FORM_IN_CODE_NAMES

    first_to_reach = [body for f in sorted(files.values(), key=lambda f: f.path) for body in f.bodies
                      if reaches(body) and not any(reaches(c) for c in callees(body))]
    # A class whose objects the tree makes in a loop over data is a row made
    # for each entry: what it makes without naming is no fixed form.
    unnamed = {b.cls for b in first_to_reach if b.cls and len(total(b)[0]) < FORM_IN_CODE_NAMES}
    rows = set()
    if unnamed:
        making = re.compile(MADE_OF % '|'.join(sorted(map(re.escape, unnamed))))
        for path, source, text in everything:
            f = None
            for m in making.finditer(text):
                f = f or files.get(path) or FormFile(path, source, text)
                body = f.innermost(m.start())
                if body is not None and f.in_loop(m.start(), body):
                    rows.add(m.group(1))

    used = set()
    for body in first_to_reach:
        f = body.file
        if body.cls in rows and len(total(body)[0]) < FORM_IN_CODE_NAMES:
            continue
        key = '::'.join(n for n in (body.cls, body.listed_as) if n) if body.listed_as else None
        if key in allowed:
            used.add(key)
            continue
        names, made = total(body)
        if len(names) >= FORM_IN_CODE_NAMES:
            what = '%d objects named %s' % (len(names), ', '.join(names))
        else:
            what = '%d objects made: %s' % (len(made), ', '.join(made))
        where = '::'.join(n for n in (body.cls, body.name) if n) if body.name else 'a lambda'
        found.append('%s:%d: %s builds a fixed form in code (%s); make it a Designer form (.ui), or list '
                     'it in %s with the reason'
                     % (os.path.relpath(f.path, root), f.source.count('\n', 0, body.at) + 1, where, what,
                        FORMS_LEFT_IN_CODE))
    for key in sorted(set(allowed) - used, key=allowed.get):
        found.append('%s:%d: %s builds no fixed form in code; take it off the list'
                     % (FORMS_LEFT_IN_CODE, allowed[key], key))
    return found


# The folders of app/core from the bottom up. A folder includes only headers
# of the folders before it; folders that share a place do not include each
# other, as the pages do not.
CORE_ORDER = [('util',), ('files',), ('secret', 'log', 'skin'), ('store',)]


def core_folder_problems(root):
    """The quoted includes by which a folder of the core library uses one that
    is not below it in CORE_ORDER, and a folder of the library (wdcore_dirs of
    app/core/CMakeLists.txt) that has no place in the order."""
    core = os.path.join(root, 'app', 'core')
    cml = os.path.join(core, 'CMakeLists.txt')
    listed = re.search(r'set\(\s*wdcore_dirs\b([^)]*)\)', open(cml, encoding='utf-8').read()) \
        if os.path.isfile(cml) else None
    if not listed:
        return ['the core\'s folders (wdcore_dirs) are not where this script looks: app/core/CMakeLists.txt']
    rank = {folder: n for n, folders in enumerate(CORE_ORDER) for folder in folders}
    folders = listed.group(1).split()
    found = ['app/core/%s has no place in the core\'s order (CORE_ORDER)' % f for f in folders if f not in rank]
    home = {}  # header file name -> its folder
    for folder in folders:
        for _, _, files in os.walk(os.path.join(core, folder)):
            home.update((f, folder) for f in files if f.endswith('.h'))
    quoted = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for folder in sorted(f for f in folders if f in rank):
        for dirpath, dirnames, files in os.walk(os.path.join(core, folder)):
            dirnames.sort()
            for f in sorted(files):
                if not f.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(dirpath, f)
                for m in quoted.finditer(open(path, encoding='utf-8', errors='replace').read()):
                    other = home.get(os.path.basename(m.group(1)))
                    if other in rank and other != folder and rank[other] >= rank[folder]:
                        found.append('%s includes %s of core/%s, which is not below core/%s in the core\'s order'
                                     % (os.path.relpath(path, root), m.group(1), other, folder))
    return found


# The folders of libs/linkcore from the bottom up: the wire format, the
# connections that carry it, the request builders that hand a frame to a
# connection, the device sessions; the fuzz targets use them all. A folder
# includes only headers of the folders before it. Headers at the library's
# top (its log) are below every folder and include none; sources there (the
# NET_SDK_* exports) are above every folder.
LINKCORE_ORDER = [('protocol',), ('transport',), ('request',), ('session',), ('fuzz',)]


def linkcore_folder_problems(root):
    """The #includes by which a place of libLinkCore uses one that is not
    below it in LINKCORE_ORDER, and a folder of the library holding sources
    that has no place in the order."""
    lib = os.path.join(root, 'libs', 'linkcore')
    if not os.path.isdir(lib):
        return ['libLinkCore is not where this script looks: libs/linkcore']
    rank = {folder: n for n, folders in enumerate(LINKCORE_ORDER) for folder in folders}
    top_header, top_source = 'its top-level headers', 'its top-level sources'
    rank[top_header], rank[top_source] = -1, len(LINKCORE_ORDER)

    def place(rel):
        parts = rel.split('/')
        if len(parts) > 1:
            return parts[0]
        return top_header if rel.endswith('.h') else top_source

    def named(where):
        return where if where in (top_header, top_source) else where + '/'

    sources = []
    for dirpath, dirnames, files in os.walk(lib):
        dirnames.sort()
        sources.extend(os.path.relpath(os.path.join(dirpath, f), lib).replace(os.sep, '/')
                       for f in sorted(files) if f.endswith(('.h', '.cpp', '.c')))
    found = ['libs/linkcore/%s has no place in libLinkCore\'s order (LINKCORE_ORDER)' % p
             for p in sorted({place(r) for r in sources} - set(rank))]
    written = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(["<])([^">]+)[">]', re.M)
    for rel in sources:
        mine = place(rel)
        if mine not in rank:
            continue
        path = os.path.join(lib, rel)
        source = open(path, encoding='utf-8', errors='replace').read()
        for m in written.finditer(source):
            # As the compiler finds it: a quoted name beside the file first,
            # then from the library's top (its include folder).
            bases = ([os.path.dirname(rel)] if m.group(1) == '"' else []) + ['']
            target = None
            for base in bases:
                candidate = os.path.normpath(os.path.join(base, m.group(2))).replace(os.sep, '/')
                if not candidate.startswith('../') and os.path.isfile(os.path.join(lib, candidate)):
                    target = candidate
                    break
            if target is None:
                continue
            other = place(target)
            if other != mine and other in rank and rank[other] >= rank[mine]:
                found.append('libs/linkcore/%s:%d includes %s of %s, which is not below %s in '
                             'libLinkCore\'s order (LINKCORE_ORDER)'
                             % (rel, source.count('\n', 0, m.start()) + 1, m.group(2), named(other),
                                named(mine)))
    return found



def main(argv):
    root = argv[1] if len(argv) > 1 else '.'
    areas = Areas(root)
    problems = []
    for check in (page_links, link_cycles):
        problems.extend(check(areas))
    problems.extend(area_include_problems(root, areas))
    for check in (page_tests_linking_logic_inside, methods_by_name, page_host_reaches, page_record_uses,
                  bare_twice_named):
        problems.extend(check(root))
    problems.extend(literal_lookups(root, ['app', 'libs']))
    for check in (fixed_forms_in_code, core_folder_problems, linkcore_folder_problems):
        problems.extend(check(root))
    for p in problems:
        print(p)
    print('%d app libraries, %d problems' % (len(areas.links), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
