/*
 * Recognises one extra format name on top of those the base class reports.
 */
#include "MyMimeData.h"

MyMimeData::MyMimeData()
    : m_formats{QStringLiteral("mydata")}
{
}

bool MyMimeData::hasFormat(const QString &mimeType) const
{
    return m_formats.contains(mimeType, Qt::CaseSensitive) || QMimeData::hasFormat(mimeType);
}
