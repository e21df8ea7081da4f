/*
 * Stands in for the real renderer and turns what the decode channels do into lists a test can
 * compare. Calls are noted as text in the order they come, and pictures are kept as hashes under
 * their window handle. Channels may call from their own threads while a test reads, so one mutex
 * guards the lists and the readers return copies. The picture size must be set before the first
 * picture, because the hashing takes its plane sizes from it.
 */
#pragma once
// A picture renderer for the logic tests: records what the decode channels
// ask of it, and per window the MD5 of each picture in I420 form (U before
// V, as ffmpeg writes it).
#include "DecodeChannel.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace logictest {

class RecordingRenderer : public IWndRenderer
{
public:
    void addWindow(_WNDINFO *wnd) override { Note("add", wnd); }
    void play(_WNDINFO *wnd) override { Note("play", wnd); }
    void pause(_WNDINFO *wnd, int flag) override { Note(flag ? "pause" : "pause0", wnd); }
    int stop(_WNDINFO *wnd) override
    {
        Note("stop", wnd);
        return 0;
    }
    void removeWindow(_WNDINFO *wnd) override { Note("remove", wnd); }
    int SetDataWidthHeight(_WNDINFO *, int width, int height) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_width = width;
        m_height = height;
        return 0;
    }
    int inputData(_WNDINFO *wnd, const char *picture, int size) override
    {
        const size_t luma = static_cast<size_t>(m_width) * m_height;
        // Each chroma plane has half the width and half the height: 704 by 576 gives 405504 luma
        // bytes and 101376 for each chroma plane. The picture buffer must hold all three planes.
        const size_t chroma = luma / 4;
        QCryptographicHash md5(QCryptographicHash::Md5);
        md5.addData(QByteArrayView(picture, static_cast<qsizetype>(luma)));
        // The input has V directly after the luma, so the last plane is hashed before the middle
        // one to get the U, V order.
        md5.addData(QByteArrayView(picture + luma + chroma, static_cast<qsizetype>(chroma)));
        md5.addData(QByteArrayView(picture + luma, static_cast<qsizetype>(chroma)));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures[wnd->hWnd].push_back(md5.result().toHex().toStdString());
        m_sizes.push_back(size);
        return 0;
    }
    void SetDisplayRegion(_WNDINFO *wnd, QPoint, QPoint, bool on) override { Note(on ? "region" : "region0", wnd); }
    void RectangleRegion(_WNDINFO *wnd, QPoint, QPoint) override { Note("rectangle", wnd); }

    std::vector<std::string> Pictures(void *widget)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Asking for a window that got no picture creates an empty entry and returns an empty
        // list.
        return m_pictures[widget];
    }
    size_t PictureCount(void *widget)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures[widget].size();
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void Note(const char *what, _WNDINFO *wnd)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The entry is the call's name and the handle as a decimal number, so handle 0x42 gives
        // "play:66".
        m_calls.push_back(std::string(what) + ":" + std::to_string(reinterpret_cast<uintptr_t>(wnd->hWnd)));
    }
    std::mutex m_mutex;
    int m_width = 0;
    int m_height = 0;
    std::map<void *, std::vector<std::string>> m_pictures;
    std::vector<int> m_sizes;
    std::vector<std::string> m_calls;
};

} // namespace logictest
