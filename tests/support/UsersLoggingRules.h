#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <vector>

namespace wdtest {

// The logging rules a user may have set for a program a test starts: none
// beyond the test's own environment, rules in QT_LOGGING_RULES that turn on
// the file layer's damaged-file line among others, and a rules file of the
// user's own (QT_LOGGING_CONF) that turns on every line of the program. A
// line the program leaves out stays out under each; Qt weighs both above
// the rules the program sets for itself.
class UsersLoggingRules {
public:
    struct Row {
        const char *what;
        QProcessEnvironment env; // the test's environment with the user's rules
    };

    UsersLoggingRules()
    {
        const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
        m_rows.push_back({"the test's own logging rules", own});
        QProcessEnvironment rules = own;
        rules.insert(QStringLiteral("QT_LOGGING_RULES"),
                     QStringLiteral("*.debug=true;wd.files.damaged.warning=true"));
        m_rows.push_back({"QT_LOGGING_RULES turning the damaged-file line on", rules});
        const QString file = m_dir.filePath(QStringLiteral("qtlogging.ini"));
        QFile ini(file);
        m_made = m_dir.isValid() && ini.open(QIODevice::WriteOnly) && ini.write("[Rules]\nwd.*=true\n") > 0;
        ini.close();
        QProcessEnvironment conf = own;
        conf.insert(QStringLiteral("QT_LOGGING_CONF"), file);
        m_rows.push_back({"a rules file of the user's turning every line of the program on", conf});
    }

    // False when the rules file could not be written.
    bool Made() const { return m_made; }
    const std::vector<Row> &Rows() const { return m_rows; }

private:
    QTemporaryDir m_dir;
    bool m_made = false;
    std::vector<Row> m_rows;
};

} // namespace wdtest
