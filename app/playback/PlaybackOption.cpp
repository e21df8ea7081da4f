#include "PlaybackOption.h"

#include "EladticTitle.h"
#include "ElasticWnd.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyCtrlList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Section titles, top to bottom.
constexpr const char *kPlaybackOptionTitles[CPlaybackOption::kSections] = {
    QT_TR_NOOP("PlayBack.Record Search"), QT_TR_NOOP("PlayBack.Timeline"),     QT_TR_NOOP("PlayBack.Key frame"),
    QT_TR_NOOP("PlayBack.Record list"),   QT_TR_NOOP("PlayBack.Download list"),
};

template <typename T>
T *PlaybackOptionChild(QWidget *parent, const char *name)
{
    auto *child = new T(parent);
    child->setObjectName(QLatin1String(name));
    return child;
}

} // namespace

void Ui_CPlaybackOption::setupUi(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("CPlaybackOption"));
    panel->setWindowTitle(QStringLiteral("Form"));

    searchOption = PlaybackOptionChild<QWidget>(panel, "searchOption");
    auto *searchColumn = new QVBoxLayout(searchOption);
    auto *searchRow = new QHBoxLayout;
    lineEdit = PlaybackOptionChild<QLineEdit>(searchOption, "lineEdit");
    searchBtn = PlaybackOptionChild<QPushButton>(searchOption, "searchBtn");
    searchRow->addWidget(lineEdit, 1);
    searchRow->addWidget(searchBtn);
    searchColumn->addLayout(searchRow);
    treeWidget = PlaybackOptionChild<QTreeWidget>(searchOption, "treeWidget");
    treeWidget->setColumnCount(1);
    treeWidget->header()->hide();
    domainItem = new QTreeWidgetItem(treeWidget);
    regionItem = new QTreeWidgetItem(domainItem);
    searchColumn->addWidget(treeWidget, 1);

    advanceSearchWidget = PlaybackOptionChild<QWidget>(searchOption, "advanceSearchWidget");
    auto *advanced = new QGridLayout(advanceSearchWidget);
    startLabel = PlaybackOptionChild<QLabel>(advanceSearchWidget, "startLabel");
    startTime = PlaybackOptionChild<QTimeEdit>(advanceSearchWidget, "startTime");
    endLabel = PlaybackOptionChild<QLabel>(advanceSearchWidget, "endLabel");
    endTime = PlaybackOptionChild<QTimeEdit>(advanceSearchWidget, "endTime");
    segmentLabel = PlaybackOptionChild<QLabel>(advanceSearchWidget, "segmentLabel");
    comboBox = PlaybackOptionChild<QComboBox>(advanceSearchWidget, "comboBox");
    checkBox = PlaybackOptionChild<QCheckBox>(advanceSearchWidget, "checkBox");
    searchBtn2 = PlaybackOptionChild<QPushButton>(advanceSearchWidget, "searchBtn2");
    advanced->addWidget(startLabel, 0, 0);
    advanced->addWidget(startTime, 0, 1);
    advanced->addWidget(endLabel, 1, 0);
    advanced->addWidget(endTime, 1, 1);
    advanced->addWidget(segmentLabel, 2, 0);
    advanced->addWidget(comboBox, 2, 1);
    advanced->addWidget(checkBox, 3, 0);
    advanced->addWidget(searchBtn2, 3, 1);
    searchColumn->addWidget(advanceSearchWidget);

    keyFrame = PlaybackOptionChild<QWidget>(panel, "keyFrame");
    auto *frameGrid = new QGridLayout(keyFrame);
    sourceLabel = PlaybackOptionChild<QLabel>(keyFrame, "sourceLabel");
    comboBox_2 = PlaybackOptionChild<QComboBox>(keyFrame, "comboBox_2");
    frameStartLabel = PlaybackOptionChild<QLabel>(keyFrame, "frameStartLabel");
    dateTimeEdit = PlaybackOptionChild<QDateTimeEdit>(keyFrame, "dateTimeEdit");
    intervalLabel = PlaybackOptionChild<QLabel>(keyFrame, "intervalLabel");
    comboBox_3 = PlaybackOptionChild<QComboBox>(keyFrame, "comboBox_3");
    pushButton = PlaybackOptionChild<QPushButton>(keyFrame, "pushButton");
    frameGrid->addWidget(sourceLabel, 0, 0);
    frameGrid->addWidget(comboBox_2, 0, 1);
    frameGrid->addWidget(frameStartLabel, 1, 0);
    frameGrid->addWidget(dateTimeEdit, 1, 1);
    frameGrid->addWidget(intervalLabel, 2, 0);
    frameGrid->addWidget(comboBox_3, 2, 1);
    frameGrid->addWidget(pushButton, 3, 1);
}

CPlaybackOption::CPlaybackOption(QWidget *parent) : QWidget(parent)
{
    m_ui.setupUi(this);
    CGlobalAppData *app = CGlobalAppData::Instance();

    m_recordList = new CMyCtrlList(this);
    m_recordList->setObjectName(QStringLiteral("recordList"));
    m_downloadList = new CMyCtrlList(this);
    m_downloadList->setObjectName(QStringLiteral("downloadList"));
    // The timeline section has nothing inside yet.
    QWidget *const bodies[kSections] = {m_ui.searchOption, nullptr, m_ui.keyFrame, m_recordList, m_downloadList};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    for (int i = 0; i < kSections; ++i) {
        m_sections[i] = new CElasticWnd(this);
        m_titles[i] = new CEladticTitle(Tr(kPlaybackOptionTitles[i]), 0);
        m_sections[i]->setTitleWidget(m_titles[i], true);
        if (bodies[i])
            m_sections[i]->setCenterWidget(bodies[i]);
        layout->addWidget(m_sections[i]);
    }
    layout->addStretch(1);

    m_ui.searchBtn->setStyleSheet(
        QStringLiteral("QPushButton{ border:1px;background-image:url(%1)}")
            .arg(app->GetIconPath(QStringLiteral("search"), QStringLiteral("MainWnd"))));
    const QString background =
        app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), CAppSkin::kOemStyleFile);
    setStyleSheet(QStringLiteral("QWidget#keyFrame{%1} QWidget#searchOption{%1}").arg(background));

    translation();
}

CPlaybackOption::~CPlaybackOption() = default;

CElasticWnd *CPlaybackOption::Section(int index) const
{
    return index >= 0 && index < kSections ? m_sections[index] : nullptr;
}

void CPlaybackOption::translation()
{
    // The bars keep their picture look: only their label's text changes.
    for (int i = 0; i < kSections; ++i)
        if (auto *label = m_titles[i]->findChild<QLabel *>())
            label->setText(Tr(kPlaybackOptionTitles[i]));
    m_ui.domainItem->setText(0, Tr("PlayBack.This domain"));
    m_ui.regionItem->setText(0, Tr("PlayBack.Region 0"));
    m_ui.startLabel->setText(Tr("Playback.StartTime"));
    m_ui.endLabel->setText(Tr("Playback.EndTime"));
    m_ui.segmentLabel->setText(Tr("PlayBack.Segment length"));
    m_ui.checkBox->setText(Tr("PlayBack.Alarm recordings"));
    m_ui.searchBtn2->setText(Tr("Playback.Query"));
    m_ui.sourceLabel->setText(Tr("PlayBack.Video source:"));
    m_ui.frameStartLabel->setText(Tr("PlayBack.Start time:"));
    m_ui.intervalLabel->setText(Tr("PlayBack.Sample interval:"));
    m_ui.pushButton->setText(Tr("Playback.Query"));
}
