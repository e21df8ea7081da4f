/*
 * Turns a text of paths into table rows and back, with buttons that insert and remove rows in
 * between. The table itself holds the list, so pathList() reads whatever the rows contain now,
 * even after a cancel; the caller goes by the dialog's result. The button slots are connected by
 * setupUi through their names, so a slot and its widget must be renamed together.
 */
#include "PathListEditer.h"

#include "DialogFolders.h"
#include "ui_PathListEditer.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "Seams.h"

#include <QIcon>

CPathListEditer::CPathListEditer(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_CPathListEditer>())
{
    m_ui->setupUi(this);
    const CGlobalAppData *data = CGlobalAppData::Instance();
    m_ui->m_btnPlus->setIcon(QIcon(data->GetIconPath(QStringLiteral("zoomin"), QStringLiteral("MainWnd"))));
    m_ui->m_btnDiv->setIcon(QIcon(data->GetIconPath(QStringLiteral("zoomout"), QStringLiteral("MainWnd"))));
    // The form's own captions are Chinese; the operator reads his language.
    m_ui->m_btnOK->setText(Tr("OK"));
    m_ui->m_btnCancle->setText(Tr("Cancel"));
}

// Defined here because the unique_ptr needs the complete form class to delete it.
CPathListEditer::~CPathListEditer() = default;

void CPathListEditer::setPathList(const QString &text)
{
    // Empty parts are dropped: "/a;;/b;" gives two rows, and pathList() then returns "/a;/b;".
    const QStringList paths = text.split(QLatin1Char(';'), Qt::SkipEmptyParts, Qt::CaseSensitive);
    QTableWidget *table = m_ui->m_pathList;
    // Clearing removes the items but keeps the dimensions, so both counts are set afterwards,
    // before setItem needs the cells.
    table->clear();
    table->setColumnCount(1);
    table->setRowCount(static_cast<int>(paths.size()));
    for (int row = 0; row < paths.size(); ++row)
        table->setItem(row, 0, new QTableWidgetItem(paths[row]));
}

QString CPathListEditer::pathList() const
{
    QString text;
    const QTableWidget *table = m_ui->m_pathList;
    for (int row = 0; row < table->rowCount(); ++row) {
        // A row may have no item at all, hence the null check.
        const QTableWidgetItem *cell = table->item(row, 0);
        if (cell && !cell->text().isEmpty())
            text += cell->text() + QLatin1Char(';');
    }
    return text;
}

void CPathListEditer::on_m_btnPlus_clicked()
{
    const QString dir = CSeams::Files().ExistingDirectory(
        this, Tr("Preview Directory"), DialogFolders::StartIn("recording folder"), QFileDialog::ShowDirsOnly);
    DialogFolders::Chosen("recording folder", dir, true);
    if (dir.isEmpty())
        return;
    QTableWidget *table = m_ui->m_pathList;
    // Without a current row currentRow() is -1, and the directory goes in at the top.
    const int row = qMax(table->currentRow(), 0);
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(dir));
}

void CPathListEditer::on_m_btnDiv_clicked()
{
    QTableWidget *table = m_ui->m_pathList;
    if (table->currentRow() >= 0)
        table->removeRow(table->currentRow());
}

void CPathListEditer::on_m_btnOK_clicked()
{
    accept();
}

void CPathListEditer::on_m_btnCancle_clicked()
{
    reject();
}
