#!/usr/bin/env python3
"""Plants each fault check_layers.py looks for in a tiny tree, put back as it
was after each, and sees the check fail on it with the fault named, and pass
on the tree as it is and on the forms it must let through."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')


def area(name, lib, links, files):
    cml = ('add_library(%s STATIC)\n' % lib
           + 'target_link_libraries(%s PUBLIC %s Qt6::Widgets ${CMAKE_DL_LIBS})\n' % (lib, ' '.join(links))
           + 'set_property(GLOBAL APPEND PROPERTY WD_APP_LIBS %s)\n' % lib)
    tree = {'app/%s/CMakeLists.txt' % name: cml}
    tree.update({'app/%s/%s' % (name, f): text for f, text in files.items()})
    return tree


# core <- logic <- controls <- monitor, playback <- mainwindow, each link used.
TREE = {
    'include/ViewPane.h': '',
    'include/Configure.h': '',
    'libs/widgets/PictureButton.h': '',
    'libs/widgets/PictureButton.cpp': '#include "PictureButton.h"\n',
    'libs/ini/Settings.h': '',
    'platform/playdeck/include/playdeck/PlayApi.h': '',
    'app/core/util/CalendarTime.h': '',
    'app/shell/UiFont.h': '',
}
TREE.update(area('core', 'wdcore', ['wdini', 'wdcalendar'], {
    'store/Store.h': '',
    'store/Store.cpp': ('#include "Store.h"\n#include "Settings.h"\n#include "CalendarTime.h"\n'
                        '#include "Secret.h"\n#include "Log.h"\n'),
    'secret/Secret.h': '#include "Paths.h"\n',
    'log/Log.h': '',
    'log/Log.cpp': '#include "Log.h"\n#include "Paths.h"\n#include "CalendarTime.h"\n',
    'files/Paths.h': '',
    'files/Paths.cpp': '#include "Paths.h"\n#include "CalendarTime.h"\n',
    # A header name that two folders hold, included by its folder.
    'util/Text.h': '',
    'util/Text.cpp': '#include "util/Text.h"\n// Not #include "Text.h": libs/ini has one too.\n/* #include "Text.h" */\n',
}))
TREE['libs/ini/Text.h'] = ''
# Its folders, in the order the script checks them against: util < files <
# secret, log < store (fuzz is not one of them).
TREE['app/core/CMakeLists.txt'] = 'set(wdcore_dirs store secret files log util)\n' + TREE['app/core/CMakeLists.txt']
TREE['app/core/fuzz/StoreFuzz.cpp'] = '#include "Store.h"\n'
TREE.update(area('logic', 'wdlogic', ['wdcore', 'PlayDeckApi'], {
    'include/Handle.h': '#include "Store.h"\n',
    'hub/Hub.h': '',
    'hub/Hub.cpp': ('#include "Hub.h"\n#include "Handle.h"\n#include <playdeck/PlayApi.h>\n'
                    'void Later(QObject *o) { QMetaObject::invokeMethod(o, [] {}, Qt::QueuedConnection); }\n'),
}))
TREE.update(area('controls', 'wdcontrols', ['wdcore', 'wdlogic'], {
    'Tips.h': '#include "Store.h"\n',
    'Tips.cpp': '#include "Tips.h"\n#include "Handle.h"\n',
}))
TREE.update(area('monitor', 'wdmonitor', ['wdcontrols', 'wdwidgets', 'wdlogic', 'ViewPane'], {
    'LiveHost.h': '',
    'Live.cpp': ('#include "LiveHost.h"\n#include "Tips.h"\n#include "Handle.h"\n#include "PictureButton.h"\n'
                 '#include <ViewPane.h>\n'
                 '// Never QMetaObject::invokeMethod(main, "Start"): a rename breaks it unseen.\n'
                 '// Nor connect(main, SIGNAL(started()), this, SLOT(Refresh())).\n'
                 'void Go(Live *self, std::function<void()> work)\n{\n'
                 '    QMetaObject::invokeMethod(self, &Live::Refresh, Qt::QueuedConnection);\n'
                 '    QMetaObject::invokeMethod(\n        self, [self] { self->Refresh(); }, Qt::QueuedConnection);\n'
                 '    QMetaObject::invokeMethod(self, std::move(work), Qt::QueuedConnection);\n'
                 '    const char *text = "invokeMethod(main, \\"Start\\")";\n'
                 '    const char *how = "SLOT(Refresh())";\n'
                 '    QObject::connect(self, &Live::Started, self, [self] { self->Refresh(); });\n}\n'),
}))
TREE.update(area('playback', 'wdplayback', ['wdcontrols', 'wdwidgets'], {
    'Panel.h': '',
    'Panel.cpp': '#include "Panel.h"\n#include "Tips.h"\n',
    # The only use of the widgets library is the form's promoted button.
    'Panel.ui': '<ui><customwidgets><customwidget><header>PictureButton.h</header></customwidget></customwidgets></ui>\n',
}))
TREE.update(area('mainwindow', 'wdmainwindow', ['wdmonitor', 'wdplayback'], {
    'Main.cpp': '#include "LiveHost.h"\n#include "Panel.h"\n#include "Tips.h"\n',
}))
# The tests: the logic's own link its inside, the page tests do not.
TREE.update({
    'tests/app/CMakeLists.txt': ('function(wd_window_test name)\n'
                                 '  wd_add_test(${name} LABEL shell SOURCES ${ARGN}\n'
                                 '    LIBS wdmainwindow Qt6::Test ${CMAKE_DL_LIBS})\n'
                                 'endfunction()\n'),
    'tests/app/logic/CMakeLists.txt': 'wd_add_test(wdlogic_tests LABEL logic SOURCES a.cpp LIBS wdlogic_internals)\n',
    'tests/app/monitor/CMakeLists.txt': ('wd_add_test(wdmonitor_ui_tests LABEL ui SOURCES b.cpp\n'
                                         '  LIBS wdmonitor Qt6::Test)\n'
                                         'wd_window_test(wdmonitor_window_tests c.cpp)\n'),
})

# The one way to the main window and to the logic: the host lookup's own
# cast, a page finding its host with HostOf, the handles sending through their
# host, the main window's send; words in comments and texts are no code.
TREE.update({
    'app/controls/PageHost.h': ('template <class Host> Host *HostOf(const QObject *from)\n'
                                '{\n    return dynamic_cast<Host *>(HostObjectOf<Host>(from));\n}\n'),
    'app/logic/include/Monitor.h': ('class IMainWindowHost { public: virtual void SendLogicMsg(Inner_Msg &) = 0; };\n'
                                    'inline void Ask(IMainWindowHost *main, Inner_Msg &msg) { main->SendLogicMsg(msg); }\n'),
    'app/monitor/LiveReach.cpp': ('// Never dynamic_cast<ILiveHost *>(window()), nor SendLogicMsg(msg) of its own.\n'
                                  'void Reach(QWidget *self)\n{\n'
                                  '    if (ILiveHost *host = HostOf<ILiveHost>(self))\n        host->Show();\n'
                                  '    const char *how = "dynamic_cast<ILiveHost *>(w)->SendLogicMsg(m)";\n}\n'),
    'app/mainwindow/MainSend.cpp': 'void CMainWidget::SendLogicMsg(Inner_Msg &msg) { m_dispatch.SendLogicMsg(msg); }\n',
})


def append(path, text):
    def plant(root):
        with open(os.path.join(root, path), 'a', encoding='utf-8') as f:
            f.write(text)
    return plant


def both(*plants):
    def plant(root):
        for p in plants:
            p(root)
    return plant


def line_after(path, n):
    """path:line of the nth line appended to the tree's file."""
    return '%s:%d' % (path, TREE[path].count('\n') + n)


def replace(path, old, new):
    def plant(root):
        full = os.path.join(root, path)
        with open(full, encoding='utf-8') as f:
            text = f.read()
        assert old in text, (full, old)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text.replace(old, new, 1))
    return plant


def relink(area_name, old, new):
    return replace('app/%s/CMakeLists.txt' % area_name, old, new)


# (what is planted, how, the line the check must print; None: it passes)
CASES = [
    ('the tree as it is', lambda root: None, None),
    ('a method named in a literal',
     append('app/monitor/Live.cpp', 'void A(QObject *m) { QMetaObject::invokeMethod(m, "Start", Qt::DirectConnection); }\n'),
     line_after('app/monitor/Live.cpp', 1) + ' calls a method by name ("Start")'),
    ('a method named in a variable, with its arguments',
     append('app/monitor/Live.cpp', 'int B(QObject *h, const char *method)\n{\n    int r = -1;\n'
            '    QMetaObject::invokeMethod(h, method, Qt::DirectConnection, Q_RETURN_ARG(int, r));\n'
            '    return r;\n}\n'),
     line_after('app/monitor/Live.cpp', 4) + ' calls a method by name (method)'),
    ('a method named over several lines',
     append('app/controls/Tips.cpp', 'void C(QObject *m)\n{\n    QMetaObject::invokeMethod(\n'
            '        m,\n        "ReadAllUser");\n}\n'),
     line_after('app/controls/Tips.cpp', 3) + ' calls a method by name ("ReadAllUser")'),
    ('a method named in a library outside app/',
     append('libs/widgets/PictureButton.cpp', 'void D(QObject *m) { QMetaObject::invokeMethod(m, "click"); }\n'),
     line_after('libs/widgets/PictureButton.cpp', 1) + ' calls a method by name ("click")'),
    ('a connection by name',
     append('app/monitor/Live.cpp', 'void E(QObject *m, Live *self)\n'
            '{\n    QObject::connect(m, SIGNAL(started()), self, SLOT(Refresh()));\n}\n'),
     line_after('app/monitor/Live.cpp', 3) + ' connects by name (SIGNAL(started()), SLOT(Refresh()))'),
    ('a connection by name over several lines, in a table',
     append('app/controls/Tips.cpp', 'const std::pair<const char *, const char *> routes[] = {\n'
            '    {SIGNAL(sig_AddDevice(long)),\n     SLOT(slot_AddDevice(long))},\n};\n'),
     line_after('app/controls/Tips.cpp', 2)
     + ' connects by name (SIGNAL(sig_AddDevice(long)), SLOT(slot_AddDevice(long)))'),
    ('a link to the panes that nothing includes',
     relink('playback', 'wdwidgets', 'wdwidgets ViewPane'),
     'wdplayback links ViewPane but includes none of its headers'),
    ('a link to the configuration library that nothing includes',
     relink('monitor', 'ViewPane', 'ViewPane ConfigureForApp'),
     'wdmonitor links ConfigureForApp but includes none of its headers'),
    ('a link to an app library that nothing includes',
     relink('playback', 'wdwidgets', 'wdwidgets wdlogic'),
     'wdplayback links wdlogic but includes none of its headers'),
    ('a link to the widgets that only a form used',
     lambda root: os.remove(os.path.join(root, 'app/playback/Panel.ui')),
     'wdplayback links wdwidgets but includes none of its headers'),
    ('a page linking a page',
     both(relink('playback', 'wdwidgets', 'wdwidgets wdmonitor'),
          append('app/playback/Panel.cpp', '#include "LiveHost.h"\n')),
     'page wdplayback links page wdmonitor'),
    ('a link cycle',
     both(relink('logic', 'wdcore', 'wdcore wdcontrols'), append('app/logic/hub/Hub.cpp', '#include "Tips.h"\n')),
     'link cycle: wdcontrols -> wdlogic -> wdcontrols'),
    ('an include of an area that is not linked',
     append('app/controls/Tips.cpp', '#include "LiveHost.h"\n'),
     'app/controls/Tips.cpp includes LiveHost.h of wdmonitor, which wdcontrols does not link'),
    ('an include of the logic\'s inside',
     append('app/controls/Tips.cpp', '#include "Hub.h"\n'),
     'app/controls/Tips.cpp includes Hub.h, inside the logic engine'),
    ('a page test linking the logic\'s inside',
     replace('tests/app/monitor/CMakeLists.txt', 'wdmonitor Qt6::Test', 'wdmonitor wdlogic_internals Qt6::Test'),
     'tests/app/monitor/CMakeLists.txt: wdmonitor_ui_tests links wdlogic_internals'),
    ('a page test linking the logic\'s inside by a link of its own',
     append('tests/app/monitor/CMakeLists.txt', 'target_link_libraries(wdmonitor_ui_tests PRIVATE wdlogic_internals)\n'),
     'tests/app/monitor/CMakeLists.txt: wdmonitor_ui_tests links wdlogic_internals'),
    ('a core folder including one above it',
     append('app/core/files/Paths.cpp', '#include "Store.h"\n'),
     'app/core/files/Paths.cpp includes Store.h of core/store, which is not below core/files'),
    ('a core folder\'s header including one above it',
     append('app/core/util/CalendarTime.h', '#include "Paths.h"\n'),
     'app/core/util/CalendarTime.h includes Paths.h of core/files, which is not below core/util'),
    ('a core folder including one beside it',
     append('app/core/log/Log.cpp', '#include "Secret.h"\n'),
     'app/core/log/Log.cpp includes Secret.h of core/secret, which is not below core/log'),
    ('a core folder with no place in the order',
     replace('app/core/CMakeLists.txt', 'set(wdcore_dirs store', 'set(wdcore_dirs store media'),
     'app/core/media has no place in the core\'s order'),
    ('the window tests linking the logic\'s inside',
     replace('tests/app/CMakeLists.txt', 'LIBS wdmainwindow', 'LIBS wdmainwindow wdlogic_internals'),
     'tests/app/CMakeLists.txt: ${name} links wdlogic_internals'),
    ('a page casting its window to a host interface',
     append('app/monitor/Live.cpp', 'void F(QWidget *w)\n{\n'
            '    if (auto *host = dynamic_cast<ILiveHost *>(w->window()))\n        host->Show();\n}\n'),
     line_after('app/monitor/Live.cpp', 3) + ' casts to ILiveHost; find it with HostOf<ILiveHost>'),
    ('a shared control casting a parent to a const host interface',
     append('app/controls/Tips.cpp', 'bool G(QObject *p) { return dynamic_cast<const IDeviceEventsHost*>(p); }\n'),
     line_after('app/controls/Tips.cpp', 1) + ' casts to IDeviceEventsHost'),
    ('a page sending to the logic itself',
     append('app/playback/Panel.cpp', 'void H(IMainWindowHost *main, Request &msg)\n{\n'
            '    main->SendLogicMsg (msg);\n}\n'),
     line_after('app/playback/Panel.cpp', 3) + ' sends to the logic itself'),
    ('a header that two folders hold, included by its bare name',
     append('app/controls/Tips.cpp', '#include "Text.h"\n'),
     line_after('app/controls/Tips.cpp', 1) + ' includes Text.h by its bare name, which app/core/util and libs/ini hold'),
    ('a form naming such a header by its bare name',
     replace('app/playback/Panel.ui', '</customwidgets>',
             '<customwidget><header>Text.h</header></customwidget></customwidgets>'),
     'app/playback/Panel.ui:1 includes Text.h by its bare name'),
]


# The libraries' short calls look their keys up through ConvertString; a key
# held in a variable may go to it, one written in the code may not.
TREE.update({
    'libs/viewpane/MultiLanguage.cpp': (
        'QString PaneTr(const char *key) { return CMultiLanguage::ConvertString(QLatin1String(key)); }\n'
        '// Not CMultiLanguage::ConvertString(QStringLiteral("Wnd.Open")): the key scanner reads PaneTr.\n'
        'const char *kHint = "ConvertString(\\"Wnd.Open\\")";\n'),
    'libs/configure/Page.cpp': 'QString Name(const QString &key) { return CMultiLanguage::ConvertString(key); }\n',
})
LOOKUP = ' looks up a key written in the code through ConvertString'
CASES.extend([
    ('a literal key in QStringLiteral',
     append('libs/viewpane/MultiLanguage.cpp',
            'QString Tip() { return CMultiLanguage::ConvertString(QStringLiteral("Wnd.Open")); }\n'),
     line_after('libs/viewpane/MultiLanguage.cpp', 1) + LOOKUP + ' (QStringLiteral("Wnd.Open"))'),
    ('a bare literal key in the program, over several lines',
     append('app/controls/Tips.cpp',
            'QString Ok()\n{\n    return CInitLanguage::Instance()->ConvertString(\n        "OK");\n}\n'),
     line_after('app/controls/Tips.cpp', 3) + LOOKUP + ' ("OK")'),
    ('a literal key in QLatin1String',
     append('libs/configure/Page.cpp',
            'QString T() { return CMultiLanguage::ConvertString(QLatin1String("Config.Save")); }\n'),
     line_after('libs/configure/Page.cpp', 1) + LOOKUP),
    ('a key built at run time from a literal',
     append('libs/configure/Page.cpp',
            'QString L(const QString &n) { return CMultiLanguage::ConvertString(QStringLiteral("InfoLog.") + n); }\n'),
     line_after('libs/configure/Page.cpp', 1) + LOOKUP),
])


# The logic's message record reaches a page only through the entry points the
# logic calls, which read it once and hand typed values on: copies taken to
# the GUI thread, a forward declaration, words in comments and texts.
TREE.update({
    'app/playback/PlayBackDlg.h': ('struct Inner_Msg;\n'
                                   'class CPlayBackDlg : public QWidget\n{\n    Q_OBJECT\n'
                                   '    Q_DISABLE_COPY(CPlayBackDlg)\npublic:\n'
                                   '    CPlayBackDlg() : m_answered(0) { }\n'
                                   '    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;\n'
                                   '    void OnLogicMsgNotify(Inner_Msg &msg) override\n    {\n'
                                   '        Post([this, msg]() mutable { CPlaybackHandle::Instance()->OnLogicMsgNotify(msg); });\n'
                                   '    }\n\nprivate:\n'
                                   '    void OnSeekAnswer(uint32_t playId, int first, int second);\n'
                                   '    int m_answered = 0;\n};\n'),
    'app/playback/PlayBackDlg.cpp': (
        '#include "PlayBackDlg.h"\n'
        '// Never void Apply(const Inner_Msg &answer): a helper takes typed values.\n'
        'void CPlayBackDlg::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)\n{\n'
        '    if (request.type != MSG_SEEK_PLAYBACK || response.result != 0)\n        return;\n'
        '    const int first = static_cast<int>(request.value2);\n'
        '    Post([this, request, first] { OnSeekAnswer(request.channel, first, request.param3); });\n'
        '    const char *how = "OnNotifyOnGui(const Inner_Msg &)";\n}\n'),
})


# The main window's own builders of the record, each by its name in its
# class; the core's builder and the logic's reader that pages may call, and a
# builder of the logic's own that they may not, whose name a page's call
# shares.
TREE.update({
    'app/core/store/LogicMsg.h': ('struct Inner_Msg { int type; int kind; long long devId; int channel; };\n'
                                  'inline Inner_Msg NewInnerMsg(int type, int kind) { Inner_Msg m{}; m.type = type; '
                                  'm.kind = kind; return m; }\n'
                                  'Inner_Msg OperationLogMsg(const QString &line, long long when);\n'),
    'app/logic/include/Reader.h': ('template <class Net> Net ReadSent(const Inner_Msg &request);\n'
                                   'class CMonitorHandle\n{\npublic:\n    void Swap(int pane);\n\nprivate:\n'
                                   '    static Inner_Msg Request(int type);\n};\n'),
    'app/mainwindow/MainServices.cpp': (
        'CMainWidget::CMainWidget() { InsertLoginRow(); }\n'
        'void CMainWidget::InsertLoginRow()\n{\n'
        '    m_dispatch.InsertOperateInfo(OperationLogMsg(Tr("Tip.Login System"), Seconds()));\n}\n'
        'void CMainWidget::InsertOperateInfo(Inner_Msg msg) { m_dispatch.InsertOperateInfo(msg); }\n'
        'void CMainWidget::SendNotify(int type, int64_t devId)\n{\n'
        '    Inner_Msg msg;\n    msg.type = type;\n    msg.devId = devId;\n    SendLogicMsg(msg);\n}\n'
        'void CMainWidget::DealWithClear()\n{\n'
        '    for (int r = store->First(key); r == 0; r = store->Next(key)) {\n'
        '        auto msg = NewInnerMsg(MSG_STOP_LOCAL_RECORD, LOGIC_MSG_REQUEST);\n'
        '        msg.channel = Channel(key);\n        SendLogicMsg(msg);\n    }\n}\n'),
    'app/monitor/LiveSearch.cpp': 'void CLiveSearch::Next() { m_search.Request(7); }\n',
})
TREE['app/playback/PlayBackDlg.cpp'] += (
    'void CPlayBackDlg::OnQueryRecordResponse(const Inner_Msg &request, const Inner_Msg &response)\n{\n'
    '    const auto sent = ReadSent<int>(request);\n    if (sizeof(request) > 0 && response.kind == 1)\n'
    '        ShowRecords(sent, response.channel);\n}\n')


def line_of(path, text):
    """path:line of the tree's file where text stands."""
    return '%s:%d' % (path, TREE[path][:TREE[path].index(text)].count('\n') + 1)


OWN_CODE = ", a page's own code"
CASES.extend([
    ('a page helper declared with the record',
     replace('app/playback/PlayBackDlg.h', 'void OnSeekAnswer(uint32_t playId, int first, int second);',
             'void OnSeekAnswer(const Inner_Msg &request);'),
     line_of('app/playback/PlayBackDlg.h', 'void OnSeekAnswer') + ' uses Inner_Msg in CPlayBackDlg::OnSeekAnswer'
     + OWN_CODE),
    ('a page helper defined with the record, copied in its body',
     append('app/playback/Panel.cpp', 'void CPanel::ApplyAck(const Inner_Msg &request, const Inner_Msg &response)\n'
            '{\n    const Inner_Msg copy = request;\n}\n'),
     line_after('app/playback/Panel.cpp', 1) + ' uses Inner_Msg in CPanel::ApplyAck' + OWN_CODE),
    ('an entry point\'s name in a class the logic does not call',
     append('app/playback/Panel.cpp', 'void CPanel::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) { }\n'),
     line_after('app/playback/Panel.cpp', 1) + ' uses Inner_Msg in CPanel::OnLogicMsgAck' + OWN_CODE),
    ('a helper that relabels a record to borrow a text',
     append('app/playback/Panel.cpp', 'static QString Text(int code)\n{\n    Inner_Msg typed;\n'
            '    typed.type = MSG_START_PLAYBACK;\n    typed.result = code;\n    return ConvertMsgResult(typed);\n}\n'),
     line_after('app/playback/Panel.cpp', 3) + ' uses Inner_Msg in Text' + OWN_CODE),
    ('a lambda that takes the record',
     append('app/monitor/Live.cpp', 'const auto apply = [](const Inner_Msg &ack) { return ack.result; };\n'),
     line_after('app/monitor/Live.cpp', 1) + ' uses Inner_Msg in a lambda or an initialiser' + OWN_CODE),
    ('a page keeping a record',
     replace('app/playback/PlayBackDlg.h', 'int m_answered = 0;', 'Inner_Msg m_answered;'),
     line_of('app/playback/PlayBackDlg.h', 'int m_answered') + ' uses Inner_Msg in class CPlayBackDlg' + OWN_CODE),
    ('an alias of the record from the logic, in a shared control',
     both(append('app/logic/include/Handle.h', 'using Answer = const Inner_Msg;\n'),
          append('app/controls/Tips.cpp', 'void Show(Answer &answer) { }\n')),
     line_after('app/controls/Tips.cpp', 1) + ' uses Answer in Show' + OWN_CODE),
    ('the logic\'s own wrapper of the record',
     append('app/monitor/Live.cpp', 'void Route(Logic_Msg &msg) { }\n'),
     line_after('app/monitor/Live.cpp', 1) + ' uses Logic_Msg in Route' + OWN_CODE),
])


# A helper that takes the record without naming it: a template, a generic
# lambda, what the core's builder gives back; and a function of the main
# window's that the list does not name.
HANDS = ' hands the message record (%s) whole to %s in %s, which is not declared with it'
MAIN_OWN = ", the main window's own code"
CASES.extend([
    ('a template helper taking the record from an entry point',
     both(replace('app/playback/PlayBackDlg.cpp', 'const int first = static_cast<int>(request.value2);',
                  'const int first = ResultOf(response);'),
          append('app/playback/PlayBackDlg.cpp',
                 'template <class Answer> static int ResultOf(const Answer &answer) { return answer.result; }\n')),
     line_of('app/playback/PlayBackDlg.cpp', 'const int first') + HANDS % ('response', 'ResultOf',
                                                                            'CPlayBackDlg::OnLogicMsgAck')),
    ('a template helper given the record\'s type, from a copy the lambda keeps',
     replace('app/playback/PlayBackDlg.cpp',
             '[this, request, first] { OnSeekAnswer(request.channel, first, request.param3); }',
             '[this, kept = request] { OnSeek<Inner_Msg>(kept); }'),
     line_of('app/playback/PlayBackDlg.cpp', 'Post(') + HANDS % ('kept', 'OnSeek', 'CPlayBackDlg::OnLogicMsgAck')),
    ('a generic lambda taking the record from an entry point, in a header',
     replace('app/playback/PlayBackDlg.h', 'Post([this, msg]() mutable {',
             'const auto type = [](const auto &m) { return m.type; }; Post([this, t = type(msg)]() {'),
     line_of('app/playback/PlayBackDlg.h', 'Post(') + HANDS % ('msg', 'type', 'CPlayBackDlg::OnLogicMsgNotify')),
    ('a page helper building a record through the core',
     append('app/playback/Panel.cpp', 'static QString Text(int code)\n{\n'
            '    return ConvertMsgResult(NewInnerMsg(MSG_START_PLAYBACK, code));\n}\n'),
     line_after('app/playback/Panel.cpp', 3) + ' uses Inner_Msg from NewInnerMsg() in Text' + OWN_CODE),
    ('a main-window helper off the list',
     append('app/mainwindow/MainSend.cpp', 'void CMainWidget::SendRequest(int type)\n{\n'
            '    Inner_Msg msg;\n    msg.type = type;\n    SendLogicMsg(msg);\n}\n'),
     line_after('app/mainwindow/MainSend.cpp', 3) + ' uses Inner_Msg in CMainWidget::SendRequest' + MAIN_OWN),
    ('a listed main-window name in another class',
     append('app/mainwindow/MainSend.cpp', 'void CMainPage::SendNotify(int type) { Inner_Msg msg; }\n'),
     line_after('app/mainwindow/MainSend.cpp', 1) + ' uses Inner_Msg in CMainPage::SendNotify' + MAIN_OWN),
    ('the main window\'s constructor building a record through the core',
     replace('app/mainwindow/MainServices.cpp', '{ InsertLoginRow(); }',
             '{ m_dispatch.InsertOperateInfo(OperationLogMsg(Tr("Tip.Login System"), Seconds())); }'),
     'app/mainwindow/MainServices.cpp:1 uses Inner_Msg from OperationLogMsg() in CMainWidget::CMainWidget'
     + MAIN_OWN),
    ('a main-window builder handing its record to a template helper',
     replace('app/mainwindow/MainServices.cpp', '        SendLogicMsg(msg);\n    }', '        Queue(msg);\n    }'),
     line_of('app/mainwindow/MainServices.cpp', '        SendLogicMsg(msg);\n    }')
     + HANDS % ('msg', 'Queue', 'CMainWidget::DealWithClear')),
])


# libLinkCore's folders, each including only the ones below it: the wire
# format, the connections, the request builders, the sessions, the fuzz
# targets on top; a header beside it by its bare name, a header through angle
# brackets or a relative path; the log at the library's top from any folder,
# the exports there above all.
TREE.update({
    'libs/linkcore/Trace.h': '',
    'libs/linkcore/Trace.cpp': '#include "Trace.h"\n',
    'libs/linkcore/Api.cpp': '#include "session/Device.h"\n#include "transport/Socket.h"\n',
    'libs/linkcore/linkcore.map': '{ global: NET_SDK_*; local: *; };\n',
    'libs/linkcore/protocol/Header.h': '',
    'libs/linkcore/protocol/Header.cpp': '#include "protocol/Header.h"\n#include "Trace.h"\n',
    'libs/linkcore/protocol/Codes.h': '#include "Header.h"\n',
    'libs/linkcore/transport/Socket.h': '#include <protocol/Header.h>\n',
    'libs/linkcore/transport/Socket.cpp': ('#include "transport/Socket.h"\n#include "protocol/Codes.h"\n'
                                           '#include "Trace.h"\n'),
    'libs/linkcore/request/Builders.h': '#include "protocol/Codes.h"\n\nclass CSocket;\n',
    'libs/linkcore/request/Builders.cpp': '#include "request/Builders.h"\n#include "transport/Socket.h"\n',
    'libs/linkcore/session/Device.h': '#include "request/Builders.h"\n#include "../transport/Socket.h"\n',
    'libs/linkcore/session/Device.cpp': '#include "session/Device.h"\n#include "Trace.h"\n',
    'libs/linkcore/fuzz/FuzzInput.h': '#include "protocol/Header.h"\n',
    'libs/linkcore/fuzz/DeviceFuzz.cpp': '#include "fuzz/FuzzInput.h"\n#include "session/Device.h"\n',
    'libs/linkcore/fuzz/corpus/seed': 'seed\n',
})


def create(path, text):
    def plant(root):
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
            f.write(text)
    return plant


NOT_BELOW = ', which is not below %s in libLinkCore\'s order'
CASES.extend([
    ('the wire format writing to a connection',
     append('libs/linkcore/protocol/Header.cpp', '#include "transport/Socket.h"\n'),
     line_after('libs/linkcore/protocol/Header.cpp', 1) + ' includes transport/Socket.h of transport/'
     + NOT_BELOW % 'protocol/'),
    ('a connection building requests',
     append('libs/linkcore/transport/Socket.h', '#include "request/Builders.h"\n'),
     line_after('libs/linkcore/transport/Socket.h', 1) + ' includes request/Builders.h of request/'
     + NOT_BELOW % 'transport/'),
    ('a request builder reaching a session through angle brackets',
     append('libs/linkcore/request/Builders.cpp', '#include <session/Device.h>\n'),
     line_after('libs/linkcore/request/Builders.cpp', 1) + ' includes session/Device.h of session/'
     + NOT_BELOW % 'request/'),
    ('the wire format reaching a session by a relative path',
     append('libs/linkcore/protocol/Codes.h', '#include "../session/Device.h"\n'),
     line_after('libs/linkcore/protocol/Codes.h', 1) + ' includes ../session/Device.h of session/'
     + NOT_BELOW % 'protocol/'),
    ('a session using a fuzz target\'s input',
     append('libs/linkcore/session/Device.cpp', '#include "fuzz/FuzzInput.h"\n'),
     line_after('libs/linkcore/session/Device.cpp', 1) + ' includes fuzz/FuzzInput.h of fuzz/'
     + NOT_BELOW % 'session/'),
    ('the log at the library\'s top including a folder',
     append('libs/linkcore/Trace.h', '#include "protocol/Header.h"\n'),
     'libs/linkcore/Trace.h:1 includes protocol/Header.h of protocol/' + NOT_BELOW % 'its top-level headers'),
    ('a folder of the library with no place in the order',
     create('libs/linkcore/p2p/Channel.cpp', '#include "transport/Socket.h"\n'),
     'libs/linkcore/p2p has no place in libLinkCore\'s order'),
])


# A fixed form is a Designer form: a function naming three objects or more
# with literals, itself, through a make-and-name helper or lambda, through
# the helpers it calls (of its file or another) or from a fixed list of
# names, or making three widgets or layouts, fails; rows made per entry,
# names made from data and the functions listed with their reasons pass.
FORMS_LEFT = 'tools/layers/forms_left_in_code.txt'
TREE.update({
    FORMS_LEFT: ('# The forms left in code.\n'
                 'CAlarmNoticeBar::CAlarmNoticeBar the status bar\'s ticker, which drives its own rolling text\n'),
    'app/monitor/Ticker.cpp': ('CAlarmNoticeBar::CAlarmNoticeBar(QWidget *parent) : QWidget(parent)\n{\n'
                               '    setObjectName(QStringLiteral("m_alarmNoticeBar"));\n'
                               '    const auto label = [this](const char *name) {\n'
                               '        auto *made = new QLabel(this);\n'
                               '        made->setObjectName(QLatin1String(name));\n        return made;\n    };\n'
                               '    m_lbIcon = label("m_lbIcon");\n    m_lbNotice = label("m_lbNotice");\n}\n'),
    'app/controls/ButtonRow.h': 'void AddButtonRow(QWidget *body, QToolButton *&ok, QToolButton *&cancel);\n',
    'app/controls/Make.h': ('template <class W> W *Made(QWidget *parent, const char *name)\n{\n'
                            '    auto *made = new W(parent);\n    made->setObjectName(QLatin1String(name));\n'
                            '    return made;\n}\n'),
    # A dialog base class: its title made by its constructor, its buttons by a
    # helper its subclasses call.
    'app/controls/BaseDlg.h': ('class CBaseDlg : public QDialog\n{\nprotected:\n'
                               '    explicit CBaseDlg(QWidget *parent);\n    void AddButtons();\n};\n'),
    'app/controls/BaseDlg.cpp': ('#include "BaseDlg.h"\n'
                                 'CBaseDlg::CBaseDlg(QWidget *parent) : QDialog(parent)\n{\n'
                                 '    m_title = new QLabel(this);\n}\n'
                                 'void CBaseDlg::AddButtons()\n{\n    m_ok = new QToolButton(this);\n'
                                 '    m_ok->setObjectName(QStringLiteral("m_OKBtn"));\n'
                                 '    m_cancel = new QToolButton(this);\n'
                                 '    m_cancel->setObjectName(QStringLiteral("m_CancelBtn"));\n}\n'),
})


def subclass(name, body):
    """A subclass of CBaseDlg in app/monitor: its header, and its source
    with body after the include."""
    return both(create('app/monitor/%s.h' % name[1:],
                       '#include "BaseDlg.h"\nclass %s : public CBaseDlg\n{\npublic:\n'
                       '    explicit %s(QWidget *parent);\n};\n' % (name, name)),
                create('app/monitor/%s.cpp' % name[1:], '#include "%s.h"\n%s' % (name[1:], body)))
FORM = ' builds a fixed form in code (3 objects named %s)'
MADE = ' builds a fixed form in code (3 objects made: %s)'
CASES.extend([
    ('a form built in a constructor',
     append('app/monitor/Live.cpp',
            'CLiveForm::CLiveForm(QWidget *parent) : QWidget(parent)\n{\n'
            '    auto *grid = new QGridLayout(this);\n    grid->setObjectName(QStringLiteral("gridLayout"));\n'
            '    m_lbRecord = new QLabel(this);\n    m_lbRecord->setObjectName(QStringLiteral("m_lbRecord"));\n'
            '    m_btnRecord = new QToolButton(this);\n'
            '    m_btnRecord->setObjectName(QLatin1String("m_btnRecord"));\n'
            '    grid->addWidget(m_lbRecord, 0, 0);\n}\n'),
     line_after('app/monitor/Live.cpp', 1) + ': CLiveForm::CLiveForm'
     + FORM % 'gridLayout, m_lbRecord, m_btnRecord'),
    ('a form built by a helper the constructor calls, through a make-and-name lambda',
     append('app/monitor/Live.cpp',
            'CLiveForm::CLiveForm(QWidget *parent) : QWidget(parent)\n{\n    SetupUi();\n}\n'
            'void CLiveForm::SetupUi()\n{\n    const auto label = [this](const char *name) {\n'
            '        auto *made = new QLabel(this);\n        made->setObjectName(QLatin1String(name));\n'
            '        return made;\n    };\n'
            '    m_lbRecord = label("m_lbRecord");\n    m_lbStop = label("m_lbStop");\n'
            '    m_lbVolume = label("m_lbVolume");\n}\n'),
     line_after('app/monitor/Live.cpp', 5) + ': CLiveForm::SetupUi' + FORM % 'm_lbRecord, m_lbStop, m_lbVolume'),
    ('a form shared out between a constructor and its helper, named by a helper of the file',
     append('app/playback/Panel.cpp',
            'namespace {\nQWidget *Named(QWidget *widget, const char *name)\n{\n'
            '    widget->setObjectName(QString::fromLatin1(name));\n    return widget;\n}\n}\n'
            'CLogin::CLogin(QWidget *parent) : QDialog(parent)\n{\n'
            '    Named(new QLabel(this), "m_lbTitle");\n    AddButtons();\n}\n'
            'void CLogin::AddButtons()\n{\n    m_ok = Named(new QToolButton(this), "m_OKBtn");\n'
            '    m_cancel = Named(new QToolButton(this), "m_CancelBtn");\n}\n'),
     line_after('app/playback/Panel.cpp', 8) + ': CLogin::CLogin' + FORM % 'm_lbTitle, m_OKBtn, m_CancelBtn'),
    ('a form split over files: a helper in another file names objects for its caller',
     both(create('app/controls/ButtonRow.cpp',
                 '#include "ButtonRow.h"\n'
                 'void AddButtonRow(QWidget *body, QToolButton *&ok, QToolButton *&cancel)\n{\n'
                 '    ok = new QToolButton(body);\n    ok->setObjectName(QStringLiteral("m_OKBtn"));\n'
                 '    cancel = new QToolButton(body);\n    cancel->setObjectName(QStringLiteral("m_CancelBtn"));\n}\n'),
          append('app/monitor/Live.cpp',
                 '#include "ButtonRow.h"\nCLockDlg::CLockDlg(QWidget *parent) : QDialog(parent)\n{\n'
                 '    m_tips = new QLabel(this);\n    m_tips->setObjectName(QStringLiteral("Text_Tips"));\n'
                 '    AddButtonRow(this, m_ok, m_cancel);\n}\n')),
     line_after('app/monitor/Live.cpp', 2) + ': CLockDlg::CLockDlg' + FORM % 'Text_Tips, m_OKBtn, m_CancelBtn'),
    ('a form named through a make-and-name template of a header',
     create('app/playback/Bar.cpp',
            '#include "Make.h"\nCBar::CBar(QWidget *parent) : QWidget(parent)\n{\n'
            '    m_play = Made<QToolButton>(this, "m_btnPlay");\n    m_stop = Made<QToolButton>(this, "m_btnStop");\n'
            '    m_time = Made<QLabel>(this, "m_lbTime");\n}\n'),
     'app/playback/Bar.cpp:2: CBar::CBar' + FORM % 'm_btnPlay, m_btnStop, m_lbTime'),
    ('a form whose names constants hold, of its file and of a header',
     both(append('app/monitor/LiveHost.h', 'constexpr const char *kAskName = "CAsk";\n'),
          append('app/monitor/Live.cpp',
                 'namespace {\nconstexpr char kOk[] = "m_OKBtn";\n'
                 'const QString kCancel = QStringLiteral("m_CancelBtn");\n}\n'
                 'CAsk::CAsk(QWidget *parent) : QDialog(parent)\n{\n'
                 '    setObjectName(QLatin1String(kAskName));\n    m_ok->setObjectName(QLatin1String(kOk));\n'
                 '    m_cancel->setObjectName(kCancel);\n}\n')),
     line_after('app/monitor/Live.cpp', 5) + ': CAsk::CAsk' + FORM % 'CAsk, m_OKBtn, m_CancelBtn'),
    ('a form whose names a loop takes from a fixed list',
     append('app/controls/Tips.cpp',
            'const char *const kTabNames[] = {"tabpage_Monitor", "tabpage_PlayBack", "tabpage_DevManage"};\n'
            'void CTabs::AddTabs()\n{\n    for (int i = 0; i < 3; ++i) {\n'
            '        auto *tab = new QToolButton(this);\n'
            '        tab->setObjectName(QString::fromLatin1(kTabNames[i]));\n    }\n}\n'),
     line_after('app/controls/Tips.cpp', 2) + ': CTabs::AddTabs'
     + FORM % 'tabpage_Monitor, tabpage_PlayBack, tabpage_DevManage'),
    ('a form named in loops that run once',
     append('app/controls/Tips.cpp',
            'void CPane::SetupUi()\n{\n    do {\n        m_a->setObjectName(QStringLiteral("m_a"));\n'
            '    } while (false);\n    for (int i = 0; i < 1; ++i)\n'
            '        m_b->setObjectName(QStringLiteral("m_b"));\n'
            '    for (QWidget *w : {m_c})\n        w->setObjectName(QStringLiteral("m_c"));\n}\n'),
     line_after('app/controls/Tips.cpp', 1) + ': CPane::SetupUi' + FORM % 'm_a, m_b, m_c'),
    ('a form whose names a loop takes from a fixed string list',
     append('app/controls/Tips.cpp',
            'void CTabs::AddTabs()\n{\n'
            '    const QStringList names = {QStringLiteral("tabpage_Monitor"), QStringLiteral("tabpage_PlayBack"),\n'
            '                               QStringLiteral("tabpage_DevManage")};\n'
            '    for (const QString &name : std::as_const(names)) {\n        auto *tab = new QToolButton(this);\n'
            '        tab->setObjectName(name);\n    }\n}\n'),
     line_after('app/controls/Tips.cpp', 1) + ': CTabs::AddTabs'
     + FORM % 'tabpage_Monitor, tabpage_PlayBack, tabpage_DevManage'),
    ('a form whose names a counted loop takes from a string list of the file',
     append('app/controls/Tips.cpp',
            'static const QStringList kTabNames{QLatin1String("tabpage_Monitor"), QLatin1String("tabpage_PlayBack"),\n'
            '                                   QLatin1String("tabpage_DevManage")};\n'
            'void CTabs::NameTabs()\n{\n    for (int i = 0; i < kTabNames.size(); ++i)\n'
            '        m_tabs[i]->setObjectName(kTabNames.at(i));\n}\n'),
     line_after('app/controls/Tips.cpp', 3) + ': CTabs::NameTabs'
     + FORM % 'tabpage_Monitor, tabpage_PlayBack, tabpage_DevManage'),
    ('a form whose widgets are made without an initialiser',
     append('app/playback/Panel.cpp',
            'CPanel::CPanel(QWidget *parent) : QWidget(parent)\n{\n    auto *row = new QHBoxLayout;\n'
            '    row->addWidget(new QLabel);\n    row->addWidget(new QToolButton, 1);\n    setLayout(row);\n}\n'),
     line_after('app/playback/Panel.cpp', 1) + ': CPanel::CPanel' + MADE % 'QHBoxLayout, QLabel, QToolButton'),
    ('a form built across files by a subclass and a helper of its base class',
     subclass('CLockDlg', 'CLockDlg::CLockDlg(QWidget *parent) : CBaseDlg(parent)\n{\n'
              '    m_tips = new QLabel(this);\n    m_tips->setObjectName(QStringLiteral("Text_Tips"));\n'
              '    AddButtons();\n}\n'),
     'app/monitor/LockDlg.cpp:2: CLockDlg::CLockDlg' + FORM % 'Text_Tips, m_OKBtn, m_CancelBtn'),
    ('a form built across files by a subclass\'s constructor and its base\'s',
     subclass('CAskDlg', 'CAskDlg::CAskDlg(QWidget *parent) : CBaseDlg(parent)\n{\n'
              '    m_text = new QLineEdit(this);\n    m_help = new QToolButton(this);\n}\n'),
     'app/monitor/AskDlg.cpp:2: CAskDlg::CAskDlg' + MADE % 'QLineEdit, QToolButton, QLabel'),
    ('a form built across files by a subclass\'s override and the base\'s function it calls',
     subclass('CHelpDlg', 'void CHelpDlg::AddButtons()\n{\n    CBaseDlg::AddButtons();\n'
              '    m_help = new QToolButton(this);\n    m_help->setObjectName(QStringLiteral("m_HelpBtn"));\n}\n'),
     'app/monitor/HelpDlg.cpp:2: CHelpDlg::AddButtons' + FORM % 'm_HelpBtn, m_OKBtn, m_CancelBtn'),
    ('a form with no object names',
     append('app/playback/Panel.cpp',
            'CPanel::CPanel(QWidget *parent) : QWidget(parent)\n{\n    auto *grid = new QGridLayout(this);\n'
            '    grid->addWidget(new QLabel(this), 0, 0);\n    grid->addWidget(new QToolButton(this), 0, 1);\n}\n'),
     line_after('app/playback/Panel.cpp', 1) + ': CPanel::CPanel' + MADE % 'QGridLayout, QLabel, QToolButton'),
    ('a form built by a listed class in a function the list does not name',
     append('app/monitor/Ticker.cpp',
            'void CAlarmNoticeBar::AddMore()\n{\n    m_a->setObjectName(QStringLiteral("m_a"));\n'
            '    m_b->setObjectName(QStringLiteral("m_b"));\n    m_c->setObjectName(QStringLiteral("m_c"));\n}\n'),
     line_after('app/monitor/Ticker.cpp', 1) + ': CAlarmNoticeBar::AddMore' + FORM % 'm_a, m_b, m_c'),
    ('an entry of the forms left in code that nothing needs',
     append(FORMS_LEFT, 'CMyTableItem::CMyTableItem the frame of a row the tables add for each entry\n'),
     FORMS_LEFT + ':3: CMyTableItem::CMyTableItem builds no fixed form in code; take it off the list'),
    ('an entry of the forms left in code without its reason',
     append(FORMS_LEFT, 'CTVWall::CTVWall\n'),
     FORMS_LEFT + ':3: an entry is a class\'s function and its reason'),
    ('rows per entry, a row class made in a loop, names made from data, windows of their own',
     append('app/monitor/Live.cpp',
            'void CLiveList::Fill(const QStringList &entries)\n{\n'
            '    m_list->setObjectName(QStringLiteral("list"));\n'
            '    for (const QString &entry : entries) {\n        auto *row = new QWidget(m_list);\n'
            '        row->setObjectName(QStringLiteral("row"));\n        auto *name = new QLabel(entry, row);\n'
            '        name->setObjectName(QStringLiteral("name"));\n        auto *close = new QToolButton(row);\n'
            '        close->setObjectName(QStringLiteral("closeBtn"));\n        new CRowCell(row);\n    }\n'
            '    for (int i = 0; i < m_count; ++i)\n        new QLabel(m_list);\n'
            '    m_screen->setObjectName(QStringLiteral("screen%1").arg(m_count));\n'
            '    m_title->setObjectName(QStringLiteral("title_") + m_name);\n'
            '    auto *menu = new QMenu(this);\n    auto *ask = new QMessageBox(this);\n'
            '    auto *more = new QDialog(this);\n    new QVBoxLayout(more);\n}\n'
            'CRowCell::CRowCell(QWidget *parent) : QWidget(parent)\n{\n    auto *layout = new QHBoxLayout(this);\n'
            '    layout->addWidget(new QToolButton(this));\n    layout->addWidget(new QToolButton(this));\n}\n'),
     None),
    ('a row class made in a loop without an initialiser',
     append('app/monitor/Live.cpp',
            'void CLiveList::Fill(int count)\n{\n    for (int i = 0; i < count; ++i)\n'
            '        m_layout->addWidget(new CRowCell);\n}\n'
            'CRowCell::CRowCell(QWidget *parent) : QWidget(parent)\n{\n    auto *layout = new QHBoxLayout(this);\n'
            '    layout->addWidget(new QToolButton(this));\n    layout->addWidget(new QToolButton(this));\n}\n'),
     None),
    ('a subclass adding to the one base constructor its initialisers call',
     both(append('app/controls/BaseDlg.cpp',
                 'CBaseDlg::CBaseDlg(const QString &title, QWidget *parent) : QDialog(parent)\n{\n'
                 '    m_title = new QLabel(title, this);\n    m_body = new QTextEdit(this);\n}\n'),
          subclass('CAskDlg', 'CAskDlg::CAskDlg(QWidget *parent) : CBaseDlg(parent)\n{\n'
                   '    m_text = new QLineEdit(this);\n}\n')),
     None),
])


# A loop over a fixed table of structs is no loop over data: what it makes
# and the names its rows hold count once a row. Widgets made by a template,
# the tree's or the standard library's, count as those made with new; and so
# do the widgets a class holds by value, made with it.
CASES.extend([
    ('a form named in a loop over a table of structs',
     append('app/playback/Panel.cpp',
            'void CPanel::SetupUi()\n{\n    const struct\n    {\n        const char *name;\n        const char *text;\n'
            '    } fields[] = {\n        {"m_lbName", QT_TR_NOOP("Device.Name")},\n'
            '        {"m_lbAddress", QT_TR_NOOP("Device.Address")},\n'
            '        {"m_lbPort", QT_TR_NOOP("Device.Port")},\n    };\n'
            '    for (const auto &field : fields) {\n        auto *label = new QLabel(Tr(field.text), this);\n'
            '        label->setObjectName(QLatin1String(field.name));\n    }\n}\n'),
     line_after('app/playback/Panel.cpp', 1) + ': CPanel::SetupUi' + FORM % 'm_lbName, m_lbAddress, m_lbPort'),
    ('a form named by index from a table of a header\'s struct',
     both(append('app/monitor/LiveHost.h', 'struct ToolRow\n{\n    const char *icon;\n    const char *name;\n};\n'),
          append('app/monitor/Live.cpp',
                 'static const ToolRow kTools[] = {{"play.png", "m_btnPlay"}, {"stop.png", "m_btnStop"},\n'
                 '                                 {"snap.png", "m_btnSnap"}};\n'
                 'void CLiveBar::AddTools()\n{\n    for (size_t i = 0; i < std::size(kTools); ++i) {\n'
                 '        m_tools[i] = MakeTool(kTools[i].icon);\n'
                 '        m_tools[i]->setObjectName(QLatin1String(kTools[i].name));\n    }\n}\n')),
     line_after('app/monitor/Live.cpp', 3) + ': CLiveBar::AddTools' + FORM % 'm_btnPlay, m_btnStop, m_btnSnap'),
    ('a form made unnamed in a loop taking a table\'s rows apart',
     append('app/playback/Panel.cpp',
            'constexpr std::pair<const char *, int> kKinds[] = {\n'
            '    {QT_TR_NOOP("Playback.Normal"), 3}, {QT_TR_NOOP("Playback.Alarm"), 1},\n'
            '    {QT_TR_NOOP("Playback.Motion"), 2}};\n'
            'void CPanel::AddKinds()\n{\n    for (const auto &[key, code] : kKinds)\n'
            '        m_kinds->addButton(new QCheckBox(Tr(key), this), code);\n}\n'),
     line_after('app/playback/Panel.cpp', 4) + ': CPanel::AddKinds' + MADE % 'QCheckBox, QCheckBox, QCheckBox'),
    ('a form made through templates, the tree\'s and the standard library\'s',
     both(append('app/controls/Make.h',
                 'template <class W>\nW *MakeIn(QWidget *parent)\n{\n    return new W(parent);\n}\n'),
          append('app/monitor/Live.cpp',
                 'CLiveBar::CLiveBar(QWidget *parent) : QWidget(parent)\n{\n    m_title = MakeIn<QLabel>(this);\n'
                 '    m_close = MakeIn<QToolButton>(this);\n    m_row = std::make_unique<QHBoxLayout>();\n}\n')),
     line_after('app/monitor/Live.cpp', 1) + ': CLiveBar::CLiveBar' + MADE % 'QLabel, QToolButton, QHBoxLayout'),
    ('templates that make no widget of a form, and casts and lookups by a widget\'s class',
     append('app/monitor/Live.cpp',
            'template <class W>\nW *Found(QWidget *in)\n{\n    return in->findChild<W *>();\n}\n'
            'void CLiveBar::Fit()\n{\n    m_metrics = std::make_unique<QFontMetrics>(font());\n'
            '    auto *title = Found<QLabel>(this);\n    auto *close = qobject_cast<QToolButton *>(title);\n'
            '    auto *edit = findChild<QLineEdit *>();\n    auto *row = Found<QHBoxLayout>(this);\n'
            '    auto more = std::make_unique<QDialog>(this);\n}\n'),
     None),
    ('a form of widgets a class holds by value, laid out unnamed',
     both(create('app/monitor/Strip.h',
                 'class CStrip : public QWidget\n{\n    Q_OBJECT\npublic:\n    explicit CStrip(QWidget *parent);\n\n'
                 'private:\n    QHBoxLayout m_row;\n    QLabel m_title;\n    QToolButton m_close{this};\n};\n'),
          create('app/monitor/Strip.cpp',
                 '#include "Strip.h"\nCStrip::CStrip(QWidget *parent) : QWidget(parent)\n{\n'
                 '    m_row.addWidget(&m_title);\n    m_row.addWidget(&m_close);\n    setLayout(&m_row);\n}\n')),
     'app/monitor/Strip.cpp:2: CStrip::CStrip' + MADE % 'QHBoxLayout, QLabel, QToolButton'),
    ('a form of widgets held by value in a class that writes no constructor, laid out by a method',
     both(create('app/monitor/Strip.h',
                 'class CStrip : public QWidget\n{\npublic:\n    using QWidget::QWidget;\n    void Build();\n\n'
                 'private:\n    QHBoxLayout m_row;\n    QLabel m_cells[2];\n    QLabel m_hidden;\n};\n'),
          create('app/monitor/Strip.cpp',
                 '#include "Strip.h"\nvoid CStrip::Build()\n{\n    m_row.addWidget(&m_cells[0]);\n'
                 '    m_row.addWidget(&m_cells[1]);\n    setLayout(&m_row);\n}\n')),
     'app/monitor/Strip.cpp:2: CStrip::Build' + MADE % 'QHBoxLayout, QLabel, QLabel'),
    ('members held by value that make no form: one label, pointers, guards, timers and fonts',
     both(create('app/monitor/Strip.h',
                 'class CStrip : public QLabel\n{\npublic:\n    explicit CStrip(QWidget *parent);\n\nprivate:\n'
                 '    QLabel m_text;\n    QLabel *m_icon = nullptr;\n    QPointer<QToolButton> m_close;\n'
                 '    std::unique_ptr<QLineEdit> m_edit;\n    QTimer m_timer;\n    QFont m_font;\n'
                 '    static QLabel s_shared;\n};\n'),
          create('app/monitor/Strip.cpp',
                 '#include "Strip.h"\nCStrip::CStrip(QWidget *parent) : QLabel(parent)\n{\n'
                 '    auto *layout = new QVBoxLayout(this);\n    layout->addWidget(&m_text);\n}\n')),
     None),
])


# What a constructor's initialiser list makes, with new or through a
# template, or through the helpers it calls there, is made by the
# constructor, braced or not; a lambda called there is written in it. What a
# member's own initialiser makes is made by the class's constructors, or
# where it writes none, by each of its functions that lays the member out.
CASES.extend([
    ('a form made in the constructor\'s initialiser list, laid out in its body',
     append('app/playback/Panel.cpp',
            'CHostForm::CHostForm(QWidget *parent)\n    : QWidget(parent)\n    , m_host(new QLineEdit(this))\n'
            '    , m_port(new QLineEdit(this))\n    , m_connect(new QPushButton(this))\n{\n'
            '    auto *form = new QFormLayout(this);\n    form->addRow(m_host);\n    form->addRow(m_port);\n'
            '    form->addRow(m_connect);\n}\n'),
     line_after('app/playback/Panel.cpp', 1) + ': CHostForm::CHostForm builds a fixed form in code '
     '(4 objects made: QLineEdit, QLineEdit, QPushButton, QFormLayout)'),
    ('a form named in braced initialisers through a make-and-name template',
     create('app/playback/Bar.cpp',
            '#include "Make.h"\nCBar::CBar(QWidget *parent)\n    : QWidget(parent)\n'
            '    , m_title{Made<QLabel>(this, "m_lbTitle")}\n    , m_close{Made<QToolButton>(this, "m_btnClose")}\n{\n'
            '    m_play = Made<QToolButton>(this, "m_btnPlay");\n}\n'),
     'app/playback/Bar.cpp:2: CBar::CBar' + FORM % 'm_lbTitle, m_btnClose, m_btnPlay'),
    ('a form made through a helper the initialiser list calls',
     append('app/playback/Panel.cpp',
            'CLogin::CLogin(QWidget *parent) : QDialog(parent), m_title(new QLabel(this)), m_row(MakeRow(this))\n{\n}\n'
            'QHBoxLayout *CLogin::MakeRow(QWidget *parent)\n{\n    auto *row = new QHBoxLayout;\n'
            '    row->addWidget(new QToolButton(parent));\n    return row;\n}\n'),
     line_after('app/playback/Panel.cpp', 1) + ': CLogin::CLogin' + MADE % 'QLabel, QHBoxLayout, QToolButton'),
    ('a listed form made in its initialiser list, with a lambda called there',
     create('app/monitor/Ticker.cpp',
            'CAlarmNoticeBar::CAlarmNoticeBar(QWidget *parent)\n    : QWidget(parent)\n'
            '    , m_lbIcon(new QLabel(this))\n    , m_lbNotice(new QLabel(this))\n'
            '    , m_rolling(new CRollingSubtitles(this))\n    , m_row([this] {\n'
            '        auto *row = new QHBoxLayout(this);\n        row->addWidget(new QLabel(this));\n'
            '        row->addWidget(new QLabel(this));\n        return row;\n    }())\n{\n'
            '    m_row->addWidget(m_lbIcon);\n}\n'),
     None),
    ('a form of widgets made by the members\' initialisers, laid out by the constructor',
     both(create('app/monitor/Strip.h',
                 'class CStrip : public QWidget\n{\npublic:\n    explicit CStrip(QWidget *parent);\n\nprivate:\n'
                 '    QLabel *m_title = new QLabel(this);\n    QToolButton *m_close{new QToolButton(this)};\n'
                 '    std::unique_ptr<QLineEdit> m_edit = std::make_unique<QLineEdit>();\n'
                 '    QLabel *m_none = nullptr;\n};\n'),
          create('app/monitor/Strip.cpp',
                 '#include "Strip.h"\nCStrip::CStrip(QWidget *parent) : QWidget(parent)\n{\n'
                 '    auto *row = new QHBoxLayout(this);\n    row->addWidget(m_title);\n    row->addWidget(m_close);\n'
                 '    row->addWidget(m_edit.get());\n}\n')),
     'app/monitor/Strip.cpp:2: CStrip::CStrip builds a fixed form in code '
     '(4 objects made: QHBoxLayout, QLabel, QToolButton, QLineEdit)'),
    ('a form of widgets made by the members\' initialisers in a class that writes no constructor',
     both(create('app/monitor/Strip.h',
                 'class CStrip : public QWidget\n{\npublic:\n    using QWidget::QWidget;\n    void Build();\n\n'
                 'private:\n    QLabel *m_title = new QLabel(this);\n'
                 '    QToolButton *m_close = new QToolButton(this);\n    QLabel *m_hidden = new QLabel(this);\n'
                 '    QHBoxLayout *m_row = nullptr;\n};\n'),
          create('app/monitor/Strip.cpp',
                 '#include "Strip.h"\nvoid CStrip::Build()\n{\n    m_row = new QHBoxLayout(this);\n'
                 '    m_row->addWidget(m_title);\n    m_row->addWidget(m_close);\n    m_hidden->hide();\n}\n')),
     'app/monitor/Strip.cpp:2: CStrip::Build' + MADE % 'QHBoxLayout, QLabel, QToolButton'),
    ('guard: rows per entry that make their widgets in their initialiser lists',
     append('app/monitor/Live.cpp',
            'void CLiveList::Fill(const QStringList &entries)\n{\n    for (const QString &entry : entries)\n'
            '        m_layout->addWidget(new CEntryRow(entry, this));\n}\n'
            'CEntryRow::CEntryRow(const QString &entry, QWidget *parent)\n    : QWidget(parent)\n'
            '    , m_name(new QLabel(entry, this))\n    , m_open(new QToolButton(this))\n'
            '    , m_close(new QToolButton(this))\n{\n}\n'),
     None),
])


def write_tree(root):
    """Makes root hold TREE exactly: what a case planted is taken back."""
    for dirpath, dirnames, files in os.walk(root, topdown=False):
        for f in files:
            path = os.path.join(dirpath, f)
            if os.path.relpath(path, root).replace(os.sep, '/') not in TREE:
                os.remove(path)
        if dirpath != root and not os.listdir(dirpath):
            os.rmdir(dirpath)
    for path, text in TREE.items():
        full = os.path.join(root, path)
        if os.path.isfile(full):
            with open(full, encoding='utf-8') as f:
                if f.read() == text:
                    continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)


def run_check(code, root):
    """The check's exit code and output on root. It runs in this process: an
    interpreter's start for each case cost far more than the check itself."""
    out = io.StringIO()
    argv = sys.argv
    sys.argv = [SCRIPT, root]
    try:
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            exec(code, {'__name__': '__main__', '__file__': SCRIPT})
        returncode = 0
    except SystemExit as done:
        returncode = done.code if isinstance(done.code, int) else 1
    finally:
        sys.argv = argv
    return returncode, out.getvalue()


class CheckLayers(unittest.TestCase):
    def test_each_planted_fault_fails_the_check(self):
        with open(SCRIPT, encoding='utf-8') as f:
            code = compile(f.read(), SCRIPT, 'exec')
        with tempfile.TemporaryDirectory() as root:
            for name, plant, expected in CASES:
                with self.subTest(name):
                    write_tree(root)
                    plant(root)
                    returncode, output = run_check(code, root)
                    if expected is None:
                        self.assertEqual(returncode, 0, output)
                        self.assertIn('0 problems', output)
                    else:
                        self.assertEqual(returncode, 1, output)
                        self.assertIn(expected, output)
                        self.assertIn(' 1 problems', output, 'only the planted fault')


if __name__ == '__main__':
    unittest.main()
