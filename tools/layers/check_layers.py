#!/usr/bin/env python3
"""Checks that the app's static libraries link one way and include one way,
and the rules the code keeps beside them. Each module of layercheck/ checks
one kind, and says what it fails on:

  areas     the app's areas: their links, the includes between them, and
            the links of the page tests;
  includes  headers two folders hold, included by their bare names, and the
            orders of the core's and libLinkCore's folders;
  calls     methods called or connected by name, and language keys written
            in the code looked up through ConvertString;
  pages     how a page reaches the main window and the logic, and the
            logic's message record in a page's or the main window's code;
  forms     fixed forms built in code (FORMS_LEFT_IN_CODE lists those that
            stay), each file read by formfile;

and source holds what they share: how they read C++ text. Prints each
problem, then the count; fails when there is one. Usage:
check_layers.py <source root>
"""
import os
import sys

# The modules beside this script, however it is run (a safe path leaves its
# folder off sys.path).
_HERE = os.path.dirname(os.path.abspath(__file__))
if _HERE not in sys.path:
    sys.path.insert(0, _HERE)

from layercheck import areas, calls, forms, includes, pages, source  # noqa: E402


def main(argv):
    root = argv[1] if len(argv) > 1 else '.'
    source.forget()
    app = areas.Areas(root)
    problems = []
    for check in (areas.page_links, areas.link_cycles):
        problems.extend(check(app))
    problems.extend(areas.area_include_problems(root, app))
    for check in (areas.page_tests_linking_logic_inside, calls.methods_by_name, pages.page_host_reaches,
                  pages.page_record_uses, includes.bare_twice_named):
        problems.extend(check(root))
    problems.extend(calls.literal_lookups(root, ['app', 'libs']))
    for check in (forms.fixed_forms_in_code, includes.core_folder_problems, includes.linkcore_folder_problems):
        problems.extend(check(root))
    for p in problems:
        print(p)
    print('%d app libraries, %d problems' % (len(app.links), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
