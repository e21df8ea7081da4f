#pragma once

#include <QString>
#include <QTemporaryDir>

// A copy of the staged run-time tree (Resources, Language, bin/SDK) with an
// administrator of a fresh random password, the application pointed at it,
// and Chinese text falling back to a Chinese font as in the application.
class CShellStage
{
public:
    // from: the staged tree's root.
    explicit CShellStage(const QString &from);
    ~CShellStage();

    bool IsValid() const { return m_ok; }
    QString Password() const { return m_password; }

private:
    QTemporaryDir m_tree;
    QString m_password;
    bool m_ok = false;
};
