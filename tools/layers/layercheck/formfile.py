"""How the form check reads one source file: its brackets, its functions' and
lambdas' bodies and who owns each, its loops and how many times each runs,
and its fixed lists, tables and constants of literals."""
import bisect
import re

from .source import NAME_AT_END, arguments, body_name, closing, split_name, statement_start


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
# What follows a constructor's parameters when an initialiser list does.
INITIALISER_LIST = re.compile(r'\s*(?:noexcept\b\s*)?:(?!:)')
IDENTIFIER = re.compile(r'\b[A-Za-z_]\w*\b')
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
