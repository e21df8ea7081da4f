#pragma once

#include <QString>

// The texts of the local link to the backup program. The client sends them
// as commands and the program answers with the text of the state it entered.
enum BackupCommand : int {
    BACKUP_CMD_START = 0,
    BACKUP_CMD_PAUSE = 1,
    BACKUP_CMD_RESUME = 2,
    BACKUP_CMD_QUIT = 3,
    BACKUP_CMD_RESTART = 4,
};

// Sets text to the command text of code (with its line feed); other codes
// leave it unchanged.
void PacketSendData(int code, QString &text);

// Sets code to the command whose text text is; other texts leave it unchanged.
void ParaseData(const QString &text, int &code);
