#pragma once
// A pane's label as the renderer sees it: keeps the MD5 of the 24-bit rows
// of every picture of the awaited size it is handed.
#include "PictureReference.h"
#include "PictureSink.h"

#include <QImage>
#include <QSize>
#include <QWidget>

#include <string>
#include <vector>

namespace logictest {

class PaneLabel : public QWidget, public IPictureSink
{
    Q_OBJECT
    Q_INTERFACES(IPictureSink)
public:
    QSize awaited;
    std::vector<std::string> md5s;
public slots:
    void slot_BufferChange(const QImage &picture) override
    {
        if (picture.size() == awaited)
            md5s.push_back(RowsMd5(picture));
    }
};

} // namespace logictest
