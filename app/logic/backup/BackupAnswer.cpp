/*
 * Cuts one line off the received bytes, then reads the command from its text.
 */
#include "BackupAnswer.h"

#include "BackupCommand.h"

#include <QString>

BackupAnswerLine TakeBackupAnswerLine(QByteArray &pending, QByteArray &line)
{
    const qsizetype end = pending.indexOf('\n');
    // A line feed at index 255 ends a line of 256 bytes, which passes; at index 256 it is refused,
    // as are 257 bytes without one.
    if ((end < 0 && pending.size() > kBackupAnswerMaxBytes) || end >= kBackupAnswerMaxBytes) {
        pending.clear();
        return BACKUP_LINE_TOO_LONG;
    }
    if (end < 0)
        return BACKUP_LINE_INCOMPLETE;
    line = pending.left(end + 1);
    pending.remove(0, end + 1);
    return BACKUP_LINE_READY;
}

int BackupAnswerCommand(const QByteArray &line)
{
    const qsizetype zero = line.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? line : line.left(zero));
    int command = BACKUP_CMD_START;
    ParaseData(text, command);
    return command;
}
