#pragma once

#include <QPointer>
#include <QWidget>

#include <map>

class CGridPanel;
class CGridPanelItem;
class FormResizer;
class QScrollArea;

// The TV-wall drawing area: the monitor grid inside a resizable wall frame,
// and the map of which decoder sits on which monitor (one monitor per
// decoder). GUI thread only.
class CTVWall : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWallWidth = 800;
    static constexpr int kWallHeight = 600;

    explicit CTVWall(QWidget *parent = nullptr);
    ~CTVWall() override;

    CGridPanel *grid() const { return m_grid; }
    FormResizer *wallFrame() const { return m_frame; }

    bool holdsDecoder(unsigned long decoderId) const;
    // The monitor a decoder sits on, or null.
    CGridPanelItem *decoderMonitor(unsigned long decoderId) const;
    // Decoder id to its monitor (a CGridPanelItem; null once deleted).
    const std::map<unsigned long, QPointer<QObject>> &decoders() const { return m_decoders; }

    // Publishes the decoder map to the store (CDataCenter::m_tvWallDecoders).
    void saveDecoderSetting();

    void changeEditMode(bool edit);
    void setShowMessage(const QString &text, int decoderId, int screen);
    // count 0 takes the division the store records for the decoder.
    void changeScreenNum(unsigned long decoderId, int count);

public slots:
    // A decoder dropped on a monitor: its former monitor loses it.
    void onDecoderSeted(unsigned long newId, unsigned long oldId, CGridPanelItem *monitor);
    // Drops the entries of a removed or destroyed monitor.
    void forgetMonitor(QObject *monitor);

signals:
    void channelFocused(int decoderId, int screen);
    void screenNumChanged(unsigned long decoderId, int count);

private:
    QScrollArea *m_scroll;
    FormResizer *m_frame;
    CGridPanel *m_grid;
    // Held as QObject: a monitor being destroyed is no CGridPanelItem any more.
    std::map<unsigned long, QPointer<QObject>> m_decoders;
};
