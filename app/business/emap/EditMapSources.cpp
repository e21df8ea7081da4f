#include "EditMapSources.h"

#include "ui_EditMapSources.h"

#include "DialogFolders.h"
#include "InitLanguage.h"
#include "MapInfoFile.h"
#include "OperatorPicture.h"
#include "RegularFile.h"
#include "Seams.h"
#include "controls/TipsDlg.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <atomic>
#include <mutex>

namespace {

// Names tried for a copy before giving up.
constexpr int kMaxCopyNameTries = 1000;
// A copy is made in pieces of this size, so that giving it up stops it soon.
constexpr qint64 kCopyPieceBytes = 1 << 20;

// Copies the open file into a new file at target, piece by piece, until it
// ends or stop is set, and gives the copy the permissions the picture has;
// false, with nothing left at target, when it could not be made whole.
bool CopyInPieces(QFile &from, QFileDevice::Permissions permissions, const QString &target,
                  const std::atomic<bool> &stop)
{
    QFile to(target);
    // Never over a file that appeared since its name was found free.
    if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const qint64 size = from.size();
    QByteArray piece(int(kCopyPieceBytes), Qt::Uninitialized);
    qint64 copied = 0;
    bool whole = false;
    while (!stop.load()) {
        const qint64 read = from.read(piece.data(), piece.size());
        if (read <= 0) {
            whole = read == 0;
            break;
        }
        if (to.write(piece.constData(), read) != read)
            break;
        copied += read;
        CSeams::CopyWatch().Copied(copied, size);
    }
    to.close();
    if (whole && !stop.load() && to.error() == QFileDevice::NoError) {
        to.setPermissions(permissions);
        return true;
    }
    to.remove();
    return false;
}

} // namespace

// A placement and the thread that makes it. The dialog waits for it in an
// event loop, and may give it up at any moment; the thread then removes what
// it made, and hands nothing back.
struct CEditMapSources::Placement
{
    std::atomic<bool> givenUp{false};
    std::mutex mutex;
    // Guarded by mutex: the loop the dialog waits in, null once given up;
    // whether the placement has ended, and what it placed.
    QEventLoop *waiting = nullptr;
    bool ended = false;
    Placed placed;
};

CEditMapSources::CEditMapSources(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui_CEditMapSources>())
{
    ui->setupUi(this);
    ui->filepath->setEnabled(false);
    Translation();
}

CEditMapSources::~CEditMapSources()
{
    giveUpPlacement();
}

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

// On the placement's own thread.
void CEditMapSources::Place(const std::shared_ptr<Placement> &placement, const QString &path,
                            const QString &mapsFolder)
{
    Placed placed;
    const std::atomic<bool> &givenUp = placement->givenUp;
    placed.checked = OperatorPicture::Check(path);
    QFile source(path);
    const bool taken = placed.checked.outcome != OperatorPicture::Outcome::TooLarge && !givenUp.load()
        && RegularFile::OpenToRead(source) && QDir().mkpath(mapsFolder);
    const QString target = taken ? CopyTarget(path, mapsFolder) : QString();
    const QString targetPath = target.isEmpty() ? QString() : CMapInfoFile::PicturePathIn(mapsFolder, target);
    if (!targetPath.isEmpty()) {
        if (QFileInfo(targetPath) == QFileInfo(path)) {
            placed.target = target;
        } else if (CopyInPieces(source, QFileInfo(path).permissions(), targetPath, givenUp)) {
            placed.target = target;
            placed.made = targetPath;
        }
    }
    source.close();
    {
        std::lock_guard<std::mutex> lock(placement->mutex);
        if (placement->givenUp.load()) {
            if (!placed.made.isEmpty())
                QFile::remove(placed.made);
        } else {
            placement->placed = placed;
            placement->ended = true;
            // Queued: the loop may not have started yet.
            if (placement->waiting)
                QMetaObject::invokeMethod(placement->waiting, &QEventLoop::quit, Qt::QueuedConnection);
        }
    }
}

bool CEditMapSources::placeOffTheWindowsThread(const QString &path, const QString &mapsFolder, Placed *placed)
{
    QEventLoop loop;
    auto placement = std::make_shared<Placement>();
    placement->waiting = &loop;
    m_placement = placement;
    // Not taken again meanwhile; Cancel stays.
    const QList<QWidget *> controls{ui->ok, ui->browse};
    for (QWidget *control : controls)
        control->setEnabled(false);
    // Its own thread, which nothing waits for: a read of a disk that does
    // not answer holds neither the dialog nor the program's quit.
    CSeams::Threads().Start([placement, path, mapsFolder] { Place(placement, path, mapsFolder); });
    loop.exec();
    for (QWidget *control : controls)
        control->setEnabled(true);
    bool ended = false;
    bool givenUp = false;
    {
        std::lock_guard<std::mutex> lock(placement->mutex);
        placement->waiting = nullptr;
        givenUp = placement->givenUp.load();
        ended = placement->ended && !givenUp;
        if (ended)
            *placed = placement->placed;
    }
    // The loop also ends when the program quits: given up as by Cancel.
    if (!ended && !givenUp)
        reject();
    m_placement.reset();
    return ended;
}

void CEditMapSources::giveUpPlacement()
{
    const std::shared_ptr<Placement> placement = m_placement;
    if (!placement)
        return;
    std::lock_guard<std::mutex> lock(placement->mutex);
    placement->givenUp = true;
    // Ended before its answer was taken: what it made is this call's to
    // remove.
    if (placement->ended && !placement->placed.made.isEmpty())
        QFile::remove(placement->placed.made);
    placement->ended = false;
    if (placement->waiting) {
        placement->waiting->quit();
        placement->waiting = nullptr;
    }
}

void CEditMapSources::reject()
{
    giveUpPlacement();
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
    // never stops the window; the dialog takes nothing but Cancel meanwhile.
    Placed placed;
    if (!placeOffTheWindowsThread(path, CMapInfoFile::MapsFolder(), &placed))
        return;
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
