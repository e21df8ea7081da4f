#include "EditMapSources.h"

#include "ui_EditMapSources.h"

#include "DialogFolders.h"
#include "InitLanguage.h"
#include "MapInfoFile.h"
#include "OperatorPicture.h"
#include "Seams.h"
#include "controls/TipsDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Names tried for a copy before giving up.
constexpr int kMaxCopyNameTries = 1000;

} // namespace

CEditMapSources::CEditMapSources(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui_CEditMapSources>())
{
    ui->setupUi(this);
    ui->filepath->setEnabled(false);
    Translation();
}

CEditMapSources::~CEditMapSources() = default;

void CEditMapSources::Translation()
{
    setWindowTitle(Tr("Emap.Add picture"));
    ui->label->setText(Tr("Emap.Picture Path:"));
    ui->browse->setText(Tr("Emap.Browse"));
    ui->label_2->setText(Tr("Emap.Picture Name:"));
    ui->label_3->setText(Tr("Emap.Picture Discribe:"));
    ui->ok->setText(Tr("Emap.OK"));
    ui->cancel->setText(Tr("Emap.Cancel"));
}

void CEditMapSources::on_browse_clicked()
{
    const QString picked =
        CSeams::Files().OpenFileName(this, Tr("Emap.Browse"), DialogFolders::StartIn("map picture"),
                                     Tr("Emap.Images (*.png *.xpm *.jpg *.bmp)"));
    DialogFolders::Chosen("map picture", picked, false);
    ui->filepath->setText(picked);
}

void CEditMapSources::on_cancel_clicked()
{
    reject();
}

void CEditMapSources::tell(const char *key)
{
    TipsDlg::Warn(nullptr, Tr(key));
}

QString CEditMapSources::CopyTarget(const QString &source, const QString &mapsFolder)
{
    const QFileInfo from(source);
    const QString folder = QDir::cleanPath(QFileInfo(mapsFolder).absoluteFilePath());
    if (QDir::cleanPath(from.absolutePath()) == folder)
        return from.fileName();
    const QString fileName = from.fileName();
    if (!QFileInfo::exists(folder + QLatin1Char('/') + fileName))
        return fileName;
    const QString base = from.completeBaseName();
    const QString suffix = from.suffix().isEmpty() ? QString() : QLatin1Char('.') + from.suffix();
    for (int n = 1; n <= kMaxCopyNameTries; ++n) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
    return QString();
}

void CEditMapSources::on_ok_clicked()
{
    const QString path = ui->filepath->text();
    m_strName = ui->mapName->text();
    m_strDesc = ui->description->toPlainText();
    if (path.isEmpty()) {
        tell(QT_TR_NOOP("Tip.The path of picture is empty!"));
        return;
    }
    if (m_strName.isEmpty()) {
        tell(QT_TR_NOOP("Tip.The name of picture is empty!"));
        return;
    }
    // Refused before it is copied: the maps could never show it.
    const OperatorPicture::Picture checked = OperatorPicture::Check(path);
    if (checked.outcome == OperatorPicture::Outcome::TooLarge) {
        TipsDlg::Warn(nullptr, OperatorPicture::TooLargeText(checked));
        return;
    }
    const QString folder = CMapInfoFile::MapsFolder();
    const QFileInfo source(path);
    const QString target = source.isFile() && source.isReadable() && QDir().mkpath(folder)
        ? CopyTarget(path, folder)
        : QString();
    const QString targetPath = target.isEmpty() ? QString() : CMapInfoFile::PicturePath(target);
    bool placed = !targetPath.isEmpty();
    if (placed && QFileInfo(targetPath) != source)
        placed = QFile::copy(path, targetPath);
    if (!placed) {
        // The dialog stays open; nothing is added.
        tell(QT_TR_NOOP("Tip.The picture could not be copied!"));
        return;
    }
    m_strImage = target;
    accept();
}
