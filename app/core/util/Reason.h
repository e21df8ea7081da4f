#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Why a file could not be read or saved, kept so that it can be told in the
// operator's language: one part or more, each a language key whose text
// after its group is its English wording ("Reason.empty" reads "empty"),
// with the values of its %1, %2 …. The layers below the language lookup
// make it; where it is shown it is translated (Tr in core/skin), while the
// log and the tools read it in English. A detail from the system (the C
// library's or the XML parser's own words) goes with the English form only.
class CReason
{
public:
    CReason() = default;
    // key: a literal marked with QT_TR_NOOP, so that the language files hold it.
    explicit CReason(const char *key, QStringList values = {}, QString detail = {});

    // This reason followed by more, told as one.
    CReason Then(const CReason &more) const;

    bool IsEmpty() const { return m_parts.empty(); }
    // Whether the first part is told by key.
    bool Is(const char *key) const;

    // Each part in English, followed by ": " and its detail, joined by "; ".
    QString English() const;
    // Each part's text as lookup gives it for its key, its values filled in,
    // joined by the looked-up "Reason.%1; %2".
    QString Text(const std::function<QString(const char *key)> &lookup) const;

    bool operator==(const CReason &other) const;
    bool operator!=(const CReason &other) const { return !(*this == other); }

private:
    QString Compose(const std::function<QString(const char *key)> &lookup, bool withDetail) const;

    struct Part
    {
        const char *key = "";
        QStringList values;
        QString detail;
        bool operator==(const Part &other) const;
    };
    std::vector<Part> m_parts;
};
