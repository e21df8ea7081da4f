"""Fixed forms built in code under app/. Fails on a function (a
constructor, a method it calls such as SetupUi, a helper of its file or of
another, a template, a lambda, a base class's constructor or method, in any
file) that gives three objects or more object names held in literals,
constants or the rows of a fixed table, or makes three of Qt's widgets or
layouts (with new or through a template, in a body or a constructor's
initialiser list, held by value as members or made in a member's own
initialiser), outside a loop over data, unless FORMS_LEFT_IN_CODE lists its
class and function; and on an entry of that list that no form needs."""
import bisect
import os
import re

from .source import NAME_AT_END, arguments, body_name, closing, code_files, enclosing, split_name, statement_start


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
# What follows a constructor's parameters when an initialiser list does.
INITIALISER_LIST = re.compile(r'\s*(?:noexcept\b\s*)?:(?!:)')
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
    lambda's is the function it is written in). A constructor's initialiser
    list, from begin up to its body, is its own as its body is."""

    def __init__(self, form_file, first, last, name, cls, params, at, listed_as, is_lambda,
                 counts=(0, 0), initialisers='', begin=None):
        self.file, self.first, self.last, self.name, self.cls = form_file, first, last, name, cls
        self.params, self.at, self.listed_as, self.is_lambda = params, at, listed_as, is_lambda
        # The arguments it takes, and what stands between its parameters and
        # its body (a constructor's initialisers).
        self.counts, self.initialisers = counts, initialisers
        self.begin = first if begin is None else begin
        self.names, self.made = [], []  # its own, outside loops over data


def head_start(text, o, braced):
    """statement_start for the bracket at o, a constructor's braced
    initialisers before it (braced: where each closes -> where it opens)
    taken as part of its statement."""
    start = statement_start(text, o)
    while start - 1 in braced:
        start = statement_start(text, braced[start - 1])
    return start


def owner_of(text, shape, o, kinds, braced):
    """code_owner for the bracket at o, walking its shape: (class, function)
    of the outermost function around it and the bracket itself, a bracket
    of a constructor's initialiser list its constructor's. kinds caches what
    each bracket opens."""
    chain = []
    while o >= 0:
        chain.append(o)
        o = shape.parent[o]
    cls = None
    for o in reversed(chain):
        if o not in kinds:
            head = text[head_start(text, o, braced):o]
            kind = None
            if text[o] == '{':
                if re.search(r'\b(?:enum|namespace)\b[^;]*$|\bextern\s*"[^"]*"\s*$', head):
                    kind = ('skip',)
                else:
                    m = re.search(r'\b(?:class|struct|union)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?'
                                  r'(?::[^;]*)?$', head)
                    kind = ('class', m.group(1)) if m else ('function', body_name(head))
            elif text[o] == '(':
                # A parameter list: the name before it (none for a
                # lambda's); a bracket of an initialiser list: its
                # constructor's.
                m = NAME_AT_END.search(head)
                kind = ('function', body_name(head) or (m.group(1) if m else None))
            else:
                kind = ('function', None)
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
        braced = {}  # a constructor's braced initialisers: where each closes -> where it opens
        self.bodies = []
        for i in shape.opens:
            if text[i] != '{':
                continue
            start = head_start(text, i, braced)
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
                listed = INITIALISER_LIST.match(head, e)
                if listed and re.search(r'[\w>]\s*$', head):
                    braced[shape.close[i]] = i
                    continue  # a member's or a base's braced initialiser: the body follows
                params = parameter_names(head[o:e])
                extra = {'counts': argument_counts(head[o:e]), 'initialisers': head[e:],
                         'begin': start + e if listed else None}
            cls, function = owner_of(text, shape, shape.parent[i], kinds, braced)
            if lam:
                listed_as = function
            else:
                cls, name = split_name(cls, name)
                listed_as = function or name
            self.bodies.append(Body(self, i, shape.close[i], name, cls, params, at, listed_as, bool(lam),
                                    **extra))
        self.body_at = {b.first: b for b in self.bodies}
        # The constructors with an initialiser list, in order, and where each list begins.
        self.initialising = [b for b in self.bodies if b.begin < b.first]
        self.initialiser_starts = [b.begin for b in self.initialising]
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
        """The innermost body around pos, or None: a constructor's for its
        initialiser list."""
        o = self.shape.around(pos)
        while o >= 0 and o not in self.body_at:
            o = self.shape.parent[o]
        body = self.body_at.get(o)
        k = bisect.bisect_right(self.initialiser_starts, pos) - 1
        if k >= 0:
            constructor = self.initialising[k]
            if pos < constructor.first and (body is None or body.first < constructor.begin):
                return constructor
        return body

    def initialised(self, pos, body):
        """Whether pos names what body's initialiser list initialises (a
        member, a base): it calls nothing there."""
        return body.begin <= pos < body.first and self.shape.around(pos) < body.begin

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


# How a function lays out a member a class holds by value (takes its
# address), or one its own initialiser made (hands it to a call).
TAKES_ADDRESS = r'&\s*(?:this\s*->\s*)?%s\b'
HANDS_ON = r'[(,]\s*(?:this\s*->\s*)?%s\b(?:\s*\.\s*get\s*\(\s*\))?\s*[,)]'
# A member whose own initialiser follows: "QLabel *m_title = ", "m_close{".
MEMBER_INITIALISED = re.compile(r'\b([A-Za-z_]\w*)\s*(?:=|(\{))\s*$')
NOT_MEMBERS = {'const', 'override', 'final', 'noexcept', 'volatile', 'mutable', 'operator'}


def made_by_members(text, makers):
    """The widgets and layouts that the members of each class or struct a
    code text defines make in their own initialisers ("QLabel *m_title =
    new QLabel(this);", "QToolButton *m_close{new QToolButton(this)};",
    through a maker template), static members left out: {class: [(the
    class of the widget, the member)]}."""
    found = {}
    for c in STRUCT_OPEN.finditer(text):
        o = c.end() - 1
        end = closing(text, o)
        made = [(m.start(), m.group(1)) for m in MADE.finditer(text, o, end)]
        made += [(m.start(), m.group(2)) for m in TEMPLATE_MADE.finditer(text, o, end) if m.group(1) in makers]
        for at, kind in sorted(made):
            around = enclosing(text, at)
            if not is_widget(kind) or (around != o and (text[around] != '{' or enclosing(text, around) != o)):
                continue  # in a function's body, or deeper in an initialiser
            start = statement_start(text, around if around != o else at)
            member = MEMBER_INITIALISED.search(text, start, at)
            if member and bool(member.group(2)) == (around != o) and member.group(1) not in NOT_MEMBERS \
                    and not re.search(r'\bstatic\b', text[start:member.start()]):
                found.setdefault(c.group(1), []).append((kind, member.group(1)))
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
    holds it by value or makes it in a member's own initialiser: in its
    constructors, or where the class declares none, in each of its functions
    that lays the member out (takes the address of one held by value, hands
    one so made to a call). A constructor's initialiser list is its own, as
    its body is: what is made or named there, and the functions called
    there, count for it. What a class makes without naming is no form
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

    # The widgets and layouts each class holds by value, or makes in its
    # members' own initialisers, made with it: by its constructors, or where
    # the class writes none, by each of its functions that lays one out
    # (takes the address of one held by value, hands one made so to a call).
    held = {}  # class -> [(the class of the widget, the member, how many, how it is laid out)]
    unbuilt = set()  # those of them that declare no constructor
    holders = set()  # the files that define such a class
    for path, source, text in everything:
        by_value = members_of(text) if any(is_widget(m.group(1)) for m in HELD_MEMBER.finditer(text)) else {}
        in_place = made_by_members(text, makers)
        for cls in list(by_value) + [c for c in in_place if c not in by_value]:
            widgets = [(kind, name, count, TAKES_ADDRESS) for kind, name, pointer, count in by_value.get(cls, ())
                       if not pointer and is_widget(kind)]
            widgets += [(kind, name, 1, HANDS_ON) for kind, name in in_place.get(cls, ())]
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
                body.made.extend(kind for kind, _, count, _ in members for _ in range(count))
            elif members and body.cls in unbuilt:
                own = f.text[body.first:body.last]
                body.made.extend(kind for kind, name, count, laid_out in members for _ in range(count)
                                 if re.search(laid_out % re.escape(name), own))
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
            for m in CALL.finditer(f.text, body.begin, body.last):
                times = f.repeats(m.start(), body)
                if f.innermost(m.start()) is not body or not times or f.initialised(m.start(), body):
                    continue
                name = m.group(1)
                if (f.path, name) in by_name:
                    found_calls.extend(c for c in by_name[(f.path, name)] if c is not body for _ in range(times))
                elif (None, name) in by_name and (f.path, name) not in namers:
                    found_calls.extend(c for c in by_name[(None, name)]
                                       if c.file is not f and c.cls in lineage(body.cls) for _ in range(times))
            # A base's function called by its class's name.
            for m in QUALIFIED_CALL.finditer(f.text, body.begin, body.last):
                cls, name, times = m.group(1), m.group(2), f.repeats(m.start(), body)
                if cls == body.cls or cls not in lineage(body.cls) or f.innermost(m.start()) is not body \
                        or not times or f.initialised(m.start(), body):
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
