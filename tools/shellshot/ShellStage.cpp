#include "ShellStage.h"

#include "AdminSetup.h"
#include "AppPaths.h"
#include "InitLanguage.h"
#include "UiFont.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

bool CopyTree(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isDir())
        return false;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace

CShellStage::CShellStage(const QString &from)
{
    const QDir source(from);
    const QDir root(m_tree.path());
    m_ok = m_tree.isValid() && CopyTree(source.filePath(QStringLiteral("Resources")), root.filePath(QStringLiteral("Resources")))
        && CopyTree(source.filePath(QStringLiteral("Language")), root.filePath(QStringLiteral("Language")))
        && CopyTree(source.filePath(QStringLiteral("bin/SDK")), root.filePath(QStringLiteral("bin/SDK")))
        && root.mkpath(QStringLiteral("User"));
    if (!m_ok)
        return;
    CAppPaths::SetAppDir(root.filePath(QStringLiteral("bin")));
    m_password = QString::number(QRandomGenerator::system()->generate64(), 36);
    m_ok = AdminSetup::InstallAdministrator(m_password) == AdminSetup::SETUP_OK;
    CInitLanguage::Instance()->Init(QString());
    CInitLanguage::Instance()->SetCurInterfaceSolution(QString());
    // As the application does before its first window.
    UiFont::InstallChineseFallback();
}

CShellStage::~CShellStage()
{
    CAppPaths::SetAppDir(QString());
}
