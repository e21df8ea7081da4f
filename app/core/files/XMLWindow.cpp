/*
 * Keeps a pane's channels in display order with two independent positions into them: a list cursor
 * for plain walks and m_cycle for the tour. Removing a channel corrects both positions; clearing
 * the list puts both back to the start.
 */
#include "XMLWindow.h"

XMLChannel *XMLWindow::addChannel(int64_t deviceId, int channel, int subStream, int timeSpan, int presetPos)
{
    m_channels.push_back(std::make_unique<XMLChannel>(deviceId, channel, subStream, timeSpan, presetPos));
    return m_channels.back().get();
}

int XMLWindow::addChannel(std::unique_ptr<XMLChannel> channel)
{
    if (!channel)
        return -1;
    m_channels.push_back(std::move(channel));
    return 0;
}

int XMLWindow::delChannel(int64_t deviceId, int channel)
{
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i]->m_deviceId == deviceId && m_channels[i]->m_channel == channel) {
            m_channels.erase(m_channels.begin() + static_cast<std::ptrdiff_t>(i));
            m_cursor.Removed(i);
            // Keeps m_cycle on the same channel, or just before the successor when that channel
            // itself goes: at 2, removing index 1 or 2 gives 1, and the next advance returns the
            // channel that followed.
            if (static_cast<int>(i) <= m_cycle)
                --m_cycle;
            return 0;
        }
    }
    return -1;
}

void XMLWindow::clearChannels()
{
    m_channels.clear();
    ResetXmlWindow();
}

XMLChannel *XMLWindow::firstChannel()
{
    return m_cursor.First(m_channels);
}

XMLChannel *XMLWindow::nextChannel()
{
    return m_cursor.Next(m_channels);
}

XMLChannel *XMLWindow::cycleNextChannel(int advance)
{
    if (m_channels.empty())
        return nullptr;
    if (advance != 0 && m_cycle >= 0 && static_cast<std::size_t>(m_cycle + 1) < m_channels.size())
        return m_channels[++m_cycle].get();
    m_cycle = 0;
    return m_channels.front().get();
}

void XMLWindow::ResetXmlWindow()
{
    m_cursor.Reset();
    m_cycle = -1;
}

std::unique_ptr<XMLWindow> XMLWindow::clone() const
{
    // Only the pane number and the channels are copied; both positions start fresh.
    auto window = std::make_unique<XMLWindow>(m_windowNo);
    for (const auto &channel : m_channels)
        window->m_channels.push_back(channel->clone());
    return window;
}
