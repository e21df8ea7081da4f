"""How a page reaches the main window and the logic. Fails on a page
that reaches the main window by casting a widget to one of its interfaces
instead of through HostOf, or that sends a message to the logic itself
instead of through a handle; on a page's own code that names the logic's
message record (or an alias of it), or calls the core's or the logic's
functions that give one back, outside the entry points through which the
logic hands it to the pages (ENTRY_POINTS); so for the main window outside
its own functions that take or build one (MAIN_WINDOW_RECORDS); and on one of
those functions handing a record whole to a function not declared with it (a
template, a generic lambda)."""
import os
import re

from .source import NAME_AT_END, body_name, closing, code_files, enclosing, split_name, statement_start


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
