/*
 * Lays out the monitor grid in a resizable frame inside a scroll area and keeps the map from
 * decoder to monitor. Drops reach onDecoderSeted, removed monitors reach forgetMonitor, and
 * saveDecoderSetting hands the result to the data store, which is not updated before that call.
 */
#include "TVWall.h"

#include "DataCenter.h"
#include "FormResizer.h"
#include "GridPanel.h"
#include "GridPanelItem.h"

#include <QScrollArea>
#include <QVBoxLayout>

CTVWall::CTVWall(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTVWall"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("wallScroll"));
    m_frame = new FormResizer;
    m_frame->setObjectName(QStringLiteral("wallFrame"));
    m_grid = new CGridPanel(this);
    m_frame->setFormWindow(m_grid);
    m_frame->resize(kWallWidth, kWallHeight);
    // The scroll area takes ownership of the frame, which is why the frame is made without a
    // parent.
    m_scroll->setWidget(m_frame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    connect(m_grid, &CGridPanel::channelFocused, this, &CTVWall::channelFocused);
}

// The monitors report their end to this wall: let them go while it is whole.
CTVWall::~CTVWall() { delete m_scroll; }

bool CTVWall::holdsDecoder(unsigned long decoderId) const { return m_decoders.count(decoderId) != 0; }

// Can return null while holdsDecoder is true: the entry of a deleted monitor remains until
// forgetMonitor drops it.
CGridPanelItem *CTVWall::decoderMonitor(unsigned long decoderId) const
{
    auto it = m_decoders.find(decoderId);
    return it == m_decoders.end() ? nullptr : static_cast<CGridPanelItem *>(it->second.data());
}

// If decoder 7 moves from monitor A to B, which held 5, A is cleared, the entries for 7 and 5 go,
// and 7 then points to B. A newId of 0 only removes the old decoder.
void CTVWall::onDecoderSeted(unsigned long newId, unsigned long oldId, CGridPanelItem *monitor)
{
    auto held = m_decoders.find(newId);
    if (held != m_decoders.end()) {
        if (held->second && held->second.data() != monitor)
            static_cast<CGridPanelItem *>(held->second.data())->setcurrentDevID(0);
        m_decoders.erase(held);
    }
    m_decoders.erase(oldId);
    if (newId != 0)
        m_decoders[newId] = monitor;
}

void CTVWall::forgetMonitor(QObject *monitor)
{
    for (auto it = m_decoders.begin(); it != m_decoders.end();) {
        // A monitor being destroyed may already read as null here, so null entries are dropped
        // along with exact matches.
        if (!it->second || it->second.data() == monitor)
            it = m_decoders.erase(it);
        else
            ++it;
    }
}

void CTVWall::saveDecoderSetting()
{
    // Built separately and then swapped in whole, so decoders taken off the wall vanish from the
    // store too.
    std::map<uint64_t, QPointer<QObject>> published;
    for (const auto &[decoderId, monitor] : m_decoders) {
        if (monitor)
            published.emplace(decoderId, monitor);
    }
    CDataCenter::Instance()->m_tvWallDecoders = std::move(published);
}

void CTVWall::changeEditMode(bool edit)
{
    m_grid->changeEditMode(edit);
    m_frame->setState(edit ? SelectionHandleActive : SelectionHandleOff);
}

void CTVWall::setShowMessage(const QString &text, int decoderId, int screen)
{
    m_grid->setShowMessage(text, decoderId, screen);
}

void CTVWall::changeScreenNum(unsigned long decoderId, int count)
{
    m_grid->changeScreenNum(decoderId, count != 0 ? count : CDataCenter::Instance()->GetDisplaySplit(decoderId));
}
