#include "EditMapSources.h"

#include "ui_EditMapSources.h"

#include "DialogFolders.h"
#include "InitLanguage.h"
#include "MapInfoFile.h"
#include "OperatorPicture.h"
#include "Seams.h"
#include "controls/TipsDlg.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>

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

CEditMapSources::Placed CEditMapSources::Place(const QString &path, const QString &mapsFolder)
{
    Placed placed;
    placed.checked = OperatorPicture::Check(path);
    if (placed.checked.outcome == OperatorPicture::Outcome::TooLarge)
        return placed;
    const QFileInfo source(path);
    const QString target = source.isFile() && source.isReadable() && QDir().mkpath(mapsFolder)
        ? CopyTarget(path, mapsFolder)
        : QString();
    const QString targetPath = target.isEmpty() ? QString() : CMapInfoFile::PicturePathIn(mapsFolder, target);
    bool copied = !targetPath.isEmpty();
    if (copied && QFileInfo(targetPath) != source)
        copied = QFile::copy(path, targetPath);
    if (copied)
        placed.target = target;
    return placed;
}

CEditMapSources::Placed CEditMapSources::placeOffTheWindowsThread(const QString &path, const QString &mapsFolder)
{
    Placed placed;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&placed, path, mapsFolder] { placed = Place(path, mapsFolder); }));
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Neither taken again nor closed while it runs.
    const QList<QWidget *> controls{ui->ok, ui->cancel, ui->browse};
    for (QWidget *control : controls)
        control->setEnabled(false);
    m_placing = true;
    worker->start();
    loop.exec();
    worker->wait();
    m_placing = false;
    for (QWidget *control : controls)
        control->setEnabled(true);
    return placed;
}

void CEditMapSources::reject()
{
    if (!m_placing)
        QDialog::reject();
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
    // Refused before it is copied: the maps could never show it. Its header
    // and its copy are read off the GUI thread, so that a file on a slow disk
    // never stops the window; the dialog takes nothing meanwhile.
    const Placed placed = placeOffTheWindowsThread(path, CMapInfoFile::MapsFolder());
    if (placed.checked.outcome == OperatorPicture::Outcome::TooLarge) {
        TipsDlg::Warn(nullptr, OperatorPicture::TooLargeText(placed.checked));
        return;
    }
    if (placed.target.isEmpty()) {
        // The dialog stays open; nothing is added.
        tell(QT_TR_NOOP("Tip.The picture could not be copied!"));
        return;
    }
    m_strImage = placed.target;
    accept();
}
