#pragma once

// A scripted host for the window: answers gets from records it keeps by code
// and channel, records every call, and answers sets with a chosen result.
// The user value is the host's address, as the real host passes itself.
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "TipsDlg.h"

#include <QByteArray>
#include <QDialog>
#include <QLabel>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <cstring>
#include <vector>

struct ConfCall {
    char kind; // 'g' or 's'
    long code;
    int channel;
    bool operator==(const ConfCall &o) const { return kind == o.kind && code == o.code && channel == o.channel; }
};

class ConfTestHost {
public:
    QMap<QPair<long, int>, QByteArray> records; // copied into the output on a get
    QMap<long, int> getResults;                 // default 0
    int setResult = 0;
    std::vector<ConfCall> calls;
    QByteArray lastSet;

    ConfTestHost() { Install(); }
    ~ConfTestHost() { wdconf::ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0); }

    void Install()
    {
        wdconf::ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&ConfTestHost::Get),
                                                 reinterpret_cast<void *>(&ConfTestHost::Set),
                                                 reinterpret_cast<unsigned long>(this));
    }

    void SetAbility(std::initializer_list<int> bytes)
    {
        QByteArray ability(wdconf::kDevAbilityBytes, '\0');
        for (int b : bytes)
            ability[b] = 1;
        records[{110, 0}] = ability;
    }
    void SetSummary(int channels, int alarmIn, int digital)
    {
        QByteArray summary(wdconf::kDeviceSummaryBytes, '\0');
        const int values[5] = {channels, alarmIn, 0, 0, digital};
        std::memcpy(summary.data(), values, sizeof values);
        records[{0, -1}] = summary;
    }

    static int Get(long code, int channel, void *, void *output, unsigned long user, unsigned long)
    {
        auto *host = reinterpret_cast<ConfTestHost *>(user);
        host->calls.push_back({'g', code, channel});
        const QByteArray record = host->records.value({code, channel});
        if (!record.isEmpty())
            std::memcpy(output, record.constData(), static_cast<size_t>(record.size()));
        return host->getResults.value(code, 0);
    }
    static int Set(long code, int channel, void *record, unsigned long user, unsigned long)
    {
        auto *host = reinterpret_cast<ConfTestHost *>(user);
        host->calls.push_back({'s', code, channel});
        host->lastSet = QByteArray(static_cast<const char *>(record), 16);
        return host->setResult;
    }
};

// The message of a save refused because its entry was not read, as a test
// without a language file shows it.
inline QString ConfNotReadText(const QString &entry)
{
    return QStringLiteral("Config.tip.%1 was not read, nothing was sent").arg(entry);
}

// Answers every library message box with OK and keeps its texts.
class ConfBoxRecorder : public wdconf::IConfModalRunner {
public:
    QStringList texts;
    ConfBoxRecorder() { wdconf::SetConfModalRunner(this); }
    ~ConfBoxRecorder() override { wdconf::SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        auto &box = static_cast<wdconf::TipsDlg &>(dialog);
        texts << box.TextLabel()->text();
        return 1;
    }
};
