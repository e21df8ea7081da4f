// The page base: typed record fields, control binding by kind, fetch and
// save through the host's callbacks with the channel bookkeeping and the
// operator's messages; the small controls.
#include "ButtonArrange.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfTestTree.h"
#include "ConfigureBase.h"
#include "IntValidator.h"
#include "XType.h"

#include "Configure.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

// Both directions are driven by tables: the first wraps stored bytes in a CXType and reads them as
// number and text, the second sets text and compares the bytes left in the field. The tail covers
// floats, a null field and a type code without support.
TEST(ConfXType, ValueTypesReadAndWrite)
{
    // Bytes are in little-endian order, so 00 80 is 0x8000: -32768 when read signed and 32768 when
    // read unsigned. The single byte C8 is 200 unsigned and 200 - 256 = -56 signed.
    const struct {
        int type;
        std::vector<unsigned char> bytes; // the field as stored
        // ToInt keeps the low 32 bits while the text keeps the full value: 0x100000005 gives 5
        // here but "4294967301" as text. Text fields are parsed up to the first character that is
        // no digit, so "42x" gives 42.
        int asInt;
        const char *asText;
    } cases[] = {
        {XT_INT32, {0xFE, 0xFF, 0xFF, 0xFF}, -2, "-2"},
        {XT_INT8, {0xC8}, -56, "-56"},
        {XT_UINT8, {0xC8}, 200, "200"},
        {XT_INT16, {0x00, 0x80}, -32768, "-32768"},
        {XT_UINT16, {0x00, 0x80}, 32768, "32768"},
        {XT_UINT32, {0xFF, 0xFF, 0xFF, 0xFF}, -1, "4294967295"},
        {XT_INT64, {0x05, 0, 0, 0, 1, 0, 0, 0}, 5, "4294967301"},
        {XT_UINT64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1, "18446744073709551615"},
        {XT_TEXT, {'4', '2', 'x', 0}, 42, "42x"},
        {XT_UTF8, {'-', '7', 0, 0}, -7, "-7"},
        {10, {1, 2, 3, 4}, 0, ""},
    };
    for (const auto &c : cases) {
        // Eight bytes hold the widest row; shorter rows pass their own byte count as the width, so
        // the zeros after them are not part of the value.
        unsigned char field[8] = {};
        std::memcpy(field, c.bytes.data(), c.bytes.size());
        const CXType value(field, c.type, static_cast<int>(c.bytes.size()), nullptr);
        EXPECT_EQ(value.ToInt(), c.asInt) << c.type;
        EXPECT_EQ(value.ToString(), QLatin1String(c.asText)) << c.type;
    }

    // Text is parsed first and then narrowed to the field: 300 is 0x12C, so one byte keeps 0x2C.
    // Leading blanks are skipped, trailing letters end the number, and text without digits stores
    // 0 and still returns true.
    const struct {
        int type;
        int width;
        const char *text;
        std::vector<unsigned char> stored;
    } writes[] = {
        {XT_INT8, 1, "300", {0x2C}},
        {XT_INT16, 2, " -2abc", {0xFE, 0xFF}},
        {XT_INT64, 8, "-1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {XT_UINT64, 8, "99999999999", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}}, // atoi holds to int
        {XT_INT32, 4, "abc", {0, 0, 0, 0}},
    };
    for (const auto &w : writes) {
        unsigned char field[8];
        // The 0xAA filling shows up bytes that were not written. In the XT_UINT64 row the four
        // upper zeros must come from SetValue, not from a field that was zero before.
        std::memset(field, 0xAA, sizeof field);
        CXType value(field, w.type, w.width, nullptr);
        EXPECT_TRUE(value.SetValue(QLatin1String(w.text))) << w.text;
        EXPECT_EQ(std::vector<unsigned char>(field, field + w.stored.size()), w.stored) << w.text;
    }

    float real = 0;
    CXType floating(&real, XT_FLOAT, 4, nullptr);
    // The float parser skips the blank, takes the exponent and stops at the x: 2.5 times 10 is 25,
    // which prints without decimals.
    EXPECT_TRUE(floating.SetValue(QStringLiteral(" 2.5e1x")));
    EXPECT_EQ(real, 25.0f);
    EXPECT_EQ(floating.ToString(), QStringLiteral("25"));
    real = -3.75f;
    // Conversion to int cuts towards zero, so -3.75 gives -3 and not -4.
    EXPECT_EQ(floating.ToInt(), -3);

    CXType nothing(nullptr, XT_INT32, 4, nullptr);
    EXPECT_EQ(nothing.ToInt(), 0);
    EXPECT_FALSE(nothing.SetValue(5));
    EXPECT_FALSE(nothing.SetValue(QStringLiteral("5")));
    int untouched = 9;
    // For a type code without support the two setters differ: the number overload reports true and
    // the text overload false. Neither may touch the field, which still holds 9 at the end.
    CXType unsupported(&untouched, 11, 4, nullptr);
    EXPECT_TRUE(unsupported.SetValue(5));
    EXPECT_FALSE(unsupported.SetValue(QStringLiteral("5")));
    EXPECT_EQ(untouched, 9);
}

// Text that fills its field has no terminating zero; shorter text is padded with zeros up to the
// width. The cut counts bytes but may not split a UTF-8 character.
TEST(ConfXType, TextMayFillTheFieldCutOnACharacterBoundary)
{
    const QString euro = QString::fromUtf8("\xE2\x82\xAC"); // three bytes
    // With width 6, "ab" and one euro sign take 5 bytes; the second sign would need 8, so the last
    // byte becomes zero. With width 4 even the first sign ends at byte 5, so it is dropped whole
    // and two zeros follow "ab".
    const struct {
        const char *name;
        int width;
        QString text;
        QByteArray stored; // the whole field
    } cases[] = {
        {"fits", 8, QStringLiteral("abc"), QByteArray("abc\0\0\0\0\0", 8)},
        {"16 from 20", 16, QStringLiteral("abcdefghijklmnopqrst"), QByteArray("abcdefghijklmnop", 16)},
        {"exactly the width", 16, QStringLiteral("abcdefghijklmnop"), QByteArray("abcdefghijklmnop", 16)},
        {"character kept whole", 6, QStringLiteral("ab") + euro + euro, QByteArray("ab\xE2\x82\xAC", 5) + QByteArray(1, '\0')},
        {"character filling the field", 5, QStringLiteral("ab") + euro + euro, QByteArray("ab\xE2\x82\xAC", 5)},
        {"character dropped", 4, QStringLiteral("ab") + euro, QByteArray("ab\0\0", 4)},
        {"width one", 1, QStringLiteral("z"), QByteArray("z", 1)},
    };
    for (int type : {XT_TEXT, XT_UTF8}) {
        for (const auto &c : cases) {
            // The field starts filled with 0x55, so the comparison of the whole field also proves
            // that the padding was written.
            QByteArray field(c.width, '\x55');
            CXType value(field.data(), type, c.width, nullptr);
            EXPECT_TRUE(value.SetValue(c.text)) << c.name;
            EXPECT_EQ(field, c.stored) << c.name;
        }
    }

    // A number needs four bytes; its text is cut the same way.
    QByteArray narrow(3, '\x55');
    EXPECT_FALSE(CXType(narrow.data(), XT_TEXT, 3, nullptr).SetValue(7));
    QByteArray four(4, '\x55');
    EXPECT_TRUE(CXType(four.data(), XT_TEXT, 4, nullptr).SetValue(-12345));
    // Unlike a string, a number's text leaves room for its terminating zero: "-12345" in four
    // bytes becomes "-12" and a zero, not "-123".
    EXPECT_EQ(four, QByteArray("-12\0", 4));

    // A full-width field as fetched reads up to its width and, left alone,
    // goes back byte for byte.
    QByteArray fetched("ABCDEFGHIJKLMNOP", 16);
    // There is no zero inside these sixteen bytes, so ToString has to stop at the width it was
    // given.
    CXType full(fetched.data(), XT_UTF8, 16, nullptr);
    EXPECT_EQ(full.ToString(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(full.SetValue(full.ToString()));
    EXPECT_EQ(fetched, QByteArray("ABCDEFGHIJKLMNOP", 16));
}

namespace {

// The window with a host, and a page on a 16-byte record.
struct ConfPageFixture : ::testing::Test {
    ConfTestHost host;
    ConfModalScript boxes;
    QWidget parent;

    // Gives the tests a page whose command code they choose and whose record is its own storage.
    // The base works on the record through m_pParam, so bound fields point into this object and
    // hold only as long as it lives.
    struct Page : CConfigureBase {
        Page(QWidget *window, int code) : CConfigureBase(window)
        {
            m_nCmd = code;
            m_pParam = record;
        }
        void Select(int channel) { m_nSelChannel = channel; }
        unsigned char record[16] = {};
    };

    void SetUp() override
    {
        // These counts set the channel limits traced in the fetch test: 8 - 4 = 4 analog channels
        // for code 50, 2 inputs for code 61 and 8 channels otherwise.
        host.SetSummary(
            {{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 2}, {ConfFact::DigitalChannels, 4}});
        Configure_Init(&parent);
        Configure_Refresh();
        // Drops whatever the window asked for while it was set up, because the tests compare the
        // list of calls exactly.
        host.calls.clear();
    }
    // Runs before the fixture's members are destroyed, so the parent widget and the host still
    // exist while the window is taken down.
    void TearDown() override { Configure_UnInit(); }
};

} // namespace

// One pass binds a control of each kind, loads the record into the controls, changes them and
// stores them back. Controls are passed as their address in a long, the form the page's functions
// take.
TEST_F(ConfPageFixture, ControlKindsMoveValuesBothWays)
{
    Page page(g_configWidget, 42);
    QLineEdit edit;
    QCheckBox check;
    QComboBox byData;
    QComboBox byText;
    QSpinBox spin;
    // The range has to include negative values: the record's 0xF6 is -10 as XT_INT8, and a spin
    // box left at its default range of 0 to 99 would clamp it to 0.
    spin.setRange(-100, 100);
    QToolButton button;
    button.setCheckable(true);
    QButtonGroup group;
    QRadioButton a, b;
    // The ids given here are the values kept in the record: 9 checks the second button, and
    // checking the first stores 3.
    group.addButton(&a, 3);
    group.addButton(&b, 9);
    // These values run parallel to the three labels. The record holds an item's value and not its
    // index, so 30 selects index 2 and index 1 is stored as 20.
    const unsigned long data[] = {10, 20, 30};
    page.InitComBox(reinterpret_cast<long>(&byData), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0,
                    0, data);
    page.InitComBox(reinterpret_cast<long>(&byText), {QStringLiteral("PAL"), QStringLiteral("NTSC")}, 0, 0, nullptr);

    const struct {
        const char *name;
        long control;
        int kind;
        // Each row has a byte of its own, 0 to 5, so a value stored at a wrong offset spoils a
        // neighbour's check.
        int offset;
        int type;
        unsigned char stored;      // record to control
        unsigned char edited;      // after the control is changed
        std::function<void()> show; // what the control shows must be checked
        std::function<void()> edit;
    } cases[] = {
        {"line edit", reinterpret_cast<long>(&edit), XC_LINEEDIT, 0, XT_UINT8, 200, 77,
         [&] { EXPECT_EQ(edit.text(), QStringLiteral("200")); }, [&] { edit.setText(QStringLiteral("77")); }},
        {"check box", reinterpret_cast<long>(&check), XC_CHECKBOX, 1, XT_UINT8, 5, 0,
         [&] { EXPECT_TRUE(check.isChecked()); }, [&] { check.setChecked(false); }},
        {"combo by data", reinterpret_cast<long>(&byData), XC_COMBO_DATA, 2, XT_UINT8, 30, 20,
         [&] { EXPECT_EQ(byData.currentIndex(), 2); }, [&] { byData.setCurrentIndex(1); }},
        {"spin box", reinterpret_cast<long>(&spin), XC_SPINBOX, 3, XT_INT8, 0xF6, 12,
         [&] { EXPECT_EQ(spin.value(), -10); }, [&] { spin.setValue(12); }},
        {"button", reinterpret_cast<long>(&button), XC_BUTTON, 4, XT_UINT8, 1, 0,
         [&] { EXPECT_TRUE(button.isChecked()); }, [&] { button.setChecked(false); }},
        {"button group", reinterpret_cast<long>(&group), XC_BUTTONGROUP, 5, XT_UINT8, 9, 3,
         [&] { EXPECT_TRUE(b.isChecked()); }, [&] { a.setChecked(true); }},
    };
    for (const auto &c : cases) {
        // The binding is made before the byte is filled, so the row passes only if SetParamToWnd
        // reads the record at the time of its call.
        page.AddCtrXType(c.control, c.kind, page.record + c.offset, c.type, 0, nullptr, 0, nullptr, 0);
        page.record[c.offset] = c.stored;
    }
    // The four bytes after "NTSC" are still zero from the record's initialisation and end the text
    // within its width of 8.
    std::memcpy(page.record + 8, "NTSC", 4);
    page.AddCtrXType(reinterpret_cast<long>(&byText), XC_COMBO_TEXT, page.record + 8, XT_UTF8, 8, nullptr, 0, nullptr, 0);

    page.SetParamToWnd();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        c.edit();
    }
    EXPECT_EQ(byText.currentText(), QStringLiteral("NTSC"));
    byText.setCurrentIndex(0);
    page.SetWndToParam();
    for (const auto &c : cases)
        EXPECT_EQ(page.record[c.offset], c.edited) << c.name;
    // "PAL" is shorter than the "NTSC" it replaces, so the old C must be cleared as well.
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(page.record + 8), 8), QByteArray("PAL\0\0\0\0\0", 8));

    // Binding a control again keeps only the second binding.
    page.AddCtrXType(reinterpret_cast<long>(&spin), XC_SPINBOX, page.record + 6, XT_UINT8, nullptr, 0);
    spin.setValue(55);
    // Given a control, SetWndToParam stores just that one and reports whether it is bound. Byte 3
    // keeps the 12 of the earlier save, and the parent widget, which was never bound, gives false.
    EXPECT_TRUE(page.SetWndToParam(reinterpret_cast<long>(&spin)));
    EXPECT_EQ(page.record[6], 55);
    EXPECT_EQ(page.record[3], 12);
    EXPECT_FALSE(page.SetWndToParam(reinterpret_cast<long>(&parent)));
}

TEST_F(ConfPageFixture, NullControlsAndEmptyCombosStoreTheirDefaults)
{
    Page page(g_configWidget, 42);
    const struct {
        int kind;
        int type;
        int expected;
    } cases[] = {{XC_CHECKBOX, XT_INT32, 0}, {XC_BUTTON, XT_INT32, 0}, {XC_COMBO_DATA, XT_INT32, -1},
                 {XC_SPINBOX, XT_INT32, -1}, {XC_BUTTONGROUP, XT_INT32, -1}};
    for (const auto &c : cases) {
        // 1234 is none of the expected defaults, so a field that was left alone would fail.
        int field = 1234;
        _SAutoSetValue entry;
        entry.nCtrlType = c.kind;
        entry.value = CXType(&field, c.type, 4, nullptr);
        // GetValue stores from the control into the field and SetValue goes the other way. Both
        // report success for a null control; the stored default is 0 for the two checkable kinds
        // and -1 for those that select a value.
        EXPECT_TRUE(page.GetValue(0, &entry));
        EXPECT_EQ(field, c.expected) << c.kind;
        EXPECT_TRUE(page.SetValue(0, &entry));
    }
    _SAutoSetValue none;
    none.nCtrlType = XC_NONE;
    EXPECT_FALSE(page.GetValue(0, &none));

    // An item without data yields 0, while a combo without items yields -1, so the two cases can
    // be told apart. The text match below is case-sensitive: "X" does not find "x".
    QComboBox noData;
    noData.addItem(QStringLiteral("x"));
    EXPECT_EQ(page.GetComBoxItemData(reinterpret_cast<long>(&noData)), 0);
    QComboBox empty;
    EXPECT_EQ(page.GetComBoxItemData(reinterpret_cast<long>(&empty)), -1);
    EXPECT_EQ(page.GetComboxString(reinterpret_cast<long>(&empty)), QString());
    EXPECT_FALSE(page.SetComBoxSelect(reinterpret_cast<long>(&noData), QStringLiteral("X")));
    EXPECT_FALSE(page.SetComBoxSelect(0, 5ul));
    EXPECT_EQ(page.GetSpinBoxData(0), -1);
    EXPECT_EQ(page.GetEditValue(0), QString());
    EXPECT_FALSE(page.GetCheckBox(0));
}

TEST_F(ConfPageFixture, FetchAndSaveFollowTheChannelAndLoadedState)
{
    // Code 50 counts the analog channels: 8 less 4 digital; code 61 the alarm
    // inputs; others all channels.
    const struct {
        // A selected channel outside the count becomes -1. Code 50 has channels 0 to 3, so 4 turns
        // into -1 and 2 stays; code 61 has 0 and 1, so 2 turns into -1.
        int code;
        int selected;
        int channel;
    } channels[] = {{50, -1, -1}, {50, 4, -1}, {50, 2, 2}, {61, 2, -1}, {61, 1, 1}, {42, 8, -1}, {42, 4, 4}};
    for (const auto &c : channels) {
        Page page(g_configWidget, c.code);
        page.Select(c.selected);
        host.calls.clear();
        page.slot_GetDevConfig();
        page.slot_SetDevConfig();
        EXPECT_EQ(host.calls, (std::vector<ConfCall>{{'g', c.code, c.channel}, {'s', c.code, c.channel}}))
            << c.code << " " << c.selected;
    }

    Page page(g_configWidget, 50);
    // Channel 4 is out of range for code 50, so the read goes out for channel -1 and marks the
    // first eight flags, the count of all channels and not of the four analog ones.
    page.Select(4);
    page.slot_GetDevConfig();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(page.ChannelLoaded()[i] != 0, i < 8) << i;
    EXPECT_EQ(g_configWidget->ShownPage(), &page);

    // Loaded: type 0 only shows; type 2 never reads.
    host.calls.clear();
    page.slot_GetDevConfig(0);
    page.slot_GetDevConfig(2);
    EXPECT_TRUE(host.calls.empty());

    // A failed first read is read again by type 0.
    boxes.messages.clear();
    host.getResults[61] = 7;
    Page failing(g_configWidget, 61);
    failing.slot_GetDevConfig(0);
    EXPECT_EQ(failing.LastResult(), 7);
    EXPECT_FALSE(failing.IsLoaded());
    failing.slot_GetDevConfig(0);
    // The calls were cleared before the loaded page was asked, and that page added none, so these
    // two are the failing page's reads.
    EXPECT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(boxes.messages,
              (QStringList{QStringLiteral("Config.tip.Get param error!"),
                           QStringLiteral("Config.tip.Get param error!")}));

    boxes.messages.clear();
    // Of the results tried, only -1 counts as a failed save; 3 is reported as success, although
    // the positive 7 above was an error for a read.
    const int results[] = {-1, 0, 3};
    for (int r : results) {
        host.setResult = r;
        page.slot_SetDevConfig();
        EXPECT_EQ(page.LastResult(), r);
    }
    EXPECT_EQ(boxes.messages,
              (QStringList{QStringLiteral("Error.SetConfigFail"), QStringLiteral("Error.SaveSuccess"),
                           QStringLiteral("Error.SaveSuccess")}));
}

// A leading zero is refused even where the number is in range, as in "007", while a single "0"
// passes. "100" is Invalid and not Intermediate, so a line edit does not take the third digit.
TEST(ConfSmallControls, ValidatorRefusesLeadingZeros)
{
    CIntValidator validator(0, 99);
    const struct {
        const char *text;
        QValidator::State state;
    } cases[] = {{"0", QValidator::Acceptable}, {"7", QValidator::Acceptable}, {"007", QValidator::Invalid},
                 {"05", QValidator::Invalid},   {"00", QValidator::Invalid},   {"100", QValidator::Invalid}};
    for (const auto &c : cases) {
        // validate takes both arguments by non-const reference, so they need to be variables.
        QString text = QLatin1String(c.text);
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
    }
}

// A count from 0 to 32 builds rows of up to sixteen: 17 needs a second row, and 0 still gets one
// empty row. Counts outside that range build nothing but still carry a style sheet.
TEST(ConfSmallControls, ButtonRowsHoldUpToSixteen)
{
    ConfTestTree tree;
    tree.Skin();
    const struct {
        int count;
        int rows;
        int buttons;
    } cases[] = {{0, 1, 0}, {16, 1, 16}, {17, 2, 17}, {32, 2, 32}, {33, 0, 0}, {-1, 0, 0}};
    for (const auto &c : cases) {
        CButtonArrange arrange;
        arrange.SetButtonNumbers(c.count);
        EXPECT_FALSE(arrange.styleSheet().isEmpty()) << c.count;
        // The outer layout holds one item per row; a refused count may leave no layout at all,
        // which is counted as 0.
        EXPECT_EQ(arrange.layout() ? arrange.layout()->count() : 0, c.rows) << c.count;
        EXPECT_EQ(arrange.findChildren<QToolButton *>().size(), c.buttons) << c.count;
        if (c.buttons > 0) {
            // Indexes start at 0 and labels at 1, so with 17 buttons the last is Button(16) with
            // the text "17".
            QToolButton *last = arrange.Button(c.buttons - 1);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->text(), QString::number(c.buttons));
            EXPECT_TRUE(last->isCheckable());
            EXPECT_EQ(last->size(), QSize(20, 20));
        }
    }
}

} // namespace wdconf
