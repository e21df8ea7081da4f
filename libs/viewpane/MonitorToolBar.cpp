/*
 * Builds the live view's toolbar and translates between its widgets and the signals of the
 * toolbar. The constructor creates the widgets in the private part, then runs layout, styling,
 * texts and connections in that order, since the texts and connections need the actions that
 * initUI creates. Operator clicks leave as changePageNum, wndBtnClicked and voiceChanged. In the
 * other direction SetShowWndNo, setWndBtnState, setVoiceValue and setWndToolBtnEnable make the
 * widgets show a state decided elsewhere.
 */
#include "MonitorToolBar.h"

#include "GlobalIconData.h"
#include "viewpane/MultiLanguage.h"
#include "PictureIcon.h"
#include "ViewPaneLog.h"

#include <QActionGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kIconFile = QStringLiteral("IconSetting.Conf");
const QString kPictureFile = QStringLiteral("PicSetting.Conf");

constexpr int kVolumeMin = 1;
constexpr int kVolumeMax = 10;
constexpr int kVolumeSliderWidth = 100;
constexpr int kPopupSliderHeight = 100;

// The layout buttons in toolbar order, with their picture groups and the
// keys of their tool tips (the buttons show pictures only).
const struct {
    // Also stored as the action's data, by which Action() finds it and onFrameButtonClick reports
    // it.
    int count;
    const char *group;
    // QT_TR_NOOP only marks the key for translation; the lookup happens in translations().
    const char *tipKey;
} kLayouts[] = {{1, "ViewPane_Wnd1_Chk", QT_TR_NOOP("ViewPane.1 pane")},
                {4, "ViewPane_Wnd4_Chk", QT_TR_NOOP("ViewPane.4 panes")},
                {6, "ViewPane_Wnd6_Chk", QT_TR_NOOP("ViewPane.6 panes")},
                {8, "ViewPane_Wnd8_Chk", QT_TR_NOOP("ViewPane.8 panes")},
                {9, "ViewPane_Wnd9_Chk", QT_TR_NOOP("ViewPane.9 panes")},
                {16, "ViewPane_Wnd16_Chk", QT_TR_NOOP("ViewPane.16 panes")}};
// The order matters: createActions pairs the menu's entries with these counts by position.
const int kMenuLayouts[] = {25, 36, 49, 64};

// Used for both volume sliders, so their ranges cannot differ. Without a focus policy, clicking or
// tabbing does not move the keyboard focus here.
QSlider *VolumeSlider(Qt::Orientation orientation, QWidget *parent)
{
    auto *slider = new QSlider(orientation, parent);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setRange(kVolumeMin, kVolumeMax);
    return slider;
}

} // namespace

// Lays the slider out inside the popup that the volume button opens as its menu.
CVoiceControl::CVoiceControl()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_slider = VolumeSlider(Qt::Vertical, this);
    m_slider->setFixedHeight(kPopupSliderHeight);
    layout->addWidget(m_slider);
}

// The toolbar's widgets; all are the toolbar's children except the two
// menus, which the private part owns.
class CMonitorToolBarPrivate {
public:
    explicit CMonitorToolBarPrivate(CMonitorToolBar *bar) :
        m_volumeBtn(new CPictureIcon(bar)),
        m_stopBtn(new CPictureIcon(bar)),
        m_captureBtn(new CPictureIcon(bar)),
        m_recordBtn(new CPictureIcon(bar)),
        m_stopRecordBtn(new CPictureIcon(bar)),
        m_audioBtn(new CPictureIcon(bar)),
        m_moreBtn(new QToolButton(bar)),
        m_volumeSlider(VolumeSlider(Qt::Horizontal, bar))
    {
        for (auto &button : m_layoutBtns)
            button = new QToolButton(bar);
        // The entries get only their text here; createActions adds the counts and puts them in the
        // group.
        for (int count : kMenuLayouts)
            m_moreMenu.addAction(QString::number(count));
        // InstantPopup opens the menu on the press, so neither this button nor the volume button
        // needs a click connection.
        m_moreBtn->setPopupMode(QToolButton::InstantPopup);
        m_moreBtn->setMenu(&m_moreMenu);
        m_volumeBtn->setPopupMode(QToolButton::InstantPopup);
        m_volumeBtn->setMenu(&m_voice);
        m_volumeSlider->setFixedWidth(kVolumeSliderWidth);
    }

    // Puts the six button layouts and the four menu layouts into one group, which is exclusive by
    // default, so choosing one unmarks the others. Must run before anything uses m_group or the
    // buttons' default actions.
    void createActions(QObject *parent)
    {
        m_group = new QActionGroup(parent);
        for (size_t i = 0; i < std::size(kLayouts); ++i) {
            // An action whose parent is a group joins it by itself. The menu's actions belong to
            // the menu and have to be added explicitly below.
            auto *action = new QAction(m_group);
            action->setData(kLayouts[i].count);
            m_layoutBtns[i]->setDefaultAction(action);
        }
        const QList<QAction *> menuActions = m_moreMenu.actions();
        for (int i = 0; i < menuActions.size(); ++i) {
            menuActions[i]->setData(kMenuLayouts[i]);
            m_group->addAction(menuActions[i]);
        }
    }

    // Finds button and menu layouts alike: 9 and 25 both give an action, 5 gives null.
    QAction *Action(int count) const
    {
        for (QAction *action : m_group->actions())
            if (action->data().toInt() == count)
                return action;
        return nullptr;
    }

    CPictureIcon *m_volumeBtn;
    CPictureIcon *m_stopBtn;
    CPictureIcon *m_captureBtn;
    CPictureIcon *m_recordBtn;
    CPictureIcon *m_stopRecordBtn;
    CPictureIcon *m_audioBtn;
    QToolButton *m_layoutBtns[std::size(kLayouts)] = {};
    QToolButton *m_moreBtn;
    QMenu m_moreMenu;
    // Null until createActions; owned by the toolbar passed to it.
    QActionGroup *m_group = nullptr;
    CVoiceControl m_voice;
    QSlider *m_volumeSlider;
};

// The QFrame base is complete before d is made, so the private part can already use the toolbar as
// a parent.
CMonitorToolBar::CMonitorToolBar(QWidget *container) : QFrame(container), d(new CMonitorToolBarPrivate(this))
{
    initUI();
    initStyleSheet();
    translations();
    initSignals();
    qCDebug(lcViewPane) << "CMonitorToolBar():" << this;
}

CMonitorToolBar::~CMonitorToolBar()
{
    qCDebug(lcViewPane) << "~CMonitorToolBar():" << this;
    // The buttons go with the toolbar; their menus with the private part.
    delete d;
}

void CMonitorToolBar::initUI()
{
    m_markedButton = nullptr;
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    setFixedHeight(skin->m_barHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(skin->m_contentSpace);
    for (QWidget *widget :
         {static_cast<QWidget *>(d->m_stopBtn), static_cast<QWidget *>(d->m_captureBtn),
          static_cast<QWidget *>(d->m_recordBtn), static_cast<QWidget *>(d->m_stopRecordBtn),
          static_cast<QWidget *>(d->m_audioBtn), static_cast<QWidget *>(d->m_volumeBtn)})
        layout->addWidget(widget);
    // The horizontal slider takes this button's place in the row. The button and its popup slider
    // stay connected and up to date all the same.
    d->m_volumeBtn->hide();
    layout->addWidget(d->m_volumeSlider);
    // The stretch pushes the layout buttons to the right end.
    layout->addStretch(1);
    for (QToolButton *button : d->m_layoutBtns)
        layout->addWidget(button);
    layout->addWidget(d->m_moreBtn);

    d->createActions(this);
    // A tool button follows its default action, so this makes the six layout buttons checkable as
    // well.
    for (QAction *action : d->m_group->actions())
        action->setCheckable(true);
    d->m_recordBtn->setCheckable(false);
    d->m_stopRecordBtn->setCheckable(false);
    d->m_audioBtn->setCheckable(true);
    // Matches the audio button's unchecked start; setWndBtnState enables it with audio.
    d->m_volumeBtn->setEnabled(false);
    // Runs after all tool buttons exist, so that it reaches each of them.
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::NoFocus);
}

void CMonitorToolBar::initStyleSheet()
{
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    // The names are picture entries of kIconFile. Audio starts with the "unaudio" picture, as the
    // button starts unchecked.
    const std::pair<CPictureIcon *, const char *> icons[] = {{d->m_stopBtn, "stop"},
                                                             {d->m_captureBtn, "snapshot"},
                                                             {d->m_recordBtn, "record"},
                                                             {d->m_stopRecordBtn, "unrecord"},
                                                             {d->m_audioBtn, "unaudio"}};
    for (const auto &icon : icons)
        icon.first->setPicIcon(QLatin1String(icon.second), false, kIconFile);
    setStyleSheet(skin->m_monitorBarStyle);

    QFont bold = d->m_stopBtn->font();
    bold.setWeight(QFont::Bold);
    for (const auto &icon : icons) {
        icon.first->setFont(bold);
        icon.first->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // A size missing from the skin reads as 0, and a fixed size of 0 leaves these buttons without
    // any area to see or click.
    for (QToolButton *button : d->m_layoutBtns)
        button->setFixedSize(skin->m_oneScreenBtnWidth, skin->m_oneScreenBtnHeight);
    d->m_moreBtn->setFixedSize(skin->m_oneScreenBtnWidth, skin->m_oneScreenBtnHeight);
    for (const auto &icon : icons) {
        icon.first->setMaximumWidth(skin->m_stopBtnMaxWidth);
        icon.first->setMinimumWidth(skin->m_stopBtnMinWidth);
        icon.first->setFixedHeight(skin->m_stopBtnHeight);
    }
    d->m_volumeBtn->setMaximumWidth(skin->m_stopBtnMaxWidth);
    d->m_volumeBtn->setMinimumWidth(skin->m_stopBtnMinWidth);
    d->m_volumeBtn->setFixedHeight(skin->m_stopBtnHeight);
    for (size_t i = 0; i < std::size(kLayouts); ++i)
        d->m_layoutBtns[i]->setStyleSheet(
            skin->GetBtnPictureStyleSheet(QLatin1String(kLayouts[i].group), false, kPictureFile));
    d->m_moreBtn->setStyleSheet(
        skin->GetBtnPictureStyleSheet(QStringLiteral("ViewPane_WndM_Chk"), true, kPictureFile));
}

// Sets texts and nothing else, so it can be run again after a change of language. The tips of the
// layout buttons go on their actions, from which the buttons take them.
void CMonitorToolBar::translations()
{
    d->m_stopBtn->setText(PaneTr("ViewPane.Stop"));
    d->m_captureBtn->setText(PaneTr("ViewPane.Capture"));
    d->m_recordBtn->setText(PaneTr("ViewPane.AllRecord"));
    d->m_stopRecordBtn->setText(PaneTr("ViewPane.StopAllRecord"));
    d->m_audioBtn->setText(PaneTr("ViewPane.Audio"));
    for (size_t i = 0; i < std::size(kLayouts); ++i)
        d->m_layoutBtns[i]->defaultAction()->setToolTip(PaneTr(kLayouts[i].tipKey));
    d->m_moreBtn->setToolTip(PaneTr("ViewPane.More layouts"));
}

void CMonitorToolBar::initSignals()
{
    // The group's triggered signal covers buttons and menu entries with one connection. It follows
    // an operator's choice but not setChecked, so marking a layout in SetShowWndNo does not emit
    // changePageNum.
    connect(d->m_group, &QActionGroup::triggered, this, &CMonitorToolBar::onFrameButtonClick);
    for (QToolButton *button :
         {d->m_stopBtn, d->m_captureBtn, d->m_recordBtn, d->m_stopRecordBtn, d->m_audioBtn})
        connect(button, &QToolButton::clicked, this, &CMonitorToolBar::OnWndBtnClicked);
    // valueChanged also fires when code moves a slider, so setVoiceValue leads to voiceChanged
    // too. The two sliders are not tied to each other: dragging one leaves the other where it is.
    connect(d->m_voice.Slider(), &QSlider::valueChanged, this, &CMonitorToolBar::voiceChanged);
    connect(d->m_volumeSlider, &QSlider::valueChanged, this, &CMonitorToolBar::voiceChanged);
}

// Clears the old mark, then marks the layout with nNum panes. For 9 the first loop checks the
// fifth button and its action; for 36 it finds nothing, and the second loop checks the menu entry
// and remembers the menu button. A count without a layout, such as 5, leaves nothing marked.
void CMonitorToolBar::SetShowWndNo(int nNum)
{
    if (m_markedButton)
        m_markedButton->setChecked(false);
    m_markedButton = nullptr;
    // An operator's choice marks through the group alone.
    if (QAction *marked = d->m_group->checkedAction())
        marked->setChecked(false);
    for (size_t i = 0; i < std::size(kLayouts); ++i) {
        if (kLayouts[i].count == nNum) {
            // Action and button are set separately, matching the separate clearing above.
            d->m_layoutBtns[i]->defaultAction()->setChecked(true);
            d->m_layoutBtns[i]->setChecked(true);
            m_markedButton = d->m_layoutBtns[i];
            return;
        }
    }
    for (int count : kMenuLayouts) {
        if (count == nNum) {
            // Never null here, since createActions gave an action to every count of kMenuLayouts.
            d->Action(count)->setChecked(true);
            // Not checkable, so only the menu shows the mark.
            d->m_moreBtn->setChecked(true);
            m_markedButton = d->m_moreBtn;
            return;
        }
    }
}

void CMonitorToolBar::onFrameButtonClick(QAction *action)
{
    emit changePageNum(action->data().toInt());
}

void CMonitorToolBar::OnWndBtnClicked()
{
    const QObject *button = sender();
    // sender() is null when the slot is called directly instead of through a signal; nothing is
    // emitted then.
    if (!button)
        return;
    if (button == d->m_stopBtn) {
        emit wndBtnClicked(BTN_CLOSE);
    } else if (button == d->m_captureBtn) {
        emit wndBtnClicked(BTN_CAPTURE);
    } else if (button == d->m_recordBtn) {
        // The state is set before the signal goes out, so a receiver that calls setWndBtnState
        // during the signal has the last word. The same holds for the two cases below.
        setWndBtnState(BTN_RECORD, 1);
        emit wndBtnClicked(BTN_RECORD);
    } else if (button == d->m_stopRecordBtn) {
        setWndBtnState(BTN_STOP_ALL_RECORD, 0);
        emit wndBtnClicked(BTN_STOP_ALL_RECORD);
    } else if (button == d->m_audioBtn) {
        // clicked comes after the button has toggled, so isChecked() is already the new state.
        setWndBtnState(BTN_AUDIO, d->m_audioBtn->isChecked() ? 1 : 0);
        emit wndBtnClicked(BTN_AUDIO);
    }
}

// Audio changes its picture, its check mark and whether the volume button is enabled, all from
// nState. The record cases set the pictures that initStyleSheet also uses. Other types are
// ignored.
void CMonitorToolBar::setWndBtnState(Btn_type_EX btnType, int nState)
{
    switch (btnType) {
    case BTN_RECORD:
        if (nState != 0)
            d->m_recordBtn->setPicIcon(QStringLiteral("record"), false, kIconFile);
        else
            d->m_stopRecordBtn->setPicIcon(QStringLiteral("unrecord"), false, kIconFile);
        break;
    case BTN_STOP_ALL_RECORD:
        d->m_stopRecordBtn->setPicIcon(QStringLiteral("unrecord"), false, kIconFile);
        break;
    case BTN_AUDIO:
        d->m_audioBtn->setPicIcon(nState != 0 ? QStringLiteral("audio") : QStringLiteral("unaudio"), false,
                                  kIconFile);
        // setChecked does not emit clicked, so this cannot lead back into OnWndBtnClicked.
        d->m_audioBtn->setChecked(nState != 0);
        d->m_volumeBtn->setEnabled(nState != 0);
        break;
    default:
        break;
    }
}

// The sliders hold the value to their range, so 0 becomes 1 and 15 becomes 10. Each slider that
// actually moves emits voiceChanged, which makes up to two signals for one call and none when the
// value is unchanged.
void CMonitorToolBar::setVoiceValue(int nValue)
{
    d->m_voice.Slider()->setValue(nValue);
    d->m_volumeSlider->setValue(nValue);
}

void CMonitorToolBar::setWndToolBtnEnable(bool control, bool audio)
{
    d->m_stopBtn->setEnabled(control);
    d->m_captureBtn->setEnabled(control);
    // The two record buttons stay enabled whatever the arguments are.
    d->m_recordBtn->setEnabled(true);
    d->m_stopRecordBtn->setEnabled(true);
    d->m_audioBtn->setEnabled(audio);
    // Follows the argument and not the audio button's check mark, so it replaces what
    // setWndBtnState last set.
    d->m_volumeBtn->setEnabled(audio);
}

// Null for the counts in the menu, such as 25, which have no button of their own; LayoutAction
// finds those.
QToolButton *CMonitorToolBar::LayoutButton(int count) const
{
    for (size_t i = 0; i < std::size(kLayouts); ++i)
        if (kLayouts[i].count == count)
            return d->m_layoutBtns[i];
    return nullptr;
}

QToolButton *CMonitorToolBar::MoreLayoutsButton() const
{
    return d->m_moreBtn;
}

QAction *CMonitorToolBar::LayoutAction(int count) const
{
    return d->Action(count);
}

// Null for a type that has no button on this toolbar.
QToolButton *CMonitorToolBar::CommandButton(Btn_type_EX type) const
{
    switch (type) {
    case BTN_CLOSE:
        return d->m_stopBtn;
    case BTN_CAPTURE:
        return d->m_captureBtn;
    case BTN_RECORD:
        return d->m_recordBtn;
    case BTN_STOP_ALL_RECORD:
        return d->m_stopRecordBtn;
    case BTN_AUDIO:
        return d->m_audioBtn;
    default:
        return nullptr;
    }
}

QToolButton *CMonitorToolBar::VolumeButton() const
{
    return d->m_volumeBtn;
}

QSlider *CMonitorToolBar::VolumeSlider() const
{
    return d->m_volumeSlider;
}

// The vertical slider in the volume button's popup, as opposed to the one in the row.
QSlider *CMonitorToolBar::PopupVolumeSlider() const
{
    return d->m_voice.Slider();
}
