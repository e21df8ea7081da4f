"""Fixed forms built in code under app/. Fails on a function (a
constructor, a method it calls such as SetupUi, a helper of its file or of
another, a template, a lambda, a base class's constructor or method, in any
file) that gives three objects or more object names held in literals,
constants or the rows of a fixed table, or makes three of Qt's widgets or
layouts (with new or through a template, in a body or a constructor's
initialiser list, held by value as members or made in a member's own
initialiser), outside a loop over data, unless FORMS_LEFT_IN_CODE lists its
class and function; and on an entry of that list that no form needs."""
import os
import re

from .formfile import CONSTANT, STRUCT_OPEN, FormFile, members_of
from .source import arguments, body_name, closing, code_files, enclosing, split_name, statement_start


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
# A call of a function through its class's name ("CBaseDlg::AddButtons(").
QUALIFIED_CALL = re.compile(r'(?<![\w.>:~])([A-Za-z_]\w*)\s*::\s*([A-Za-z_]\w*)\s*\(')
# A function defined outside its class, by the class's name.
OWN_CLASS = re.compile(r'\b([A-Za-z_]\w*)\s*::\s*~?[A-Za-z_]\w*\s*\(')
# A class and its bases: "class CLockDlg : public CBaseDlg, private Ui {".
CLASS_BASES = re.compile(r'\b(?:class|struct)\s+(?:[A-Za-z_]\w*\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?:(?!:)([^;{}()]*)\{')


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
    return FormTree(root).problems()


def writes_no_constructor(text, cls):
    """Whether the class or struct a code text defines by cls's name
    declares no constructor of its own."""
    opens = re.search(r'(?<!enum )\b(?:class|struct)\s+(?:[A-Za-z_]\w*\s+)*?%s\b[^;{}()]*\{' % re.escape(cls), text)
    return bool(opens) and not re.search(r'(?<![~\w])%s\s*\(' % re.escape(cls),
                                         text[opens.end():closing(text, opens.end() - 1)])


class FormTree:
    """The tree under app/ as the form check reads it, a step for each way
    a form is built: the classes and their bases; the widgets made with new
    or through a template, and those a class holds in its members; the
    names a function gives itself and those a helper of any file gives for
    it; the calls between functions, a base's included; and the classes
    made for each entry of data, whose objects are rows."""

    def __init__(self, root):
        self.root = root
        self.allowed, self.list_problems = self.read_list()
        self.everything = list(code_files(os.path.join(root, 'app')))
        self.bases, self.lineages = self.read_bases(), {}
        self.makers = self.read_makers()
        self.held, self.unbuilt, self.holders = self.read_held()
        self.files = self.read_files()
        self.constants, self.structs = self.read_headers()
        self.namers = {}  # (file, name) -> body; (None, name) for one other files may call
        self.read_helpers()
        self.by_name = self.index_by_name()
        self.name_through_makers()
        self.calls, self.totals = {}, {}

    def read_list(self):
        """The functions FORMS_LEFT_IN_CODE lists (Class::Function -> its
        line), and what is wrong with the list."""
        allowed, problems = {}, []
        listed = os.path.join(self.root, FORMS_LEFT_IN_CODE)
        if not os.path.isfile(listed):
            problems.append('the forms left in code are not where this script looks: ' + FORMS_LEFT_IN_CODE)
            return allowed, problems
        for n, line in enumerate(open(listed, encoding='utf-8'), 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            m = re.fullmatch(r'((?:[A-Za-z_]\w*::)?~?[A-Za-z_]\w*)\s+(\S.*)', line)
            if m:
                allowed[m.group(1)] = n
            else:
                problems.append('%s:%d: an entry is a class\'s function and its reason' % (FORMS_LEFT_IN_CODE, n))
        return allowed, problems

    def read_bases(self):
        """The direct bases of each class of the tree: a subclass builds its
        form with what its bases make and name, in their files as in its
        own."""
        bases = {}
        for path, source, text in self.everything:
            for m in CLASS_BASES.finditer(text):
                bases.setdefault(m.group(1), set()).update(base_names(m.group(2)))
        return bases

    def lineage(self, cls):
        """A class, the bases above it and None: whose functions its own may
        call by their bare names, a function of no class among them."""
        if cls not in self.lineages:
            seen, todo = {None, cls}, [cls]
            while todo:
                for base in self.bases.get(todo.pop(), ()):
                    if base not in seen:
                        seen.add(base)
                        todo.append(base)
            self.lineages[cls] = seen
        return self.lineages[cls]

    def read_makers(self):
        """The templates that make the class they are given, the standard
        library's and the tree's ("MakeIn<QLabel>(this)")."""
        makers = set(STANDARD_MAKERS)
        for path, source, text in self.everything:
            if 'template' in text:
                makers.update(template_makers(text))
        return makers

    def read_held(self):
        """The widgets and layouts each class holds by value, or makes in
        its members' own initialisers, made with it: by its constructors, or
        where the class writes none, by each of its functions that lays one
        out (takes the address of one held by value, hands one made so to a
        call). {class: [(the class of the widget, the member, how many, how
        it is laid out)]}, those classes that declare no constructor, and
        the files that define them."""
        held, unbuilt, holders = {}, set(), set()
        for path, source, text in self.everything:
            by_value = members_of(text) if any(is_widget(m.group(1)) for m in HELD_MEMBER.finditer(text)) else {}
            in_place = made_by_members(text, self.makers)
            for cls in list(by_value) + [c for c in in_place if c not in by_value]:
                widgets = [(kind, name, count, TAKES_ADDRESS) for kind, name, pointer, count in by_value.get(cls, ())
                           if not pointer and is_widget(kind)]
                widgets += [(kind, name, 1, HANDS_ON) for kind, name in in_place.get(cls, ())]
                if widgets:
                    held[cls] = widgets
                    holders.add(path)
                    if writes_no_constructor(text, cls):
                        unbuilt.add(cls)
        return held, unbuilt, holders

    def read_files(self):
        """The files that name objects or make widgets and layouts: with
        new, through a template, or held by the members of a class they
        define or define the functions of."""
        defines = re.compile(r'\b(?:%s)\s*::\s*~?[A-Za-z_]\w*\s*\('
                             % '|'.join(sorted(map(re.escape, self.held)))) if self.held else None
        return {path: FormFile(path, source, text) for path, source, text in self.everything
                if 'setObjectName' in source or self.makes_widgets(path, text, defines)}

    def makes_widgets(self, path, text, defines):
        return ('new' in text and any(is_widget(m.group(1)) for m in MADE_QT.finditer(text))) \
            or any(m.group(1) in self.makers and is_widget(m.group(2)) for m in TEMPLATE_MADE.finditer(text)) \
            or path in self.holders or bool(defines and defines.search(text))

    def read_headers(self):
        """The headers' constants of one literal, which any file may use, and
        the members of their classes and structs by name, which a table may
        be declared with."""
        constants, structs = {}, {}
        for path, source, text in self.everything:
            if path.endswith('.h') and '"' in text:
                for m in CONSTANT.finditer(text):
                    constants.setdefault(m.group(1), source[m.start(2) + 1:m.end(2) - 1])
            if path.endswith('.h') and 'struct' in text:
                for name, members in members_of(text).items():
                    structs.setdefault(name, [member[1] for member in members])
        return constants, structs

    def read_own(self, f):
        """What each body of a file names and makes itself, outside loops
        over data; the bodies that name what they make after a parameter."""
        namers = self.own_names(f)
        self.own_made(f)
        self.own_held(f)
        return namers

    def own_names(self, f):
        """The names each body of a file gives with setObjectName: a literal
        or a constant, or those of a fixed list or table. The bodies that
        give one after their parameter are makers of names."""
        namers = []
        for m in NAMING.finditer(f.text):
            spans = arguments(f.text, m.end() - 1)
            body = f.innermost(m.start())
            if not spans or body is None:
                continue
            a, b = spans[0]
            listed_names = f.fixed_list(a, b, body, self.structs)
            if listed_names:
                body.names.extend(listed_names)
                continue
            name = f.fixed_name(a, b, body, self.constants)
            if name is not None:
                if f.repeats(m.start(), body) == 1:
                    body.names.append(name)
            elif body.name and any(re.search(r'\b%s\b' % re.escape(p), f.text[a:b]) for p in body.params):
                namers.append(body)
        return namers

    def own_made(self, f):
        """The widgets and layouts each body of a file makes with new or
        through a template, once for each row of a fixed list around."""
        made = [(m.start(), m.group(1)) for m in MADE.finditer(f.text)]
        made += [(m.start(), m.group(2)) for m in TEMPLATE_MADE.finditer(f.text) if m.group(1) in self.makers]
        for at, kind in made:
            body = f.innermost(at)
            if body is not None and is_widget(kind):
                body.made.extend([kind] * f.repeats(at, body))

    def own_held(self, f):
        """The widgets a class holds in its members, made by its
        constructors, or where it writes none, by each of its functions that
        lays one out."""
        for body in f.bodies:
            members = None if body.is_lambda else self.held.get(body.cls)
            if members and body.name == body.cls:
                body.made.extend(kind for kind, _, count, _ in members for _ in range(count))
            elif members and body.cls in self.unbuilt:
                own = f.text[body.first:body.last]
                body.made.extend(kind for kind, name, count, laid_out in members for _ in range(count)
                                 if re.search(laid_out % re.escape(name), own))

    def read_helpers(self):
        """What each file's bodies name and make, and the files, read too,
        that call what a helper offers callers in other files."""
        for f in self.files.values():
            for body in self.read_own(f):
                self.namers[(f.path, body.name)] = body
                if not body.is_lambda:
                    self.namers.setdefault((None, body.name), body)
        offered = self.offered()
        if offered:
            self.read_callers(offered)

    def offered(self):
        """What a helper offers callers in other files, by its name: a maker
        that names after its parameter, or a function that names or makes
        objects itself. name -> the classes of the functions so named (None:
        of none)."""
        offered = {}
        for f in self.files.values():
            for body in f.bodies:
                if not body.is_lambda and body.name and (body.names or body.made):
                    offered.setdefault(body.name, set()).add(body.cls)
        for (p, name), body in self.namers.items():
            if p is None:
                offered.setdefault(name, set()).add(body.cls)
        return offered

    def read_callers(self, offered):
        """Reads the files not read yet that call an offered helper of no
        class, or of one they define functions of, or a base of one."""
        callers = re.compile(r'\b(%s)\s*[(<]' % '|'.join(sorted(map(re.escape, offered))))
        for path, source, text in self.everything:
            if path in self.files:
                continue
            own = None  # the classes whose functions the file defines
            for m in callers.finditer(text):
                if own is None:
                    own = set(OWN_CLASS.findall(text)) | {c.group(1) for c in CLASS_BASES.finditer(text)}
                if any(c is None or c + '::' in text or any(c in self.lineage(k) for k in own)
                       for c in offered[m.group(1)]):
                    self.files[path] = f = FormFile(path, source, text)
                    for body in self.read_own(f):
                        self.namers[(f.path, body.name)] = body
                    break

    def index_by_name(self):
        """The bodies that are no makers of names, by (file, name); by
        (None, name) those of every file but lambdas."""
        by_name = {}
        for f in self.files.values():
            for body in f.bodies:
                if body.name and (f.path, body.name) not in self.namers:
                    by_name.setdefault((f.path, body.name), []).append(body)
                    if not body.is_lambda:
                        by_name.setdefault((None, body.name), []).append(body)
        return by_name

    def name_through_makers(self):
        """The names a call of a maker gives its caller: its literal or
        constant argument, or a fixed list's."""
        for f in self.files.values():
            own = {b.name for b in f.bodies}
            for m in CALL.finditer(f.text):
                maker = self.namers.get((f.path, m.group(1))) or self.namers.get((None, m.group(1)))
                body = f.innermost(m.start()) if maker else None
                if body is None or body is maker or not f.repeats(m.start(), body):
                    continue
                if maker.file is not f and (m.group(1) in own or maker.cls not in self.lineage(body.cls)):
                    continue  # a function of the file's own, or of a class not its own or a base
                for a, b in arguments(f.text, m.end() - 1):
                    listed_names = f.fixed_list(a, b, body, self.structs) if a < b else None
                    name = f.fixed_name(a, b, body, self.constants) \
                        if a < b and f.repeats(m.start(), body) == 1 else None
                    if listed_names or name is not None:
                        body.names.extend(listed_names or [name])
                        break

    def callees(self, body):
        """The bodies body calls outside loops over data, once for each
        call."""
        if body not in self.calls:
            self.calls[body] = self.bare_calls(body) + self.base_calls(body) + self.base_constructors(body)
        return self.calls[body]

    def bare_calls(self, body):
        """The functions body calls by their bare names: of its file, or of
        another when of no class or of its class's lineage."""
        f, found = body.file, []
        for m in CALL.finditer(f.text, body.begin, body.last):
            times = f.repeats(m.start(), body)
            if f.innermost(m.start()) is not body or not times or f.initialised(m.start(), body):
                continue
            name = m.group(1)
            if (f.path, name) in self.by_name:
                found.extend(c for c in self.by_name[(f.path, name)] if c is not body for _ in range(times))
            elif (None, name) in self.by_name and (f.path, name) not in self.namers:
                found.extend(c for c in self.by_name[(None, name)]
                             if c.file is not f and c.cls in self.lineage(body.cls) for _ in range(times))
        return found

    def base_calls(self, body):
        """A base's functions body calls by the base's name."""
        f, found = body.file, []
        for m in QUALIFIED_CALL.finditer(f.text, body.begin, body.last):
            cls, name, times = m.group(1), m.group(2), f.repeats(m.start(), body)
            if cls == body.cls or cls not in self.lineage(body.cls) or f.innermost(m.start()) is not body \
                    or not times or f.initialised(m.start(), body):
                continue
            found.extend(c for c in self.by_name.get((None, name), ()) if c.cls == cls for _ in range(times))
        return found

    def base_constructors(self, body):
        """A constructor runs its bases' own: the one its initialisers call,
        by the arguments they give (none when they call none)."""
        found = []
        if body.is_lambda or not body.cls or body.name != body.cls:
            return found
        for base in self.bases.get(body.cls, ()):
            call = re.search(r'(?<![\w.>])%s\s*(?:<[^<>;(){}]*>\s*)?([({])' % re.escape(base), body.initialisers)
            given = len([s for s in arguments(body.initialisers, call.start(1))
                         if body.initialisers[slice(*s)].strip()]) if call else 0
            found.extend(c for c in self.by_name.get((None, base), ())
                         if c.cls == base and c.counts[0] <= given <= c.counts[1])
        return found

    def total(self, body, seen=()):
        """The names and the widgets a body gives and makes, itself and
        through what it calls."""
        if body not in self.totals:
            names, made = list(body.names), list(body.made)
            for callee in self.callees(body):
                if callee not in seen:
                    n, k = self.total(callee, seen + (body,))
                    names.extend(n)
                    made.extend(k)
            self.totals[body] = names, made
        return self.totals[body]

    def reaches(self, body):
        names, made = self.total(body)
        return len(names) >= FORM_IN_CODE_NAMES or len(made) >= FORM_IN_CODE_NAMES

    def rows(self, first_to_reach):
        """The classes of the bodies that reach the count without naming
        that the tree makes in a loop over data: a row made for each entry,
        what it makes without naming is no fixed form."""
        unnamed = {b.cls for b in first_to_reach if b.cls and len(self.total(b)[0]) < FORM_IN_CODE_NAMES}
        rows = set()
        if not unnamed:
            return rows
        making = re.compile(MADE_OF % '|'.join(sorted(map(re.escape, unnamed))))
        for path, source, text in self.everything:
            f = None
            for m in making.finditer(text):
                f = f or self.files.get(path) or FormFile(path, source, text)
                body = f.innermost(m.start())
                if body is not None and f.in_loop(m.start(), body):
                    rows.add(m.group(1))
        return rows

    def problems(self):
        """The fixed forms that no entry of the list lets through, each
        named by the function that reaches the count first, not by those
        that call it; and the entries that no such function needs."""
        found = list(self.list_problems)
        first_to_reach = [body for f in sorted(self.files.values(), key=lambda f: f.path) for body in f.bodies
                          if self.reaches(body) and not any(self.reaches(c) for c in self.callees(body))]
        rows = self.rows(first_to_reach)
        used = set()
        for body in first_to_reach:
            if body.cls in rows and len(self.total(body)[0]) < FORM_IN_CODE_NAMES:
                continue
            key = '::'.join(n for n in (body.cls, body.listed_as) if n) if body.listed_as else None
            if key in self.allowed:
                used.add(key)
            else:
                found.append(self.form_problem(body))
        for key in sorted(set(self.allowed) - used, key=self.allowed.get):
            found.append('%s:%d: %s builds no fixed form in code; take it off the list'
                         % (FORMS_LEFT_IN_CODE, self.allowed[key], key))
        return found

    def form_problem(self, body):
        names, made = self.total(body)
        if len(names) >= FORM_IN_CODE_NAMES:
            what = '%d objects named %s' % (len(names), ', '.join(names))
        else:
            what = '%d objects made: %s' % (len(made), ', '.join(made))
        where = '::'.join(n for n in (body.cls, body.name) if n) if body.name else 'a lambda'
        line = body.file.source.count('\n', 0, body.at) + 1
        return ('%s:%d: %s builds a fixed form in code (%s); make it a Designer form (.ui), or list it in %s with '
                'the reason' % (os.path.relpath(body.file.path, self.root), line, where, what, FORMS_LEFT_IN_CODE))
