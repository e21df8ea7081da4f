/*
 * Builds a column of collapsible sections, each a title bar with an optional body, from a designer
 * form and two lists made in code. The constructor pairs kPlaybackOptionTitles with a local array
 * of bodies by index, so both must keep the same order and length. translation runs at the end of
 * the constructor and can be called again later; it needs the title widgets and the form to exist.
 */
#include "PlaybackOption.h"

#include "ui_PlaybackOption.h"

#include "EladticTitle.h"
#include "ElasticWnd.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyCtrlList.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Section titles, top to bottom.
constexpr const char *kPlaybackOptionTitles[CPlaybackOption::kSections] = {
    QT_TR_NOOP("PlayBack.Record Search"), QT_TR_NOOP("PlayBack.Timeline"),     QT_TR_NOOP("PlayBack.Key frame"),
    QT_TR_NOOP("PlayBack.Record list"),   QT_TR_NOOP("PlayBack.Download list"),
};

} // namespace

CPlaybackOption::CPlaybackOption(QWidget *parent) :
    QWidget(parent), m_ui(std::make_unique<Ui_CPlaybackOption>())
{
    m_ui->setupUi(this);
    CGlobalAppData *app = CGlobalAppData::Instance();

    m_recordList = new CMyCtrlList(this);
    m_recordList->setObjectName(QStringLiteral("recordList"));
    m_downloadList = new CMyCtrlList(this);
    m_downloadList->setObjectName(QStringLiteral("downloadList"));
    // The timeline section has nothing inside yet.
    QWidget *const bodies[kSections] = {m_ui->searchOption, nullptr, m_ui->keyFrame, m_recordList,
                                        m_downloadList};

    // With no margins or spacing the sections sit flush against each other, and the stretch added
    // after the loop takes the spare height below them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    for (int i = 0; i < kSections; ++i) {
        m_sections[i] = new CElasticWnd(this);
        m_titles[i] = new CEladticTitle(Tr(kPlaybackOptionTitles[i]), 0);
        m_sections[i]->setTitleWidget(m_titles[i], true);
        // A section without a body still gets its title bar, so the indexes of titles and sections
        // stay in step.
        if (bodies[i])
            m_sections[i]->setCenterWidget(bodies[i]);
        layout->addWidget(m_sections[i]);
    }
    layout->addStretch(1);

    m_ui->searchBtn->setStyleSheet(
        QStringLiteral("QPushButton{ border:1px;background-image:url(%1)}")
            .arg(app->GetIconPath(QStringLiteral("search"), QStringLiteral("MainWnd"))));
    const QString background =
        app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), CAppSkin::kOemStyleFile);
    // Both places of %1 are filled by the one argument. The object name selectors keep the
    // background to these two widgets and off their children.
    setStyleSheet(QStringLiteral("QWidget#keyFrame{%1} QWidget#searchOption{%1}").arg(background));

    translation();
}

CPlaybackOption::~CPlaybackOption() = default;

// An index outside 0 to kSections - 1 gives null.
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
    // The form must provide a top item with at least one child, since neither pointer is tested.
    QTreeWidgetItem *domain = m_ui->treeWidget->topLevelItem(0);
    domain->setText(0, Tr("PlayBack.This domain"));
    domain->child(0)->setText(0, Tr("PlayBack.Region 0"));
    m_ui->startLabel->setText(Tr("Playback.StartTime"));
    m_ui->endLabel->setText(Tr("Playback.EndTime"));
    m_ui->segmentLabel->setText(Tr("PlayBack.Segment length"));
    m_ui->checkBox->setText(Tr("PlayBack.Alarm recordings"));
    m_ui->searchBtn2->setText(Tr("Playback.Query"));
    m_ui->sourceLabel->setText(Tr("PlayBack.Video source:"));
    m_ui->frameStartLabel->setText(Tr("PlayBack.Start time:"));
    m_ui->intervalLabel->setText(Tr("PlayBack.Sample interval:"));
    m_ui->pushButton->setText(Tr("Playback.Query"));
}
