#pragma once

#include "ViewPane.h"

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QSubWidget;
class QVBoxLayout;

// One video window of a container: a 12-pixel title bar above a video
// surface. It knows its index (fixed at construction), turns its surface's
// mouse events into signals that carry that index, shows the titles and
// messages it receives and marks itself active through the surface's
// border. The container (its parent) connects its own slots to the signals,
// and takes the region signals straight from the surface.
// GUI thread only.
class CVideoWidget : public QFrame {
    Q_OBJECT
public:
    CVideoWidget(QWidget *container, int index);

    int GetWndIndex() const { return m_index; }
    QSubWidget *GetSubWidget() const { return m_subWidget; }

    // Active or not: the surface's border turns cyan or gray.
    virtual void OnActive(bool active);
    // The speed text of a playback pane ("2X"); empty for other panes.
    virtual QString GetSpeedInfo();

    // A message for the pane (include/ViewPane.h: speed, title, title suffix,
    // text on the surface), delivered through sig_wndMesInfo.
    void SetWndMessage(WndMessage_type type, int nParam1, const QString &strParam2);
    // Clears the mouse mode, the message, the titles and the speed text.
    void ResetWindow();
    // The surface's mouse mode (QSubWidget::RectangleOrSimulate).
    void SetFunctionParam(int mode);
    // The surface's cursor (QSubWidget::MouseStyle).
    void ModifyCruserStyle(int code);
    void ShowTitleWidget(bool show);
    void RefreshWnd();
    // Panes show no button states: accepted and dropped.
    void SetBtnCheck(Btn_type_EX btnType, bool bCheck);

signals:
    void sig_activWnd(int nWndIndex);
    void sig_OnMouseRightBtnClick(int nWndIndex);
    void sig_OnBtnClick(int nWndIndex, Btn_type_EX btnType);
    void sig_dbWndclick(int nWndIndex, int nParam);
    void sig_setBtnCheck(Btn_type_EX btnType, bool bCheck);
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);
    void sig_sendPtzCommand(int nWndIndex, int nCommand, int nType);

public slots:
    void slot_onMousePress(QSubWidget *pWidget);
    void slot_OnMouseRightClick();
    void slot_dbVideoWidget(int nIndex, int nRegionMode);
    void slot_sendPtzCommand(int nCommand, int nType);

protected slots:
    virtual void slot_setBtnCheck(Btn_type_EX btnType, bool bCheck);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);

protected:
    QWidget *TitleBar() const { return m_titleBar; }
    QHBoxLayout *TitleLayout() const { return m_titleLayout; }
    void SetSpeedText(const QString &text) { m_speedText = text; }

private:
    void ShowFullTitle();

    QVBoxLayout *m_mainLayout = nullptr;
    QHBoxLayout *m_titleLayout = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QSubWidget *m_subWidget = nullptr;
    const int m_index;
    QString m_speedText;
    QString m_title;
    QString m_titleSuffix;
    QString m_fullTitle;
};
