#pragma once

#include <QRgb>
#include <QString>

namespace wdconf {

// Colour text "r:g:b" (decimal) to an opaque colour; empty text or text
// without a ':' after its first character gives rgb(10,10,10). Each part is
// cut to 8 bits, a missing part reads 0.
QRgb ParaseQStringToQRgb(const QString &text);
// Four decimal integers "a:b:c:d" into a, b, c, d in order (a missing part
// reads 0); empty text or text without a ':' after its first character leaves
// all four unchanged.
void ParaseQStringToMargins(const QString &text, int &a, int &b, int &c, int &d);
// Colour text "r:g:b" to the style text "rgb(r,g,b);", with 10,10,10 when the
// text is malformed as for ParaseQStringToQRgb.
QString ParaseQStringToQString(const QString &text);

} // namespace wdconf
