#pragma once

#include "Reason.h"

#include <QPointer>
#include <QWidget>

#include <map>

class CGridPanel;
class CGridPanelItem;
namespace wdkit {
class FormResizer;
}
class QScrollArea;
namespace tinyxml2 { class XMLDocument; }

// The TV-wall drawing area: the monitor grid inside a resizable wall frame,
// and the map of which decoder sits on which monitor (one monitor per
// decoder), kept in the operator's TVWall.xml. GUI thread only.
class CTVWall : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWallWidth = 800;
    static constexpr int kWallHeight = 600;

    explicit CTVWall(QWidget *parent = nullptr);
    ~CTVWall() override;

    CGridPanel *grid() const { return m_grid; }
    wdkit::FormResizer *wallFrame() const { return m_frame; }

    bool holdsDecoder(unsigned long decoderId) const;
    // The monitor a decoder sits on, or null.
    CGridPanelItem *decoderMonitor(unsigned long decoderId) const;
    // Decoder id to its monitor (a CGridPanelItem; null once deleted).
    const std::map<unsigned long, QPointer<QObject>> &decoders() const { return m_decoders; }

    // Publishes the decoder map to the store (CDataCenter::m_tvWallDecoders).
    void saveDecoderSetting();

    // Reads the layout file into the panel (built empty just before): 0 when
    // every monitor was read, -1 without a TVWALL root, -401 when the root or
    // a monitor lacks a required attribute (the monitors read so far stay),
    // -102 for a missing or unreadable file. A monitor that would overlap one
    // already placed or reach outside the wall is skipped. A file with more
    // monitors than a wall holds (TVWallFile::kMostMonitors) builds none: it
    // is moved aside as a damaged file (TVWallFile::kTooManyMonitors, keptAs
    // telling where it went). The decoder map is published afterwards unless
    // the file could not be read at all.
    int loadFromXML(const QString &fileName, QString *keptAs = nullptr);
    // Publishes the decoder map, then writes the layout file whole (a
    // temporary file renamed over it). False, with a reason in error, when it
    // could not be written; the previous file then stays as it was.
    bool savetoXML(const QString &fileName, CReason *error = nullptr);

    void changeEditMode(bool edit);
    void setShowMessage(const QString &text, int decoderId, int screen);
    // The decoder's monitors show count screens (1 or 4; other counts one
    // screen with the toggle off); count 0, or none, takes the division the
    // store records for the decoder.
    void changeScreenNum(unsigned long decoderId, int count = 0);

public slots:
    // A decoder dropped on a monitor: its former monitor loses it.
    void onDecoderSeted(unsigned long newId, unsigned long oldId, CGridPanelItem *monitor);
    // Drops the entries of a removed or destroyed monitor.
    void forgetMonitor(QObject *monitor);

signals:
    void channelFocused(int decoderId, int screen);
    void screenNumChanged(unsigned long decoderId, int count);

private:
    int ReadWall(const tinyxml2::XMLDocument &doc);

    QScrollArea *m_scroll;
    wdkit::FormResizer *m_frame;
    CGridPanel *m_grid;
    // Held as QObject: a monitor being destroyed is no CGridPanelItem any more.
    std::map<unsigned long, QPointer<QObject>> m_decoders;
};
