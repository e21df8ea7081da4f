"""Reading C++ sources as the checks do: the text with comments and
literals blanked, each file read once, the brackets of a call, a statement
or a function, and a function's name from the text before its body."""
import os
import re

# A header a Designer form's promoted widget names.
FORM_HEADER = re.compile(r'<header>([^<]+)</header>')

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


def forget():
    """Drops what was read: a run reads the tree as it is now."""
    _sources.clear()
    _code_only_seen.clear()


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
