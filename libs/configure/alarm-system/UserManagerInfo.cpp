/*
 * Bounds the record's counts, handles its 32-byte text fields and builds the rights tables for the
 * users page and its dialogs. A right travels as raw bytes: UmAppendRightRow stores them in the
 * row beside the translated label, and UmCheckedRights collects them again for a command.
 * MD5Encrypt makes the password digests, and UmWipe clears buffers after use.
 */
#include "UserManagerInfo.h"

#include "ConfigureWidget.h"
#include "PageHelpers.h"
#include "XType.h"

#include <QCryptographicHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <cstring>

namespace wdconf {

namespace {

// With a bound of 128, 200 becomes 128 and -3 becomes 0, so loops over the fixed arrays stay
// inside them whatever the device sent.
int UmClampCount(int32_t value, int bound)
{
    return value < 0 ? 0 : std::min<int>(value, bound);
}

} // namespace

// Folds the 16 MD5 bytes into 8 characters: each pair is added, and the sum modulo 62 picks from
// digits, capitals, then small letters. Bytes 200 and 100 give 300, 300 % 62 is 52, and index 52
// is q. The casts matter where char is signed: 200 would otherwise be -56 and the index could turn
// negative. The text must end in a zero, since strlen measures it.
void MD5Encrypt(signed char *out, unsigned char *text)
{
    const char *bytes = reinterpret_cast<const char *>(text);
    const QByteArray digest = QCryptographicHash::hash(QByteArray(bytes, static_cast<int>(std::strlen(bytes))),
                                                       QCryptographicHash::Md5);
    static const char kUmDigestAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < kUmDigestChars; ++i) {
        const int sum = static_cast<unsigned char>(digest[2 * i]) + static_cast<unsigned char>(digest[2 * i + 1]);
        out[i] = static_cast<signed char>(kUmDigestAlphabet[sum % 62]);
    }
}

int UmRightCount(const RQ_UserManagerInfo &info) { return UmClampCount(info.rightCount, kUmMaxRights); }
int UmGroupCount(const RQ_UserManagerInfo &info) { return UmClampCount(info.groupCount, kUmMaxGroups); }
int UmUserCount(const RQ_UserManagerInfo &info) { return UmClampCount(info.userCount, kUmMaxUsers); }
int UmEntryRightCount(int32_t count) { return UmClampCount(count, kUmMaxRights); }

QString UmFieldText(const char *field)
{
    return ConfFieldText(field, kUmTextBytes);
}

// Stops at the first zero, so bytes after it do not count; a full field needs none.
bool UmSameField(const char *a, const char *b)
{
    return std::strncmp(a, b, kUmTextBytes) == 0;
}

void UmSetField(char *field, const QString &text)
{
    CXType(field, XT_UTF8, kUmTextBytes, nullptr).SetValue(text);
}

void UmSetupEdit(QLineEdit *edit, bool password)
{
    // The accounts' texts may fill their fields (UmSetField).
    ConfLimitToField(edit, kUmTextBytes, ConfTextEnd::MayFill);
    if (password)
        ConfMaskEdit(edit);
}

void UmSetupTable(QTableWidget *table, const QStringList &headerKeys)
{
    QStringList headers;
    for (const QString &key : headerKeys)
        headers << ConfTr(key);
    // The columns must exist first, because Qt labels only columns the table has.
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionsClickable(false);
    table->setShowGrid(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 150);
    table->horizontalHeader()->setFixedHeight(25);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(10);
    table->setFrameShape(QFrame::NoFrame);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
}

void UmAppendRightRow(QTableWidget *table, const char *rawName, bool checked)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto *number = new QTableWidgetItem(QString::number(row + 1));
    number->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    number->setFlags(number->flags() | Qt::ItemIsUserCheckable);
    number->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // strnlen stops at the width, as a full name has no zero. The byte array is a copy, so the row
    // does not depend on the record.
    number->setData(Qt::UserRole, QByteArray(rawName, static_cast<int>(strnlen(rawName, kUmTextBytes))));
    table->setItem(row, 0, number);
    // Keys composed from the device's right names; the language tables list them.
    const QString key = QStringLiteral("Authority.") + UmFieldText(rawName);
    auto *name = new QTableWidgetItem(ConfTr(key));
    name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setItem(row, 1, name);
}

// Packs the checked names without gaps: with rows 0 and 2 checked, they land in rights[0] and
// rights[1] and the result is 2. Slots beyond the result are left alone, so callers zero the array
// first.
int UmCheckedRights(const QTableWidget *table, char (*rights)[kUmTextBytes])
{
    int count = 0;
    for (int row = 0; row < table->rowCount() && count < kUmMaxRights; ++row) {
        const QTableWidgetItem *item = table->item(row, 0);
        if (!item || item->checkState() != Qt::Checked)
            continue;
        const QByteArray raw = item->data(Qt::UserRole).toByteArray().left(kUmTextBytes);
        std::memset(rights[count], 0, kUmTextBytes);
        std::memcpy(rights[count], raw.constData(), static_cast<size_t>(raw.size()));
        ++count;
    }
    return count;
}

void UmWipe(void *buffer, size_t size)
{
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(buffer);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

} // namespace wdconf
