#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <array>

class QVBoxLayout;

#include "QonToolButton.h"

namespace wdconf {

class CConfigureBase;

constexpr int kNavButtonIds = 141;
constexpr int kDevAbilityFlags = 24;

// A panel of navigation buttons, the centre of one navigation group. The
// buttons of all panels share one list by id, so a click leaves exactly one
// button checked across the whole navigation. GUI thread.
class CLeftCenterBase : public QWidget {
    Q_OBJECT
public:
    explicit CLeftCenterBase(QWidget *parent = nullptr);

    // A checkable button with text and id, registered under the id (an id
    // outside 0-140 is not registered), wired to the window's page factory.
    CQonToolButton *AddConfigureBtn(const QString &text, int id);
    // Forgets every registered button; the buttons stay.
    static void ReSetBtnState();
    static CQonToolButton *RegisteredButton(int id);

    static void AddBaseConfigure(int id, CConfigureBase *page);
    static void DelBaseConfigure(int id);
    static void DelAllBaseConfig();
    static CConfigureBase *BaseConfigure(int id) { return m_mapCfgBase.value(id, nullptr); }

public slots:
    // Unchecks every registered button whose id differs from id.
    void SetBtnState(int id);

protected:
    QVBoxLayout *verticalLayout = nullptr;

    // Guarded: a panel deleted without a reset leaves no dangling entry.
    static std::array<QPointer<CQonToolButton>, kNavButtonIds> m_btnlist;
    static QMap<int, CConfigureBase *> m_mapCfgBase;
};

using DevAbilityFlags = std::array<unsigned char, kDevAbilityFlags>;

// The five panels: each adds the buttons its device abilities allow.
class CSystemWidgetCenter : public CLeftCenterBase {
    Q_OBJECT
public:
    CSystemWidgetCenter(QWidget *parent, DevAbilityFlags ability);
};

class CSystemCfgCenter : public CLeftCenterBase {
    Q_OBJECT
public:
    CSystemCfgCenter(QWidget *parent, DevAbilityFlags ability);
};

class CAlarmWidgetCenter : public CLeftCenterBase {
    Q_OBJECT
public:
    CAlarmWidgetCenter(QWidget *parent, DevAbilityFlags ability);
};

class CToolsWidgetCenter : public CLeftCenterBase {
    Q_OBJECT
public:
    explicit CToolsWidgetCenter(QWidget *parent);
};

class CRecordWidgetCenter : public CLeftCenterBase {
    Q_OBJECT
public:
    CRecordWidgetCenter(QWidget *parent, DevAbilityFlags ability);
};

} // namespace wdconf
