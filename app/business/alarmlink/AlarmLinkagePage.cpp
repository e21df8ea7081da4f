#include "alarmlink/AlarmLinkagePage.h"

#include "AlarmLinkHelpers.h"
#include "BackupControl.h"
#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyDeviceListModel.h"
#include "MyListItem.h"
#include "PageHost.h"
#include "PictureButton.h"
#include "controls/TipsDlg.h"
#include "XMLAlarmSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <vector>

namespace {

// Hidden values of the policy table's cells (column 0: target device id,
// column 1: target channel).
constexpr int kLinkageCellValueRole = Qt::UserRole + 5;
constexpr int kLinkageWindows = 9;
constexpr int kLinkagePresets = 255;
constexpr int kLinkageStayMin = 10;
constexpr int kLinkageStayMax = 43200;
const int kLinkageAfterTimes[] = {20, 40, 60, 80, 100, 120};

// Wide enough for its longest entry: the style sheet's frame leaves the
// combo's own hint short, which clipped "Automatic" and "None".
void FitLinkageComboToItems(QComboBox *combo)
{
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = qMax(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    combo->setMinimumWidth(qMin(widest + 36, combo->maximumWidth()));
}

// Device types whose device row stands for its channel 0 (IP cameras).
bool LinkageIsCameraType(int devType)
{
    return devType == 2 || devType == 3;
}

// The TV wall's decoders, ascending by id (the map is keyed by id).
std::vector<int64_t> LinkageDecoderIds()
{
    std::vector<int64_t> ids;
    for (const auto &entry : CDataCenter::Instance()->m_tvWallDecoders)
        ids.push_back(static_cast<int64_t>(entry.first));
    return ids;
}

QLabel *LinkageBoldLabel(QWidget *parent, const char *name, int pointSize = 0)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

template <class T>
T *LinkageNamed(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

CAlarmLinkagePage::CAlarmLinkagePage(QWidget *parent)
    : QWidget(parent)
{
    BuildForm();
    InitUiText();

    const CGlobalAppData *app = CGlobalAppData::Instance();
    const QString style = CAppSkin::kOemStyleFile;
    m_widgetRight->setStyleSheet(
        QStringLiteral("QWidget#m_widgetRight{border-left:1px solid gray;%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), style)));
    m_frame->setStyleSheet(QStringLiteral("#frame{%1}")
                               .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), style)));
    m_widgetAlarmType->setStyleSheet(
        QStringLiteral("QWidget#m_widgetAlarmType{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_BKGround"), style)));
    m_widgetLink->setStyleSheet(
        QStringLiteral("QWidget#m_widgetLink{%1} QToolButton{border:0px; color:white}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/TAIL_BKGround"), style)));
    OEMInterFaceTweaks();

    m_tableAlarm->setColumnCount(7);
    m_tableAlarm->setRowCount(0);
    const int widths[] = {130, 70, 70, 80, 70, 130};
    for (int column = 0; column < 6; ++column)
        m_tableAlarm->setColumnWidth(column, widths[column]);
    m_tableAlarm->setHorizontalHeaderLabels({Tr("Alarm.Device name"), Tr("Alarm.ChannelNo"), Tr("Alarm.Wnd"),
                                             Tr("Alarm.Stay time"), Tr("Alarm.Preset point"),
                                             Tr("Alarm.LinkWall"), Tr("Alarm.Delete")});
    m_tableAlarm->horizontalHeader()->setStretchLastSection(true);
    m_tableAlarm->verticalHeader()->setDefaultSectionSize(25);
    m_tableAlarm->verticalHeader()->hide();
    m_tableAlarm->setAlternatingRowColors(true);
    m_tableAlarm->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableAlarm->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableAlarm->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_treeDevice->setModel(CMyDeviceListModel::Instance());
    m_treeDevice->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_treeDevice->header()->setStretchLastSection(false);

    m_editStayTime->setText(QStringLiteral("20"));
    InitAllCombox();

    for (CPictureButton *button : {m_btnEmap, m_btnAlarmCap, m_btnSound}) {
        button->setCheckable(true);
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
        // The skin's face size is a floor: a longer label ("Show on map") widens its button.
        const int labelWidth = button->fontMetrics().horizontalAdvance(button->text()) + 16;
        if (labelWidth > button->minimumWidth()) {
            button->setMaximumWidth(qMax(button->maximumWidth(), labelWidth));
            button->setMinimumWidth(labelWidth);
        }
    }
    for (CPictureButton *button : {m_btnSave, m_btnCancel})
        app->SetBtnPicState(button, QStringLiteral("MainWig_Operate_Btn"), CAppSkin::kPictureFile);
    m_lbtimeBeforeAlarm->hide();
    m_cmbTimeBefore->hide();

    connect(m_cmbAlarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmLinkagePage::slot_AlarmTypeChanged);
    connect(m_cmbAlarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmLinkagePage::slot_selectAlarmTypeChanged);
    connect(m_tableAlarm, &QTableWidget::cellPressed, this, &CAlarmLinkagePage::slot_CellClicked);
    connect(m_tableAlarm, &QTableWidget::cellEntered, this, &CAlarmLinkagePage::slot_CellClicked);
    connect(m_treeDevice, &QTreeView::doubleClicked, this, &CAlarmLinkagePage::slot_DbClickDeviceTree);
    connect(m_treeDevice, &QTreeView::clicked, this, &CAlarmLinkagePage::slot_ClickDeviceTree);
    connect(m_ckLinkSave, &QCheckBox::stateChanged, this, &CAlarmLinkagePage::slot_stateChanged);
    connect(m_btnSave, &CPictureButton::clicked, this, &CAlarmLinkagePage::slot_btnSave);
    connect(m_btnCancel, &CPictureButton::clicked, this, &CAlarmLinkagePage::slot_btnCancel);
    connect(m_cmbDecoder, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmLinkagePage::slot_decoderChanged);
    connect(m_cmbDecoder, qOverload<int>(&QComboBox::activated), this, &CAlarmLinkagePage::slot_decoderActived);
    connect(m_cmbDecoderChannel, qOverload<int>(&QComboBox::activated), this,
            &CAlarmLinkagePage::slot_decoderChannelChanged);
    connect(m_cmbWndNo, qOverload<int>(&QComboBox::activated), this, &CAlarmLinkagePage::slot_wndnoChanged);
    connect(m_editStayTime, &QLineEdit::textEdited, this, &CAlarmLinkagePage::slot_stayTimeChanged);
    connect(m_spPreset, qOverload<int>(&QComboBox::activated), this, &CAlarmLinkagePage::slot_presetChanged);
    ConnectToHost<IBackupControlHost>(this, &CAlarmLinkagePage::sig_sendBackProgressInfo,
                                      HostObjectOf<IBackupControlHost>(this),
                                      &IBackupControlHost::slot_SendBackUpProgress);
}

CAlarmLinkagePage::~CAlarmLinkagePage() = default;

void CAlarmLinkagePage::BuildForm()
{
    resize(862, 771);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_widgetAlarmType = LinkageNamed<QWidget>(this, "m_widgetAlarmType");
    m_widgetAlarmType->setFixedHeight(30);
    auto *typeRow = new QHBoxLayout(m_widgetAlarmType);
    typeRow->setContentsMargins(9, 2, 9, 2);
    m_lbAlarmType = LinkageNamed<QLabel>(m_widgetAlarmType, "m_lbAlarmType");
    m_cmbAlarmType = LinkageNamed<QComboBox>(m_widgetAlarmType, "m_cmbAlarmType");
    m_cmbAlarmType->setMinimumWidth(90);
    typeRow->addWidget(m_lbAlarmType);
    typeRow->addWidget(m_cmbAlarmType);
    typeRow->addStretch();
    page->addWidget(m_widgetAlarmType);

    m_widgetRow = LinkageNamed<QWidget>(this, "m_widgetRow");
    auto *row = new QHBoxLayout(m_widgetRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_widgetLeft = LinkageNamed<QWidget>(m_widgetRow, "m_widgetLeft");
    auto *left = new QVBoxLayout(m_widgetLeft);
    left->setContentsMargins(0, 0, 0, 0);
    m_tableAlarm = LinkageNamed<QTableWidget>(m_widgetLeft, "m_tableAlarm");
    left->addWidget(m_tableAlarm);

    m_frame = LinkageNamed<QFrame>(m_widgetLeft, "frame");
    auto *frame = new QVBoxLayout(m_frame);
    auto *linkChannel = LinkageNamed<QWidget>(m_frame, "linkChannel");
    auto *channelBand = new QVBoxLayout(linkChannel);
    m_lbLinkChannle = LinkageBoldLabel(linkChannel, "m_lbLinkChannle", 10);
    channelBand->addWidget(m_lbLinkChannle);
    auto *boxes = new QHBoxLayout;
    auto *linkbase = LinkageNamed<QGroupBox>(linkChannel, "linkbase");
    auto *base = new QVBoxLayout(linkbase);
    m_lbLinkParam = LinkageBoldLabel(linkbase, "m_lbLinkParam");
    base->addWidget(m_lbLinkParam);
    auto *wndRow = new QHBoxLayout;
    m_lbWndNo = LinkageNamed<QLabel>(linkbase, "m_lbWndNo");
    m_cmbWndNo = LinkageNamed<QComboBox>(linkbase, "m_cmbWndNo");
    m_cmbWndNo->setMaximumWidth(135);
    wndRow->addWidget(m_lbWndNo);
    wndRow->addWidget(m_cmbWndNo);
    wndRow->addStretch();
    base->addLayout(wndRow);
    auto *stayRow = new QHBoxLayout;
    m_lbStayTime = LinkageNamed<QLabel>(linkbase, "m_lbStayTime");
    m_lbStayTime->setFixedWidth(60);
    m_editStayTime = LinkageNamed<QLineEdit>(linkbase, "m_editStayTime");
    m_editStayTime->setMaximumWidth(80);
    m_lbPreset = LinkageNamed<QLabel>(linkbase, "m_lbPreset");
    m_spPreset = LinkageNamed<QComboBox>(linkbase, "m_spPreset");
    stayRow->addWidget(m_lbStayTime);
    stayRow->addWidget(m_editStayTime);
    stayRow->addWidget(m_lbPreset);
    stayRow->addWidget(m_spPreset);
    stayRow->addStretch();
    base->addLayout(stayRow);
    base->setAlignment(Qt::AlignLeft);
    boxes->addWidget(linkbase);

    auto *linkWall = LinkageNamed<QGroupBox>(linkChannel, "linkWall");
    auto *wall = new QVBoxLayout(linkWall);
    m_lbLinkWall = LinkageBoldLabel(linkWall, "m_lbLinkWall");
    wall->addWidget(m_lbLinkWall);
    auto *decoderRow = new QHBoxLayout;
    m_lbDecorde = LinkageNamed<QLabel>(linkWall, "m_lbDecorde");
    m_cmbDecoder = LinkageNamed<QComboBox>(linkWall, "m_cmbDecoder");
    m_cmbDecoder->setFixedWidth(135);
    decoderRow->addWidget(m_lbDecorde);
    decoderRow->addWidget(m_cmbDecoder);
    decoderRow->addStretch();
    wall->addLayout(decoderRow);
    auto *decChannelRow = new QHBoxLayout;
    m_lbDecChannel = LinkageNamed<QLabel>(linkWall, "m_lbDecChannel");
    m_lbDecChannel->setFixedWidth(60);
    m_cmbDecoderChannel = LinkageNamed<QComboBox>(linkWall, "m_cmbDecoderChannel");
    m_cmbDecoderChannel->setFixedWidth(135);
    decChannelRow->addWidget(m_lbDecChannel);
    decChannelRow->addWidget(m_cmbDecoderChannel);
    decChannelRow->addStretch();
    wall->addLayout(decChannelRow);
    wall->setAlignment(Qt::AlignLeft);
    boxes->addWidget(linkWall);
    channelBand->addLayout(boxes);
    frame->addWidget(linkChannel);

    auto *widget1 = LinkageNamed<QWidget>(m_frame, "widget1");
    auto *lower = new QHBoxLayout(widget1);
    m_groupBoxLinkSave = LinkageNamed<QGroupBox>(widget1, "m_groupBoxLinkSave");
    auto *save = new QVBoxLayout(m_groupBoxLinkSave);
    m_lbLinkStore = LinkageBoldLabel(m_groupBoxLinkSave, "m_lbLinkStore");
    save->addWidget(m_lbLinkStore);
    auto *saveRow = new QHBoxLayout;
    m_ckLinkSave = LinkageNamed<QCheckBox>(m_groupBoxLinkSave, "m_ckLinkSave");
    m_lbtimeBeforeAlarm = LinkageNamed<QLabel>(m_groupBoxLinkSave, "m_lbtimeBeforeAlarm");
    m_cmbTimeBefore = LinkageNamed<QComboBox>(m_groupBoxLinkSave, "m_cmbTimeBefore");
    m_lbTimeAfterAlarm = LinkageNamed<QLabel>(m_groupBoxLinkSave, "m_lbTimeAfterAlarm");
    m_lbTimeAfterAlarm->setMinimumWidth(85);
    m_lbTimeAfterAlarm->setMaximumWidth(200);
    m_cmbTimeAfter = LinkageNamed<QComboBox>(m_groupBoxLinkSave, "m_cmbTimeAfter");
    m_cmbTimeAfter->setMaximumWidth(200);
    for (QWidget *w : std::initializer_list<QWidget *>{m_ckLinkSave, m_lbtimeBeforeAlarm, m_cmbTimeBefore,
                                                       m_lbTimeAfterAlarm, m_cmbTimeAfter})
        saveRow->addWidget(w);
    saveRow->addStretch();
    save->addLayout(saveRow);
    save->setAlignment(Qt::AlignLeft);
    lower->addWidget(m_groupBoxLinkSave);

    m_groupBoxAlarmReport = LinkageNamed<QGroupBox>(widget1, "m_groupBoxAlarmReport");
    auto *report = new QVBoxLayout(m_groupBoxAlarmReport);
    m_lbAlarmReport = LinkageBoldLabel(m_groupBoxAlarmReport, "m_lbAlarmReport");
    report->addWidget(m_lbAlarmReport);
    auto *reportRow = new QHBoxLayout;
    m_btnEmap = LinkageNamed<CPictureButton>(m_groupBoxAlarmReport, "m_btnEmap");
    m_btnAlarmCap = LinkageNamed<CPictureButton>(m_groupBoxAlarmReport, "m_btnAlarmCap");
    m_btnSound = LinkageNamed<CPictureButton>(m_groupBoxAlarmReport, "m_btnSound");
    for (CPictureButton *button : {m_btnEmap, m_btnAlarmCap, m_btnSound}) {
        button->setMinimumSize(70, 20);
        button->setMaximumSize(100, 20);
        reportRow->addWidget(button);
    }
    reportRow->addStretch();
    report->addLayout(reportRow);
    report->setAlignment(Qt::AlignLeft);
    lower->addWidget(m_groupBoxAlarmReport);
    frame->addWidget(widget1);
    left->addWidget(m_frame);
    row->addWidget(m_widgetLeft);

    m_widgetRight = LinkageNamed<QWidget>(m_widgetRow, "m_widgetRight");
    m_widgetRight->setMaximumWidth(200);
    auto *right = new QVBoxLayout(m_widgetRight);
    right->setContentsMargins(0, 0, 0, 0);
    m_treeDevice = LinkageNamed<QTreeView>(m_widgetRight, "m_treeDevice");
    m_treeDevice->setMinimumWidth(150);
    m_treeDevice->setHeaderHidden(true);
    m_treeDevice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    right->addWidget(m_treeDevice);
    row->addWidget(m_widgetRight);
    page->addWidget(m_widgetRow, 1);

    m_widgetLink = LinkageNamed<QWidget>(this, "m_widgetLink");
    m_widgetLink->setFixedHeight(36);
    auto *link = new QHBoxLayout(m_widgetLink);
    link->setContentsMargins(6, 6, 6, 6);
    link->addStretch();
    m_btnSave = LinkageNamed<CPictureButton>(m_widgetLink, "m_btnSave");
    m_btnCancel = LinkageNamed<CPictureButton>(m_widgetLink, "m_btnCancel");
    for (CPictureButton *button : {m_btnSave, m_btnCancel}) {
        button->setMinimumSize(80, 25);
        link->addWidget(button);
    }
    page->addWidget(m_widgetLink);
}

void CAlarmLinkagePage::InitUiText()
{
    m_lbAlarmReport->setText(Tr("Alarm.Alarm prompt"));
    m_lbAlarmType->setText(Tr("Alarm.Alarm type"));
    m_lbLinkChannle->setText(Tr("Alarm.Link channel cfg"));
    m_lbLinkParam->setText(Tr("Alarm.Link Param"));
    m_lbLinkWall->setText(Tr("Alarm.Link TVWall"));
    m_lbDecorde->setText(Tr("Alarm.Decoder"));
    m_lbDecChannel->setText(Tr("Alarm.Dec Channel"));
    m_lbLinkStore->setText(Tr("Alarm.Link Storyage"));
    m_lbPreset->setText(Tr("Alarm.Preset point"));
    m_lbStayTime->setText(Tr("Alarm.Stay time"));
    m_lbWndNo->setText(Tr("Alarm.Wnd"));
    m_lbTimeAfterAlarm->setText(Tr("Alarm.Record Time after Alarm"));
    m_lbtimeBeforeAlarm->setText(Tr("Alarm.Record Time before Alarm"));
    m_btnSave->setText(Tr("Alarm.Save"));
    m_btnCancel->setText(Tr("Alarm.Cancel"));
    m_btnEmap->setText(Tr("Alarm.Location Emap"));
    m_btnAlarmCap->setText(Tr("Alarm.Capture picture"));
    m_btnSound->setText(Tr("Alarm.Sound"));
    m_ckLinkSave->setText(Tr("Alarm.LinkEnable"));
}

void CAlarmLinkagePage::OEMInterFaceTweaks()
{
    if (CGlobalAppData::Instance()->Skin().leftRight == 0)
        return;
    auto *row = static_cast<QHBoxLayout *>(m_widgetRow->layout());
    row->removeWidget(m_widgetLeft);
    row->removeWidget(m_widgetRight);
    row->addWidget(m_widgetRight);
    row->addWidget(m_widgetLeft);
}

void CAlarmLinkagePage::InitAllCombox()
{
    const QString noLink = Tr("Alarm.NoLink");
    m_cmbWndNo->clear();
    m_cmbWndNo->addItem(Tr("Alarm.AutoWnd"));
    for (int n = 1; n <= kLinkageWindows; ++n)
        m_cmbWndNo->addItem(QString::number(n));
    m_cmbWndNo->setCurrentIndex(0);
    m_spPreset->clear();
    m_spPreset->addItem(noLink, 0);
    for (int n = 1; n <= kLinkagePresets; ++n)
        m_spPreset->addItem(QString::number(n), n);
    m_spPreset->setCurrentIndex(0);
    FitLinkageComboToItems(m_cmbWndNo);
    FitLinkageComboToItems(m_spPreset);
    m_cmbTimeBefore->clear();
    m_cmbTimeBefore->addItem(QStringLiteral("0"));
    m_cmbTimeBefore->setEditable(false);
    m_cmbTimeAfter->clear();
    for (int seconds : kLinkageAfterTimes)
        m_cmbTimeAfter->addItem(QString::number(seconds));
    m_cmbTimeAfter->setEditable(false);
    m_cmbTimeAfter->setCurrentIndex(0);
    slot_updateDecoder();
}

void CAlarmLinkagePage::slot_updateDecoder()
{
    m_cmbDecoder->clear();
    m_cmbDecoder->addItem(Tr("Alarm.NoLink"), QVariant::fromValue<qlonglong>(0));
    CDataCenter *store = CDataCenter::Instance();
    for (int64_t id : LinkageDecoderIds()) {
        const CDeviceRef device(store->GetDevcInfo(id));
        if (device)
            m_cmbDecoder->addItem(alarmlink::DeviceTitle(*device.get()), QVariant::fromValue<qlonglong>(id));
    }
    m_cmbDecoder->setCurrentIndex(0);
    // Standing on the first entry already sends no change.
    slot_decoderChanged(0);
}

void CAlarmLinkagePage::slot_decoderChanged(int index)
{
    m_cmbDecoderChannel->clear();
    if (index < 0)
        return;
    m_cmbDecoderChannel->addItem(Tr("Alarm.NoLink"), 0);
    const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_cmbDecoder->itemData(index).toLongLong()));
    if (!device)
        return;
    const QString channel = Tr("Alarm.Channel");
    const int channels = alarmlink::BoundedCount(device->channelCount);
    for (int n = 1; n <= channels; ++n)
        m_cmbDecoderChannel->addItem(QStringLiteral("%1%2").arg(channel).arg(n), 0);
}

void CAlarmLinkagePage::ShowPage(EmOperate)
{
}

void CAlarmLinkagePage::RemoveAllTableRow()
{
    m_tableAlarm->setRowCount(0);
}

void CAlarmLinkagePage::ResetAllUIControl()
{
    slot_AlarmTypeChanged(m_cmbAlarmType->currentIndex());
}

void CAlarmLinkagePage::slot_ShowAlarmPage(bool show)
{
    if (!show) {
        // The source belongs to the list's model, which a refresh replaces;
        // a source is shown again before the page is used.
        m_source = nullptr;
        m_workCopy.reset();
        m_current = nullptr;
        m_currentRow = -1;
        RemoveAllTableRow();
    }
    setVisible(show);
}

void CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo(int operate, CMyListItem *row)
{
    show();
    m_workCopy.reset();
    m_current = nullptr;
    m_shown = operate;
    m_cmbAlarmType->clear();
    m_source = row ? static_cast<XMLAlarmSource *>(row->m_pUserData) : nullptr;
    if (!m_source)
        return;
    m_workCopy = m_source->clone();
    if (m_source->m_channelType == kAlarmSourceAlarmInput) {
        m_cmbAlarmType->addItem(Tr("Alarm.AlarmSensor"), kAlarmSensor);
    } else {
        m_cmbAlarmType->addItem(Tr("Alarm.Motion"), kMotionDetect);
        m_cmbAlarmType->addItem(Tr("Alarm.Shelter"), kVideoShelter);
        m_cmbAlarmType->addItem(Tr("Alarm.Lost"), kVideoLost);
    }
    m_cmbAlarmType->setCurrentIndex(0);
    if (operate == OPERATE_ADD) {
        m_current = nullptr;
        m_shown = 1;
        RemoveAllTableRow();
    }
    slot_AlarmTypeChanged(m_cmbAlarmType->currentIndex());
}

void CAlarmLinkagePage::slot_AlarmTypeChanged(int index)
{
    const short code = index >= 0 ? static_cast<short>(m_cmbAlarmType->itemData(index).toInt()) : 0;
    if (!m_workCopy || m_shown == 0)
        return;
    RemoveAllTableRow();
    m_current = m_workCopy->getAlarmType(code);
    bool emap = false, capture = false, sound = false, record = false;
    int after = 20;
    if (m_current) {
        CDataCenter *store = CDataCenter::Instance();
        for (const XMLAlarmPolicy &policy : m_current->policies()) {
            const CDeviceRef device(store->GetDevcInfo(static_cast<int64_t>(policy.m_deviceId)));
            if (device)
                InsertXMLPolicyToTableWidget(alarmlink::DeviceTitle(*device.get()), policy);
        }
        emap = m_current->m_emap != 0;
        capture = m_current->m_capture != 0;
        sound = m_current->m_sound != 0;
        record = m_current->m_record != 0;
        after = m_current->m_timeAfter;
    }
    m_btnEmap->setChecked(emap);
    m_btnAlarmCap->setChecked(capture);
    m_btnSound->setChecked(sound);
    m_ckLinkSave->setChecked(record);
    SetAftertTimeCombox(after);
}

void CAlarmLinkagePage::slot_selectAlarmTypeChanged(int index)
{
    m_groupBoxLinkSave->setVisible(index == 0);
}

QString CAlarmLinkagePage::DecoderText(const XMLAlarmPolicy &policy) const
{
    if (policy.m_decoder != 0) {
        const CDeviceRef decoder(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(policy.m_decoder)));
        if (decoder)
            return QStringLiteral("%1:%2").arg(alarmlink::DeviceTitle(*decoder.get())).arg(policy.m_decoderChannel + 1);
    }
    return Tr("Alarm.NoLink");
}

void CAlarmLinkagePage::InsertXMLPolicyToTableWidget(const QString &deviceText, const XMLAlarmPolicy &policy)
{
    const int row = m_tableAlarm->rowCount();
    m_tableAlarm->insertRow(row);
    auto *device = new QTableWidgetItem(deviceText);
    device->setData(kLinkageCellValueRole, QVariant::fromValue<qulonglong>(policy.m_deviceId));
    auto *channel = new QTableWidgetItem(QString::number(policy.m_channel + 1));
    channel->setData(kLinkageCellValueRole, static_cast<int>(policy.m_channel));
    m_tableAlarm->setItem(row, 0, device);
    m_tableAlarm->setItem(row, 1, channel);
    m_tableAlarm->setItem(row, 2, new QTableWidgetItem(QString::number(policy.m_window + 1)));
    m_tableAlarm->setItem(row, 3, new QTableWidgetItem(QString::number(policy.m_stayTime)));
    m_tableAlarm->setItem(
        row, 4,
        new QTableWidgetItem(policy.m_preset == 0 ? Tr("Alarm.NoLink") : QString::number(policy.m_preset)));
    m_tableAlarm->setItem(row, 5, new QTableWidgetItem(DecoderText(policy)));
    auto *remove = new QPushButton(Tr("Alarm.Delete"));
    remove->setObjectName(QStringLiteral("m_btnDeletePolicy"));
    remove->setFlat(true);
    // A link in the rows, without the application's button face: bright text
    // reads on the table's rows and on the selected one alike.
    remove->setStyleSheet(
        QStringLiteral("QPushButton{border:0px solid white;background:transparent;color:palette(bright-text);"
                       "text-decoration:underline;}"));
    connect(remove, &QPushButton::clicked, this, &CAlarmLinkagePage::slot_DelbtnClicked);
    m_tableAlarm->setCellWidget(row, 6, remove);
}

void CAlarmLinkagePage::Tip(const char *key)
{
    TipsDlg::Warn(this, Tr(key));
}

void CAlarmLinkagePage::slot_ClickDeviceTree(const QModelIndex &index)
{
    m_node = TreeNodeValues();
    if (!index.isValid())
        return;
    const QModelIndex first = index.sibling(index.row(), 0);
    const QVariant kind = first.data(DeviceNodeRole::Kind);
    if (!kind.isValid())
        return;
    m_node.kind = kind.toInt();
    m_node.id = first.data(DeviceNodeRole::Id).toLongLong();
    m_node.channel = first.data(DeviceNodeRole::Channel).toInt();
}

void CAlarmLinkagePage::slot_DbClickDeviceTree(const QModelIndex &index)
{
    slot_ClickDeviceTree(index);
    slot_btnAdd();
}

bool CAlarmLinkagePage::CheckLinkVideoData(int)
{
    const QString text = m_editStayTime->text();
    if (text.isEmpty()) {
        Tip(QT_TR_NOOP("Tip.Stay time can't be empty!"));
        return false;
    }
    const int seconds = text.toInt();
    if (seconds < kLinkageStayMin || seconds > kLinkageStayMax) {
        Tip(QT_TR_NOOP("Tip.The stay time should be between 10 seconds and 12 hours!"));
        return false;
    }
    return true;
}

void CAlarmLinkagePage::slot_btnAdd()
{
    if (m_shown != 1) {
        Tip(QT_TR_NOOP("Tip.Please first set the alarm source!"));
        return;
    }
    if (m_node.kind <= 0 || !m_workCopy)
        return;
    QString deviceText;
    int channel = 0;
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_node.id));
        if (!device)
            return;
        if (m_node.kind == 2)
            channel = m_node.channel;
        else if (m_node.kind == 1 && LinkageIsCameraType(device->devType))
            channel = 0;
        else
            return;
        deviceText = alarmlink::DeviceTitle(*device.get());
    }
    if (!CheckLinkVideoData(0))
        return;
    if (!m_current) {
        const int index = m_cmbAlarmType->currentIndex();
        if (index < 0)
            return;
        m_current = m_workCopy->addAlarmType(static_cast<short>(m_cmbAlarmType->itemData(index).toInt()));
    }
    const auto target = static_cast<uint64_t>(m_node.id);
    if (m_current->isPolicyExist(target, channel)) {
        Tip(QT_TR_NOOP("Tip.This policy is exist!"));
        return;
    }
    bool used[kLinkageWindows] = {};
    for (const XMLAlarmPolicy &policy : m_current->policies())
        if (policy.m_window >= 0 && policy.m_window < kLinkageWindows)
            used[policy.m_window] = true;
    int window = 0;
    while (window < kLinkageWindows && used[window])
        ++window;
    if (window == kLinkageWindows) {
        Tip(QT_TR_NOOP("Tip.All windows are exist!"));
        return;
    }
    XMLAlarmPolicy policy;
    policy.m_deviceId = target;
    policy.m_channel = static_cast<int16_t>(channel);
    policy.m_preset = static_cast<int16_t>(qMax(0, m_spPreset->currentIndex()));
    policy.m_window = static_cast<int16_t>(window);
    policy.m_stayTime = m_editStayTime->text().toInt();
    policy.m_decoder = 0;
    policy.m_decoderChannel = -1;
    m_current->addPolicy(policy);
    InsertXMLPolicyToTableWidget(deviceText, policy);
}

void CAlarmLinkagePage::slot_CellClicked(int row, int)
{
    m_currentRow = row;
    auto text = [&](int column) {
        const QTableWidgetItem *item = m_tableAlarm->item(row, column);
        return item ? item->text() : QString();
    };
    const int window = text(2).toInt();
    if (window >= 0 && window < m_cmbWndNo->count())
        m_cmbWndNo->setCurrentIndex(window);
    m_editStayTime->setText(text(3));
    m_spPreset->setCurrentIndex(m_spPreset->findText(text(4)));
    const QStringList parts = text(5).split(QLatin1Char(':'));
    if (parts.size() == 2) {
        m_cmbDecoder->setCurrentIndex(qMax(0, m_cmbDecoder->findText(parts[0])));
        const int channel = parts[1].toInt();
        m_cmbDecoderChannel->setCurrentIndex(channel >= 0 && channel < m_cmbDecoderChannel->count() ? channel : 0);
    } else {
        m_cmbDecoder->setCurrentIndex(0);
        m_cmbDecoderChannel->setCurrentIndex(0);
    }
}

bool CAlarmLinkagePage::CurrentPolicy(XMLAlarmPolicy &out) const
{
    if (m_currentRow < 0 || !m_current || m_currentRow >= m_tableAlarm->rowCount())
        return false;
    const QTableWidgetItem *device = m_tableAlarm->item(m_currentRow, 0);
    const QTableWidgetItem *channel = m_tableAlarm->item(m_currentRow, 1);
    if (!device || !channel)
        return false;
    return m_current->getPolicy(device->data(kLinkageCellValueRole).toULongLong(),
                                channel->data(kLinkageCellValueRole).toInt(), out) == 0;
}

void CAlarmLinkagePage::StorePolicy(const XMLAlarmPolicy &policy)
{
    m_current->updatePolicy(policy.m_deviceId, policy.m_channel, policy);
}

void CAlarmLinkagePage::slot_wndnoChanged(int index)
{
    XMLAlarmPolicy policy;
    if (index <= 0 || index > kLinkageWindows || !CurrentPolicy(policy))
        return;
    if (m_current->isPoliceExist(policy.m_deviceId, policy.m_channel, index - 1)) {
        Tip(QT_TR_NOOP("Tip.Current window exits!"));
        return;
    }
    policy.m_window = static_cast<int16_t>(index - 1);
    StorePolicy(policy);
    m_tableAlarm->item(m_currentRow, 2)->setText(QString::number(index));
}

void CAlarmLinkagePage::slot_stayTimeChanged(const QString &text)
{
    bool ok = false;
    const int seconds = text.toInt(&ok);
    XMLAlarmPolicy policy;
    if (!ok || seconds <= 0 || !CurrentPolicy(policy))
        return;
    policy.m_stayTime = seconds;
    StorePolicy(policy);
    if (QTableWidgetItem *cell = m_tableAlarm->item(m_currentRow, 3))
        cell->setText(text);
}

void CAlarmLinkagePage::slot_presetChanged(int index)
{
    XMLAlarmPolicy policy;
    if (index < 0 || !CurrentPolicy(policy))
        return;
    policy.m_preset = static_cast<int16_t>(index);
    StorePolicy(policy);
    if (QTableWidgetItem *cell = m_tableAlarm->item(m_currentRow, 4))
        cell->setText(index == 0 ? Tr("Alarm.NoLink") : QString::number(index));
}

void CAlarmLinkagePage::slot_decoderActived(int)
{
    XMLAlarmPolicy policy;
    if (!CurrentPolicy(policy))
        return;
    policy.m_decoder = 0;
    policy.m_decoderChannel = -1;
    StorePolicy(policy);
    if (QTableWidgetItem *cell = m_tableAlarm->item(m_currentRow, 5))
        cell->setText(Tr("Alarm.NoLink"));
}

void CAlarmLinkagePage::slot_decoderChannelChanged(int index)
{
    XMLAlarmPolicy policy;
    if (index < 0 || !CurrentPolicy(policy))
        return;
    QTableWidgetItem *cell = m_tableAlarm->item(m_currentRow, 5);
    uint64_t decoder = 0;
    if (index > 0) {
        decoder = m_cmbDecoder->currentData().toULongLong();
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(decoder)));
        if (!device)
            decoder = 0;
    }
    if (decoder == 0) {
        policy.m_decoder = 0;
        policy.m_decoderChannel = -1;
    } else {
        if (m_current->isPoliceExist(policy.m_deviceId, policy.m_channel, decoder, index - 1)) {
            Tip(QT_TR_NOOP("Tip.The decorder channel is used!"));
            return;
        }
        policy.m_decoder = decoder;
        policy.m_decoderChannel = static_cast<int16_t>(index - 1);
    }
    StorePolicy(policy);
    if (cell)
        cell->setText(DecoderText(policy));
}

void CAlarmLinkagePage::slot_DelbtnClicked()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    const int row = m_tableAlarm->indexAt(button->pos()).row();
    if (row < 0)
        return;
    if (m_current) {
        const QTableWidgetItem *device = m_tableAlarm->item(row, 0);
        const QTableWidgetItem *channel = m_tableAlarm->item(row, 1);
        if (device && channel)
            m_current->delPolicy(device->data(kLinkageCellValueRole).toULongLong(), channel->text().toInt() - 1);
        // The button goes later with its row, never inside its own click.
        m_tableAlarm->removeRow(row);
        m_currentRow = -1;
    }
    m_tableAlarm->setCurrentCell(-1, -1);
}

void CAlarmLinkagePage::slot_stateChanged()
{
}

void CAlarmLinkagePage::GetBeforeTimeCombox(int &seconds) const
{
    seconds = m_cmbTimeBefore->currentIndex() < 0 ? -1 : m_cmbTimeBefore->currentText().toInt();
}

void CAlarmLinkagePage::GetAfterTimeCombox(int &seconds) const
{
    seconds = m_cmbTimeAfter->currentIndex() < 0 ? -1 : m_cmbTimeAfter->currentText().toInt();
}

void CAlarmLinkagePage::SetBeforeTimeCombox(int)
{
}

void CAlarmLinkagePage::SetAftertTimeCombox(int seconds)
{
    m_cmbTimeAfter->setCurrentIndex(m_cmbTimeAfter->findText(QString::number(seconds)));
}

void CAlarmLinkagePage::slot_btnSave()
{
    if (!m_source || !m_workCopy)
        return;
    if (!m_current) {
        const int index = m_cmbAlarmType->currentIndex();
        if (index < 0) {
            Tip(QT_TR_NOOP("Tip.Please select one alarm type!"));
            return;
        }
        m_current = m_workCopy->addAlarmType(static_cast<short>(m_cmbAlarmType->itemData(index).toInt()));
    }
    if (m_tableAlarm->rowCount() == 0) {
        Tip(QT_TR_NOOP("Tip.Please add at least one linkage object!"));
        return;
    }
    m_current->m_capture = m_btnAlarmCap->isChecked() ? 1 : 0;
    m_current->m_emap = m_btnEmap->isChecked() ? 1 : 0;
    m_current->m_sound = m_btnSound->isChecked() ? 1 : 0;
    m_current->m_record = m_ckLinkSave->isChecked() ? 1 : 0;
    int before = -1;
    int after = -1;
    GetBeforeTimeCombox(before);
    GetAfterTimeCombox(after);
    if (m_current->m_record == 1) {
        if (before == -1 || after == -1) {
            Tip(QT_TR_NOOP("Tip.Please select the true alarm link record save time!"));
            return;
        }
        m_current->m_timeAfter = static_cast<int16_t>(after);
        m_current->m_timeBefore = static_cast<int16_t>(before);
    }
    if (CGlobalAppData::Instance()->Runtime().backupState != Sys_Runtime_Info::BACKUP_STOPPED) {
        TipsDlg box(this);
        if (box.ExecWithStyle(Tr("Tip.The alarmlink record configure is changed,to restart the backup "
                                 "progress to use the new configure?"),
                              Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == QDialog::Accepted)
            emit sig_sendBackProgressInfo(4);
    }
    m_source->copy(m_workCopy.get());
    emit sig_saveAlarmSource();
}

void CAlarmLinkagePage::slot_btnCancel()
{
    if (!m_source || !m_workCopy)
        return;
    m_current = nullptr;
    m_workCopy->copy(m_source);
    slot_AlarmTypeChanged(m_cmbAlarmType->currentIndex());
}
