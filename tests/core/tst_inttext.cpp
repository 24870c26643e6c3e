// Integer texts (StrToInt, IntToHex) and colour texts (ColorToString,
// StringToColor): what the credit line markup and the form layouts rely on.

#include "Colors.h"
#include "IntText.h"
#include "TextTestSupport.h"

#include <QTest>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The message of the EConvertError that f raises, or a marker when it raises none.
template <typename F>
QString RefusalOf(F f)
{
    // The EConvertError handler stands first so that its message comes back untouched and can be
    // compared with the expected text. Other standard exceptions become a marker carrying what(),
    // so a wrong exception type shows up as a readable mismatch instead of aborting the test
    // function.
    try {
        f();
    } catch (const EConvertError &e) {
        return Q(e.Message());
    } catch (const std::exception &e) {
        return QStringLiteral("<wrong exception: %1>").arg(QString::fromUtf8(e.what()));
    }
    // Reached when f returns normally. strToIntAccepted expects exactly this text, and in the
    // refusal tests it differs from the expected message, so a text that slips through fails
    // there.
    return QStringLiteral("<accepted>");
}

} // namespace

// Qt Test runs a slot named after a test with _data added first, then calls the test once for each
// row it made. The two round-trip slots have no such partner, so they run once and loop over their
// values themselves.
class TestIntText : public QObject
{
    Q_OBJECT

private slots:
    void strToIntAccepted_data();
    void strToIntAccepted();
    void strToIntRefused_data();
    void strToIntRefused();
    void intToHex_data();
    void intToHex();
    void intTextRoundTrip();

    void colorNames_data();
    void colorNames();
    void colorToStringUnnamed_data();
    void colorToStringUnnamed();
    void stringToColorAccepted_data();
    void stringToColorAccepted();
    void stringToColorRefused_data();
    void stringToColorRefused();
    void colorRoundTrip();
};

void TestIntText::strToIntAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("plus sign") << "+42" << 42;
    QTest::newRow("largest decimal") << "2147483647" << std::numeric_limits<int>::max();
    QTest::newRow("smallest decimal") << "-2147483648" << std::numeric_limits<int>::min();
    // The zeros must not count towards the length: what decides is the value, here exactly the
    // smallest int, and not the number of characters.
    QTest::newRow("decimal leading zeros beyond ten digits") << "-000000000002147483648"
                                                             << std::numeric_limits<int>::min();
    QTest::newRow("leading blanks") << "   17" << 17;
    QTest::newRow("leading blanks before sign") << "  -5" << -5;
    QTest::newRow("leading blanks before hex") << " $1F" << 31;

    QTest::newRow("dollar prefix") << "$FF" << 255;
    QTest::newRow("x prefix lower-case digits") << "xff" << 255;
    QTest::newRow("X prefix") << "X1A" << 26;
    QTest::newRow("0x prefix") << "0x10" << 16;
    QTest::newRow("0X prefix mixed-case digits") << "0XaBc" << 0xABC;
    QTest::newRow("hex zero") << "$0" << 0;
    // Hex digits spell a bit pattern, not a magnitude. Thirty-two set bits are -1 in two's
    // complement, whereas a decimal text above 2147483647 is refused.
    QTest::newRow("hex all 32 bits is -1") << "$FFFFFFFF" << -1;
    QTest::newRow("hex high bit alone") << "$80000000" << std::numeric_limits<int>::min();
    QTest::newRow("hex largest positive") << "$7FFFFFFF" << std::numeric_limits<int>::max();
    QTest::newRow("hex 8 significant after leading zeros") << "$000000000FFFFFFFF" << -1;
    QTest::newRow("hex many zeros only") << "0x0000000000000" << 0;
    QTest::newRow("minus hex one") << "-$1" << -1;
    QTest::newRow("plus hex") << "+$10" << 16;
    // The sign negates the 32-bit pattern, wrapping where the negation has no room.
    QTest::newRow("minus hex all bits wraps to 1") << "-$FFFFFFFF" << 1;
    // Negating 0x80000000 modulo 2^32 gives 0x80000000 again, so the minus sign changes nothing
    // here.
    QTest::newRow("minus hex high bit stays smallest") << "-x80000000"
                                                       << std::numeric_limits<int>::min();
}

void TestIntText::strToIntAccepted()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    std::int32_t got = 0;
    const QString refusal = RefusalOf([&] { got = StrToInt(U(text)); });
    // Compared before the value because QCOMPARE leaves the function on a mismatch: a refused text
    // is reported with its message, not as a puzzling difference from the initial 0.
    QCOMPARE(refusal, QStringLiteral("<accepted>"));
    QCOMPARE(Hex(got), Hex(value));
}

void TestIntText::strToIntRefused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blanks alone") << "   ";
    QTest::newRow("plus alone") << "+";
    QTest::newRow("minus alone") << "-";
    QTest::newRow("dollar alone") << "$";
    QTest::newRow("x alone") << "x";
    QTest::newRow("0x alone") << "0x";
    QTest::newRow("sign and prefix alone") << "-$";
    // The decimal limit depends on the sign: 2147483648 is refused bare or with a plus, yet
    // accepted after a minus, where it is the smallest int.
    QTest::newRow("one past largest decimal") << "2147483648";
    QTest::newRow("one below smallest decimal") << "-2147483649";
    QTest::newRow("plus one past largest decimal") << "+2147483648";
    QTest::newRow("twenty digits") << "99999999999999999999";
    QTest::newRow("hex 9 significant digits") << "$100000000";
    // Dropping the leading zero leaves 100000000, nine hex digits or 2^32, which needs a 33rd bit.
    QTest::newRow("hex 9 significant after a leading zero") << "$0100000000";
    QTest::newRow("minus hex 9 significant digits") << "-$1FFFFFFFF";
    // Blanks are skipped at the front and nowhere else, and the blank is the space character
    // alone: the tab and the no-break space below are refused even in front.
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("leading tab") << "\t12";
    QTest::newRow("leading no-break space") << QStringLiteral("\u00A012");
    // This row and the next four fix the order of the parts: blanks, one optional sign, one
    // optional hex prefix, then digits without a gap.
    QTest::newRow("blank after sign") << "- 1";
    QTest::newRow("blank between digits") << "1 2";
    QTest::newRow("two signs") << "+-1";
    QTest::newRow("sign after hex prefix") << "$-1";
    QTest::newRow("two hex prefixes") << "0x$1";
    QTest::newRow("letter after decimal digits") << "12a";
    // Without a prefix the text is read as decimal, so the F is a stray letter and does not turn
    // the text into hex.
    QTest::newRow("hex digit in decimal") << "1F";
    QTest::newRow("non-hex letter after hex") << "$FG";
    QTest::newRow("decimal point") << "1.0";
    // U+0661 and U+FF11 both stand for the digit one in Unicode. A parser built on a Unicode digit
    // test would let them in; the ASCII digits are the ones that count.
    QTest::newRow("arabic-indic digit") << QStringLiteral("\u0661");
    QTest::newRow("fullwidth digit") << QStringLiteral("\uFF11");
    QTest::newRow("word") << "twelve";
}

void TestIntText::strToIntRefused()
{
    QFETCH(QString, text);
    // The message quotes the text exactly as given, blanks and all.
    QCOMPARE(RefusalOf([&] { StrToInt(U(text)); }), NotInteger(text));
}

// The digits column is a minimum width, not a limit: 15 at width 2 is filled to 0F, while 256 at
// width 2 still prints all of 100. Negative values print as their unsigned 32-bit pattern, so -1
// takes eight digits whatever the width.
void TestIntText::intToHex_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("hex");

    QTest::newRow("0 filled to two") << 0 << 2 << "00";
    QTest::newRow("15 filled to two") << 15 << 2 << "0F";
    QTest::newRow("255") << 255 << 2 << "FF";
    QTest::newRow("256 is wider than two") << 256 << 2 << "100";
    QTest::newRow("-1 as unsigned 32 bits") << -1 << 2 << "FFFFFFFF";
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << 2 << "80000000";
    QTest::newRow("upper-case letters") << 0xABCDEF << 2 << "ABCDEF";
    QTest::newRow("filled to eight") << 255 << 8 << "000000FF";
    QTest::newRow("zero filled to eight") << 0 << 8 << "00000000";
}

void TestIntText::intToHex()
{
    QFETCH(int, value);
    QFETCH(int, digits);
    QFETCH(QString, hex);
    QCOMPARE(Q(IntToHex(value, digits)), hex);
}

// Every printed form reads back as the value it was printed from.
void TestIntText::intTextRoundTrip()
{
    // The counter has 64 bits because a 32-bit one would wrap to 0 before exceeding 0xFFFFFFFF and
    // the loop would not end. The step adds 1 to the upper half and 3 to the lower, so both halves
    // vary over some 65 thousand values.
    for (std::uint64_t u = 0; u <= 0xFFFFFFFFu; u += 0x10003) {
        const auto v = static_cast<std::int32_t>(u);
        // std::to_string yields plain ASCII, so copying it character by character into the wider
        // string is a correct conversion.
        const std::string decimal = std::to_string(v);
        const UnicodeString decimalText(decimal.begin(), decimal.end());
        if (StrToInt(decimalText) != v)
            QFAIL(qPrintable(QStringLiteral("decimal %1 of %2").arg(Q(decimalText), Hex(v))));
        if (StrToInt(u"$" + IntToHex(v, 2)) != v)
            QFAIL(qPrintable(QStringLiteral("hex of %1").arg(Hex(v))));
        // Subtracted as unsigned because negating the smallest int as a signed value would
        // overflow. For v = 0x10003 this gives 0xFFFEFFFD, which is -65539.
        const auto negated = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
        if (StrToInt(u"-$" + IntToHex(v, 8)) != negated)
            QFAIL(qPrintable(QStringLiteral("negated hex of %1").arg(Hex(v))));
    }
}

void TestIntText::colorNames_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("name");

    const struct
    {
        TColor color;
        const char *name;
    } rows[] = {
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"},
        {clSkyBlue, "clSkyBlue"},
        {clCream, "clCream"},
        {clMedGray, "clMedGray"},
        {clScrollBar, "clScrollBar"},
        {clBackground, "clBackground"},
        {clActiveCaption, "clActiveCaption"},
        {clInactiveCaption, "clInactiveCaption"},
        {clMenu, "clMenu"},
        {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"},
        {clMenuText, "clMenuText"},
        {clWindowText, "clWindowText"},
        {clCaptionText, "clCaptionText"},
        {clActiveBorder, "clActiveBorder"},
        {clInactiveBorder, "clInactiveBorder"},
        {clAppWorkSpace, "clAppWorkSpace"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},
        {clBtnShadow, "clBtnShadow"},
        {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
        {clBtnHighlight, "clBtnHighlight"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {cl3DLight, "cl3DLight"},
        {clInfoText, "clInfoText"},
        {clInfoBk, "clInfoBk"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
    };
    // The cast is needed because the data must have exactly the type its column was declared with,
    // and that is int.
    for (const auto &row : rows)
        QTest::newRow(row.name) << int(row.color) << QString::fromLatin1(row.name);
}

// Checks both directions, and that case does not matter when reading. As each value must print as
// its own name, no two rows may share a value.
void TestIntText::colorNames()
{
    QFETCH(int, color);
    QFETCH(QString, name);
    QCOMPARE(Q(ColorToString(color)), name);
    QCOMPARE(Hex(StringToColor(U(name))), Hex(color));
    QCOMPARE(Hex(StringToColor(U(name.toUpper()))), Hex(color));
    QCOMPARE(Hex(StringToColor(U(name.toLower()))), Hex(color));
}

void TestIntText::colorToStringUnnamed_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("text");

    // The lookup must match exactly: a value one away from a named colour prints as hex, not as
    // the nearest name.
    QTest::newRow("one off sky blue") << 0x00F0CAA7 << "$00F0CAA7";
    QTest::newRow("low byte alone") << 0x00000001 << "$00000001";
    QTest::newRow("all bits") << -1 << "$FFFFFFFF";
    // Index 25 is 0x19 in the low byte, under the FF high byte that marks a system colour.
    QTest::newRow("system index past the named ones") << int(clSystemColor | 25) << "$FF000019";
    // clNone is 0x1FFFFFFF and clDefault directly follows it at 0x20000000, so this row and the
    // next are the unnamed neighbours on either side of the pair.
    QTest::newRow("one below clNone") << 0x1FFFFFFE << "$1FFFFFFE";
    QTest::newRow("one above clDefault") << 0x20000001 << "$20000001";
}

void TestIntText::colorToStringUnnamed()
{
    QFETCH(int, color);
    QFETCH(QString, text);
    QCOMPARE(Q(ColorToString(color)), text);
}

void TestIntText::stringToColorAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("color");

    QTest::newRow("mixed-case name") << "ClSkYbLuE" << int(clSkyBlue);
    QTest::newRow("hex form") << "$00FF0000" << int(clBlue);
    // Red sits in the lowest byte, so 255 is pure red, while the blue of the row above has its FF
    // in the third byte.
    QTest::newRow("decimal") << "255" << int(clRed);
    QTest::newRow("negative decimal") << "-1" << -1;
    QTest::newRow("system colour as hex") << "$FF00000F" << int(clBtnFace);
    QTest::newRow("hex with leading zeros") << "$000000FFFFFFFF" << -1;
}

void TestIntText::stringToColorAccepted()
{
    QFETCH(QString, text);
    QFETCH(int, color);
    QCOMPARE(Hex(StringToColor(U(text))), Hex(color));
}

void TestIntText::stringToColorRefused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("unknown name") << "clNotAColour";
    QTest::newRow("name with trailing blank") << "clWhite ";
    // StrToInt skips leading blanks, but the name lookup does not: the blank spoils the name, and
    // what follows it is no number either.
    QTest::newRow("name with leading blank") << " clWhite";
    QTest::newRow("name without prefix") << "White";
    QTest::newRow("nine significant hex digits") << "$00FFFFFFFF0000";
}

// A text that is neither a known name nor a number is refused with the same message StrToInt
// gives, quoting the whole text.
void TestIntText::stringToColorRefused()
{
    QFETCH(QString, text);
    QCOMPARE(RefusalOf([&] { StringToColor(U(text)); }), NotInteger(text));
}

// ColorToString then StringToColor gives back every value: named ones through
// the table, the rest through eight hex digits. The system colour range and the
// values next to the special ones are swept in full.
void TestIntText::colorRoundTrip()
{
    std::vector<std::uint32_t> values;
    for (std::uint64_t u = 0; u <= 0xFFFFFFFFu; u += 0x1003F)
        values.push_back(static_cast<std::uint32_t>(u));
    for (std::uint32_t u = 0xFF000000u; u <= 0xFF0001FFu; ++u)
        values.push_back(u);
    for (std::uint32_t u = 0; u <= 0x1FF; ++u)
        values.push_back(u);
    // Each base is taken with both neighbours. The arithmetic is unsigned, so 0xFFFFFFFF + 1 wraps
    // to 0; values that come up twice are merely checked twice.
    for (std::uint32_t base : {0x1FFFFFFFu, 0x20000000u, 0x00F0CAA6u, 0x7FFFFFFFu, 0x80000000u,
                               0xFFFFFFFFu, 0x00FFFFFFu}) {
        values.push_back(base - 1);
        values.push_back(base);
        values.push_back(base + 1);
    }

    for (const std::uint32_t u : values) {
        const auto color = static_cast<TColor>(u);
        const UnicodeString text = ColorToString(color);
        // Checks just the shape of the text, a cl name or a dollar with eight digits. Whether it
        // is the right text is settled by reading it back below.
        const bool named = text.size() > 2 && text[0] == u'c' && text[1] == u'l';
        const bool hex = text.size() == 9 && text[0] == u'$';
        if (!named && !hex)
            QFAIL(qPrintable(QStringLiteral("%1 printed as %2").arg(Hex(color), Q(text))));
        const TColor back = StringToColor(text);
        if (back != color)
            QFAIL(qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(Hex(color), Q(text), Hex(back))));
    }
}

// The guiless main creates no GUI application, so these tests run without a display. The moc file
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestIntText)
#include "tst_inttext.moc"
