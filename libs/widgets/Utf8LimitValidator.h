#pragma once

#include <QValidator>

class QLineEdit;

namespace wdkit {

// Refuses an edit whose text would take more than a given number of bytes in
// the encoding of the record field it goes into: the fields are counted in
// bytes, and a character count lets multi-byte text overrun them. A Latin-1
// field also refuses any character it cannot hold, which an encoder would
// otherwise write as "?". A refused key press or paste leaves the text as it
// was.
class CUtf8LimitValidator : public QValidator {
    Q_OBJECT
public:
    enum class Encoding { Utf8, Latin1 };

    CUtf8LimitValidator(int maxBytes, QObject *parent, Encoding encoding = Encoding::Utf8);

    State validate(QString &input, int &pos) const override;
    int MaxBytes() const { return m_maxBytes; }
    Encoding TextEncoding() const { return m_encoding; }

    // Whether text goes into maxBytes of the encoding whole: a text set by
    // the program passes no validator, so a page checks it again on save.
    static bool Fits(const QString &text, int maxBytes, Encoding encoding = Encoding::Utf8);

    // Puts a validator of maxBytes on the line edit (owned by it), in place
    // of one these put before.
    static void Limit(QLineEdit *edit, int maxBytes);
    static void LimitLatin1(QLineEdit *edit, int maxBytes);

private:
    int m_maxBytes;
    Encoding m_encoding;
};

} // namespace wdkit
