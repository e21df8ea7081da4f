#pragma once

#include "PluginCodes.h"

#include <QDateTime>
#include <QPoint>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class CDecodeChannel;

// One live stream of one device channel: a live decode port on the play
// plug-in of the device's family, the device stream that feeds it, and the
// panes attached to the port. It records the stream into a local file and
// passes snapshots, sound, volume, colour and region operations to its port.
//
// The live view module creates, owns and destroys sessions and serialises
// every call below (its session mutex), but for OpenVideo: that waits for
// the device, so the module runs it without the mutex on a session it has
// marked opening, which no other thread touches until the mark is cleared.
// Only the data callback runs on the plug-in's stream thread. Frames reach
// the session through a callback gate, so once the stream is stopped no
// frame in flight reaches it.
class CRealPlaySession
{
public:
    // The local time now (recording and snapshot names, record times).
    using Clock = std::function<QDateTime()>;
    // The failure of an open that has no plug-in code of its own.
    static constexpr int kOpenFailed = -10009;

    CRealPlaySession(long devId, int channel, Clock clock = Clock());
    // Stops a running stream (and its recording) first.
    ~CRealPlaySession();
    CRealPlaySession(const CRealPlaySession &) = delete;
    CRealPlaySession &operator=(const CRealPlaySession &) = delete;

    long DevId() const { return m_devId; }
    int Channel() const { return m_channel; }
    long PlayHandle() const { return m_playHandle; }
    bool IsStreaming() const { return m_playHandle != 0; }
    int Port() const { return m_port; }
    int StreamType() const { return m_streamType; }
    void SetStreamType(int type) { m_streamType = type; }
    // Set while OpenVideo runs outside the module's mutex.
    bool IsOpening() const { return m_opening; }
    void SetOpening(bool opening) { m_opening = opening; }

    // Takes the lowest free live port, opens it and starts the device
    // stream with pane attached: 0, kOpenFailed, or the plug-in's error (a
    // negative code when it gave none).
    int OpenVideo(void *pane, void *nativeWindow, int wndNo);
    // With a pane: detaches it and returns the panes left, stopping the
    // stream when none is left. Without: stops the stream and detaches every
    // pane; 0. A recording still running when the stream stops is ended.
    int CloseVideo(void *pane, void *second);
    // Attaches a pane to the running stream's port.
    void AddHWnd(void *pane, void *nativeWindow);
    void ReplaceViewPane(void *detach, void *attach);
    bool IsHWndExist(void *pane);
    int WndSize();

    // Records into the manual-recording folder (format 1 AVI, other H.264,
    // -1 the last format): false when there is no port or device record,
    // when the name or folder does not fit the stop notification's fields,
    // or when the port refuses.
    bool StartLocalRecord(int format);
    void StopLocalRecord();
    bool IsRecording() const { return m_recording; }
    int64_t RecordStart() const { return m_recordStart; }
    int64_t RecordEnd() const { return m_recordEnd; }
    const QString &RecordFileName() const { return m_recordFile; }
    const QString &RecordFolder() const { return m_recordFolder; }

    bool CapturePicture(const char *path, int format);
    // Whether the port has shown a picture of this stream.
    bool HasShownPicture() const;
    bool OpenSound();
    bool GetVoice(int &level);
    bool SetVoice(int level);
    bool GetColor(int &brightness, int &contrast, int &saturation, int &hue);
    bool AdjustColor(int brightness, int contrast, int saturation, int hue);
    void DrawRectangle(void *pane, QPoint from, QPoint to);
    void RegionEnlarge(void *pane, QPoint from, QPoint to, bool on);
    bool ChangeShowType(int showType, const char *svacText, void *first, void *second);

    static void RealDataCallBack(unsigned long playHandle, unsigned long dataType, const unsigned char *data,
                                 unsigned long length, unsigned long user);

private:
    CDecodeChannel *DecodeChannel() const;
    // The channel of the port when it is opened, else null.
    CDecodeChannel *OpenedChannel() const;
    void StopStream();
    void ResetInfo();
    QDateTime Now() const;

    const long m_devId;
    const int m_channel;
    const Clock m_clock;
    long m_playHandle = 0;
    int m_streamType = 0;
    bool m_opening = false;
    // Read by the data callback while the stream runs.
    std::atomic<int> m_port{-1};
    bool m_recording = false;
    int64_t m_recordStart = 0;
    int64_t m_recordEnd = 0;
    QString m_recordFile;
    QString m_recordFolder;
    int m_recordFormat = 0;
    PluginFamily m_family = PluginFamily::Own;
    long m_loginHandle = 0;
    unsigned long m_gate = 0;
};
