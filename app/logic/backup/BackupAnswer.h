#pragma once

#include <QByteArray>

// Reading the backup program's one-line answers from what the link received.

// An answer longer than this without its line feed is not an answer.
constexpr int kBackupAnswerMaxBytes = 256;

enum BackupAnswerLine { BACKUP_LINE_INCOMPLETE, BACKUP_LINE_READY, BACKUP_LINE_TOO_LONG };

// Takes the first line (with its line feed) out of pending into line. A line,
// or a rest without line feed, longer than kBackupAnswerMaxBytes is no
// answer: BACKUP_LINE_TOO_LONG, and pending is cleared.
BackupAnswerLine TakeBackupAnswerLine(QByteArray &pending, QByteArray &line);

// The command (BackupCommand) an answer line names, read up to its first zero
// byte; a line that names none counts as the start command.
int BackupAnswerCommand(const QByteArray &line);
