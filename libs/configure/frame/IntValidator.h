#pragma once

#include <QIntValidator>

namespace wdconf {

// An integer validator that refuses leading zeros: "0" passes, "05" does not.
class CIntValidator : public QIntValidator {
    Q_OBJECT
public:
    explicit CIntValidator(QObject *parent = nullptr);
    CIntValidator(int bottom, int top, QObject *parent = nullptr);

    State validate(QString &text, int &pos) const override;
};

} // namespace wdconf
