"""Includes within the tree's folders. Fails on an include, by its bare
file name, of a header whose name exists in two folders. Within the core
library, on a quoted #include by which one of its folders uses a folder that
is not below it in CORE_ORDER, and on a folder of the library that has no
place in that order; the same for the folders of libs/linkcore and
LINKCORE_ORDER."""
import os
import re

from .source import FORM_HEADER, code_only, source_of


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
