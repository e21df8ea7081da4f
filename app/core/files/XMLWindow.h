#pragma once

#include "ListCursor.h"
#include "XMLChannel.h"

#include <memory>
#include <vector>

// One pane of a tour plan and the channels it cycles through, in order.
class XMLWindow
{
public:
    explicit XMLWindow(int windowNo) : m_windowNo(windowNo) {}

    XMLChannel *addChannel(int64_t deviceId, int channel, int subStream, int timeSpan, int presetPos);
    // Appends, taking ownership: 0, or -1 for null.
    int addChannel(std::unique_ptr<XMLChannel> channel);
    // Removes the first channel of that device and number: 0, or -1 when none.
    int delChannel(int64_t deviceId, int channel);
    void clearChannels();

    XMLChannel *firstChannel();
    XMLChannel *nextChannel();

    // The channel to show next: with advance not 0, the one after the channel
    // last returned (the first once past the last); with 0, or on a fresh
    // cycle, the first. Null for a window without channels.
    XMLChannel *cycleNextChannel(int advance);
    // Both cursors back before the first channel.
    void ResetXmlWindow();

    std::unique_ptr<XMLWindow> clone() const;
    const std::vector<std::unique_ptr<XMLChannel>> &channels() const { return m_channels; }

    int m_windowNo; // pane index 0-63

private:
    std::vector<std::unique_ptr<XMLChannel>> m_channels;
    CListCursor m_cursor;
    int m_cycle = -1; // index of the channel last cycled to; -1 before the first
};
