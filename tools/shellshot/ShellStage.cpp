/*
 * Copies a staged tree into a temporary folder, points the application at the copy and installs an
 * administrator there. The constructor does all of this, and IsValid tells the result. The
 * application's folder is a global setting that both constructor and destructor change, so stages
 * must not overlap.
 */
#include "ShellStage.h"
#include "TreeCopy.h"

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
    return wdtest::CopyTree(from, to, [](const QString &source, const QString &target) {
        return QFile::copy(source, target);
    });
}

} // namespace

CShellStage::CShellStage(const QString &from)
{
    const QDir source(from);
    const QDir root(m_tree.path());
    // Stops at the first failure. User is made new, not copied from the source.
    m_ok = m_tree.isValid() && CopyTree(source.filePath(QStringLiteral("Resources")), root.filePath(QStringLiteral("Resources")))
        && CopyTree(source.filePath(QStringLiteral("Language")), root.filePath(QStringLiteral("Language")))
        && CopyTree(source.filePath(QStringLiteral("bin/SDK")), root.filePath(QStringLiteral("bin/SDK")))
        && root.mkpath(QStringLiteral("User"));
    if (!m_ok)
        return;
    CAppPaths::SetAppDir(root.filePath(QStringLiteral("bin")));
    // 64 random bits in base 36 give at most 13 characters.
    m_password = QString::number(QRandomGenerator::system()->generate64(), 36);
    m_ok = AdminSetup::InstallAdministrator(m_password) == AdminSetup::SETUP_OK;
    CInitLanguage::Instance()->Init(QString());
    CInitLanguage::Instance()->SetCurInterfaceSolution(QString());
    // As the application does before its first window.
    UiFont::InstallChineseFallback();
}

CShellStage::~CShellStage()
{
    // Runs before the member m_tree removes the temporary folder.
    CAppPaths::SetAppDir(QString());
}
