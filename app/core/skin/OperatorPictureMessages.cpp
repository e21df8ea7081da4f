/*
 * Turns a refused picture's size, depth and pixel limit into a translated message.
 */
#include "OperatorPicture.h"

#include "InitLanguage.h"

namespace OperatorPicture {

QString TooLargeText(const Picture &refused)
{
    // Each arg fills the lowest-numbered marker left, so the calls follow %1 to %4.
    return Tr("Tip.This picture is %1 x %2 pixels at %3-bit depth, too large to use. Use a picture of up to %4 "
              "million pixels at that depth.")
        .arg(refused.size.width())
        .arg(refused.size.height())
        .arg(refused.depth)
        .arg(refused.mostPixels / 1000000);
}

} // namespace OperatorPicture
