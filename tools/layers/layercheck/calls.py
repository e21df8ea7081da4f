"""Calls that name in text what the compiler cannot check. Fails on a
QMetaObject::invokeMethod under app/, libs/, platform/ or tools/ whose method
is not given as a pointer to member (&Class::method) or a callable (a lambda,
std::move of one), and a connect there through the SIGNAL() or SLOT() macros,
since a renamed method breaks such a call or connection at run time only; and
on a language key written in the code that is looked up through ConvertString
instead of its library's short call."""
import os
import re

from .source import arguments, code_files, enclosing


# Where a method called or connected by name is looked for: what is built
# into the program, its libraries and tools. Tests may drive a private slot by
# name.
CODE_FOLDERS = ['app', 'libs', 'platform', 'tools']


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
