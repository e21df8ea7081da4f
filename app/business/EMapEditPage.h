#pragma once

#include <QWidget>

// The e-map editor page. Not built yet: an empty page that asks whether to
// save when it is told its map changed.
class CEMapEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit CEMapEditPage(QWidget *parent = nullptr);

    void setMapChanged(bool changed) { m_changed = changed; }

public slots:
    // Asks whether the changed map is to be saved; nothing when unchanged.
    void onShowWaringMesaage();

private:
    bool m_changed = false;
};
