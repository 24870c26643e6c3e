// Tests of the number parse and the general number forms.
//
// Expected extended values are written as hexadecimal literals worked out
// with exact rational arithmetic outside this program (nearest 64-bit
// significand, ties to even, subnormals on the 2^-16445 grid); expected texts
// were worked out by hand or with exact decimal arithmetic. Nothing here is
// derived from the code under test.
//
// main() switches the C library to a decimal-comma locale before the
// application object exists, so every test below also shows that the
// conversions never read the C locale.

#include "FloatEnvironmentSupport.h"
#include "FloatText.h"
#include "TextTestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
// Set only for glibc on x86, where fpu_control.h gives access to the x87 control word. The block
// at the end of parseLeavesFloatEnvironment that narrows the precision to 53 bits is compiled in
// only under this macro.
#define TST_HAVE_FPU_CONTROL 1
#endif

// The values travel through the data tables as this wrapper, so the column
// type is ours.
struct Extended
{
    TExtended Value;
};
// Registers the wrapper with Qt's meta-type system, which addColumn and QFETCH need to carry it
// through a QVariant. The macro specialises a Qt template and therefore has to stay at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Extended)

namespace {

// Literals are written as long double: exact where it is the x87 type or a
// 128-bit type, which holds every extended value.
TExtended E(long double v) { return ExtendedFromLongDouble(v); }
Extended X(long double v) { return Extended{E(v)}; }
// Overload for values that are already extended, such as ExtendedMax() or the result of Divide, so
// that they enter a table without passing through long double.
Extended X(TExtended v) { return Extended{v}; }

// Builds settings in which only the decimal separator is chosen here; everything else keeps its
// default. The separator is a single UTF-16 unit, so characters outside ASCII such as U+066B work
// too.
TFormatSettings Separator(QChar c)
{
    TFormatSettings settings;
    settings.DecimalSeparator = c.unicode();
    return settings;
}

#ifdef _WIN32
// The Windows C runtime has no locale objects of that kind: the C locale's
// number settings are put in place around the call and the previous ones
// back afterwards.
class TCNumbers
{
public:
    // Calling setlocale with a null name only asks for the current setting. The string it returns
    // may be overwritten by the next setlocale call, so it is copied into FSaved before the body
    // switches to "C".
    TCNumbers()
        : FSaved(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::setlocale(LC_NUMERIC, "C");
    }
    ~TCNumbers() { std::setlocale(LC_NUMERIC, FSaved.c_str()); }

private:
    std::string FSaved;
};
#else
// Makes the "C" locale object on first use and keeps it for the life of the process, so callers
// must not free it. The null base asks newlocale to build a new object rather than alter one.
locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}
#endif

// printf follows the C locale's decimal point even for %La; diagnostics are
// printed in the C locale so that they read the same everywhere.
std::string Printed(const char *format, long double v)
{
    // Holds the formats used here with room to spare: %.17Le needs at most 26 characters for an
    // extended value, as in -1.18973149535723177e+4932. snprintf would cut a longer text rather
    // than overrun.
    char buffer[128];
#ifdef _WIN32
    const TCNumbers numbers;
    std::snprintf(buffer, sizeof buffer, format, v);
#else
    // uselocale changes the locale of the calling thread only and returns the one it replaces.
    // That one must go back before returning, or the decimal comma would vanish for the tests that
    // follow.
    const locale_t previous = uselocale(CLocale());
    std::snprintf(buffer, sizeof buffer, format, v);
    uselocale(previous);
#endif
    return buffer;
}

std::string Hex(long double v) { return Printed("%La", v); }
std::string Hex(TExtended v) { return Hex(LongDoubleFromExtended(v)); }

// Equal values with equal sign bits: tells 0 from -0.
bool SameExtended(long double a, long double b)
{
    // A NaN compares unequal to everything, itself included, so it has to be settled before the ==
    // below. Two NaNs count as the same whatever their sign or payload, and a NaN never matches a
    // number.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Leaves the whole comparison to TExtended's own ==. How strictly the parse tests treat the sign
// of zero therefore rests on that operator, not on the signbit check in the overload above.
bool SameExtended(TExtended a, TExtended b) { return a == b; }

// Builds the failure message with both values in hexadecimal, where a difference in the last bit
// of the significand stays visible. In decimal two neighbouring values could print alike.
QByteArray Mismatch(const UnicodeString &text, TExtended got, TExtended want)
{
    return QByteArray("'") + Utf16ToUtf8(text).c_str() + "' gave " + Hex(got).c_str()
           + ", expected " + Hex(want).c_str();
}

// The reference parse: the C library's correctly rounded conversion in the C
// locale, on a text that uses '.'. Returns false on overflow. It reads the
// nearest extended value only where long double is that type.
bool ReferenceParse(const std::string &text, long double &value)
{
    // strtold sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would otherwise be taken for an overflow.
    errno = 0;
#ifdef _WIN32
    const TCNumbers numbers;
    value = std::strtold(text.c_str(), nullptr);
#else
    // The locale is an argument here, so the thread's own locale stays as it is. With a null end
    // pointer, trailing characters would go unnoticed: callers must pass a well-formed number.
    value = strtold_l(text.c_str(), nullptr, CLocale());
#endif
    // ERANGE may also be set for results that underflow to a subnormal or to zero, and those are
    // valid references. Only ERANGE together with an infinite value means overflow.
    return !(errno == ERANGE && std::isinf(value));
}

// For checks that expect success: a rejection shows as a NaN in the failure
// message instead of an exception crossing the test framework.
TExtended ParseOrNan(const UnicodeString &text, const TFormatSettings &settings)
{
    try {
        return StrToFloat(text, settings);
    } catch (const EConvertError &) {
        // No caller expects a NaN, so a rejection cannot pass by accident: SameExtended fails
        // against every number, and a text comparison sees NAN instead of digits.
        return ExtendedNan();
    }
}

// True for the x87 type: a 64-bit significand and the 15-bit exponent range. A 53-bit double or a
// 113-bit quadruple type fails the first condition, and randomParseSweep then skips, because
// strtold would round at a different bit.
constexpr bool LongDoubleIsExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

// Sets a rounding mode for a block and puts the caller's environment back at its end. It saves the
// whole environment, not just the mode, so exception flags cleared or raised inside the block are
// undone too.
struct ScopedRounding
{
    explicit ScopedRounding(int mode)
    {
        fegetenv(&FSaved);
        fesetround(mode);
    }
    // Runs as well when a failing QVERIFY2 returns early from the block, so one failure does not
    // leave the later tests in a directed rounding mode.
    ~ScopedRounding() { fesetenv(&FSaved); }
    fenv_t FSaved;
};

const QChar Dot = u'.';
const QChar Comma = u',';

} // namespace

// QTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// is not a test itself: it fills the table, and the slot of the same name without the suffix is
// run once for each row.
class TestFloatText : public QObject
{
    Q_OBJECT

private slots:
    void decimalCommaLocale();

    void parseValid_data();
    void parseValid();
    void parseRejected_data();
    void parseRejected();
    void conversionErrorAsShown_data();
    void conversionErrorAsShown();

    void shortForm_data();
    void shortForm();
    void longForm_data();
    void longForm();
    void generalForm_data();
    void generalForm();

    void roundTrips_data();
    void roundTrips();
    void parseLeavesFloatEnvironment();
    void formsLeaveFloatEnvironment();
    void scopeHoldsEnvironment();

    void randomParseSweep();
    void randomFormSweep();

private:
    static int SweepCount(int shortCount, int longCount);
};

// Picks the number of rounds for a random sweep at build time: the long count if
// CALORIMO_LONG_SWEEPS is defined, otherwise the short one. The cast to void keeps the unused
// parameter from raising a warning.
int TestFloatText::SweepCount(int shortCount, int longCount)
{
#ifdef CALORIMO_LONG_SWEEPS
    (void)shortCount;
    return longCount;
#else
    (void)longCount;
    return shortCount;
#endif
}

// Shows first that the C library really is in a decimal-comma state, then that forms and parse
// follow only the separator in their settings. Without the first part the second would prove
// nothing about independence from the locale.
void TestFloatText::decimalCommaLocale()
{
    // What the application object made of LC_ALL=de_DE.UTF-8 (see main).
    const lconv *conv = localeconv();
    // QSKIP leaves only this function. The other tests still run and still check the conversions.
    if (std::strcmp(conv->decimal_point, ",") != 0)
        QSKIP("the glibc locale de_DE.UTF-8 was not found (the build compiles it into "
              "<build>/locale, which ctest names in LOCPATH); the conversions ran in a "
              "decimal-point C locale only");
    char check[16];
    // Printing 1.5 shows that the comma reaches the printf family itself, and not just the
    // structure that localeconv returns.
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    QCOMPARE(QByteArray(check), QByteArray("1,5"));

    const TFormatSettings dot = Separator(Dot);
    const TFormatSettings comma = Separator(Comma);

    QCOMPARE(Q(FloatToStr(E(1.5L), dot)), QStringLiteral("1.5"));
    QCOMPARE(Q(FloatToStr(E(1.5L), comma)), QStringLiteral("1,5"));
    QCOMPARE(Q(FloatToStrF(E(98.59999847412109375L), ffGeneral, 5, 2, dot)), QStringLiteral("98.6"));
    QCOMPARE(Q(FloatToStrF(E(98.59999847412109375L), ffGeneral, 5, 2, comma)), QStringLiteral("98,6"));
    // Five digits of 123456 round to 1.2346, and the exponent is padded to two digits by the
    // fourth argument. The comma has to appear in the scientific layout just as in the fixed one.
    QCOMPARE(Q(FloatToStrF(E(123456.0L), ffGeneral, 5, 2, comma)), QStringLiteral("1,2346E05"));

    QVERIFY(SameExtended(ParseOrNan(u"1.5", dot), E(1.5L)));
    QVERIFY(SameExtended(ParseOrNan(u"1,5", comma), E(1.5L)));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToFloat(u"1,5", dot));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToFloat(u"1.5", comma));
    // Too many digits for the exact path: these go through MPFR's reading,
    // which takes its decimal point from the C locale; ours hands it none.
    const TExtended v = ParseOrNan(u"0.70000000000000000000000001", dot);
    // The extra 1E-26 is far below the spacing of extended values near 0.7, about 5.4E-20, so the
    // nearest value is the same as for plain 0.7. Only the route through the parse differs.
    QVERIFY2(SameExtended(v, E(0xb333333333333333p-64L)), Hex(v).c_str());
    const TExtended w = ParseOrNan(u"0,70000000000000000000000001", comma);
    QVERIFY2(SameExtended(w, E(0xb333333333333333p-64L)), Hex(w).c_str());
    // A binary fraction too long for exact digits: the 18 digits come from MPFR.
    QCOMPARE(Q(FloatToStrF(Divide(E(1), E(3)), ffGeneral, 18, 0, comma)),
             QStringLiteral("0,333333333333333333"));
}

// Texts that must be accepted, each with the exact extended value it must give. Column names and
// types have to match the QFETCH lines in parseValid: they are looked up by name at run time, so
// the compiler does not notice a mismatch.
void TestFloatText::parseValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<Extended>("expected");

    QTest::newRow("212") << "212" << Dot << X(212.0L);
    QTest::newRow("blanks around") << "  12  " << Dot << X(12.0L);
    QTest::newRow("plus sign") << "+5" << Dot << X(5.0L);
    QTest::newRow("-0 is negative zero") << "-0" << Dot << X(-0.0L);
    QTest::newRow("lone separator") << "." << Dot << X(0.0L);
    QTest::newRow("-. is negative zero") << "-." << Dot << X(-0.0L);
    QTest::newRow("lone comma separator") << "," << Comma << X(0.0L);
    QTest::newRow("-, is negative zero") << "-," << Comma << X(-0.0L);
    QTest::newRow("5.") << "5." << Dot << X(5.0L);
    QTest::newRow(".5") << ".5" << Dot << X(0.5L);
    // An exponent mark with no digits after it, with or without a sign, is accepted and counts as
    // exponent zero. Blanks may follow it, but parseRejected_data shows that a digit after such a
    // blank is an error.
    QTest::newRow("1e") << "1e" << Dot << X(1.0L);
    QTest::newRow("1E+") << "1E+" << Dot << X(1.0L);
    QTest::newRow("1E- reads as 1") << "1E-" << Dot << X(1.0L);
    QTest::newRow("1.5e") << "1.5e" << Dot << X(1.5L);
    QTest::newRow("1E then blanks") << "1E  " << Dot << X(1.0L);
    QTest::newRow("2.5E3") << "2.5E3" << Dot << X(2500.0L);
    QTest::newRow("2,5e-1 comma") << "2,5e-1" << Comma << X(0.25L);
    QTest::newRow("1,5 comma") << "1,5" << Comma << X(1.5L);
    QTest::newRow("other separator U+066B") << QStringLiteral("1\u066B5") << QChar(0x066B)
                                             << X(1.5L);
    QTest::newRow("37.77778 nearest") << "37.77778" << Dot << X(0x971c725c3dee7818p-58L);
    QTest::newRow("37,77778 nearest") << "37,77778" << Comma << X(0x971c725c3dee7818p-58L);
    // 0.1 times 2^67 is 14757395258967641292.8. The fraction .8 rounds up, so the significand ends
    // in cd rather than cc.
    QTest::newRow("0.1 rounds up") << "0.1" << Dot << X(0xcccccccccccccccdp-67L);
    // 0.7 times 2^64 is 12912720851596686131.2. The fraction .2 rounds down, so the nearest value
    // lies just below 0.7; the rounding-mode tests rely on this.
    QTest::newRow("0.7 rounds down") << "0.7" << Dot << X(0xb333333333333333p-64L);
    QTest::newRow("98.6") << "98.6" << Dot << X(0xc533333333333333p-57L);
    QTest::newRow("many leading zeros") << "0000000000000000000000000001" << Dot << X(1.0L);

    // The boundaries of the exact path: 2^64, 19 and 20 digits, 10^+-27 and 10^+-28.
    QTest::newRow("2^64-1") << "18446744073709551615" << Dot << X(0xffffffffffffffffp0L);
    // Above 2^64 the extended values are 2 apart, so 2^64+1 lies halfway between 2^64 and 2^64+2.
    // The even significand, 0x8000000000000000, wins.
    QTest::newRow("2^64+1 ties to even") << "18446744073709551617" << Dot
                                         << X(0x8000000000000000p1L);
    QTest::newRow("20 digits") << "12345678901234567890" << Dot << X(0xab54a98ceb1f0ad2p0L);
    // 5^27 is below 2^64 and 5^28 is above it, so 10^27 is the largest power of ten an extended
    // value holds exactly. With a 19-digit integer, which also fits in 64 bits, a single
    // multiplication or division rounds just once. The rows with 28 lie just past that limit.
    QTest::newRow("19 digits E-27") << "1234567890123456789E-27" << Dot
                                    << X(0xa9ad7efad7436e80p-93L);
    QTest::newRow("19 digits E-28") << "1234567890123456789E-28" << Dot
                                    << X(0x87bdff2f129c5867p-96L);
    QTest::newRow("19 digits E+27") << "1234567890123456789E+27" << Dot
                                    << X(0xdd7093ce331830cep86L);
    QTest::newRow("19 digits E28") << "1234567890123456789E28" << Dot
                                   << X(0x8a665c60dfef1e81p90L);
    QTest::newRow("1E27") << "1E27" << Dot << X(0xcecb8f27f4200f3ap26L);
    QTest::newRow("1E28") << "1E28" << Dot << X(0x813f3978f8940984p30L);
    QTest::newRow("1E-27") << "1E-27" << Dot << X(0x9e74d1b791e07e48p-153L);
    QTest::newRow("1E-28") << "1E-28" << Dot << X(0xfd87b5f28300ca0ep-157L);
    QTest::newRow("fraction digits and exponent") << "123.456E-30" << Dot
                                                  << X(0x9c7fc337297649c5p-156L);
    QTest::newRow("29 digits with fraction") << "1234567890123456789.1234567890E-10" << Dot
                                             << X(0xeb79a2a06522c3e6p-37L);

    // Exact midpoints between neighbouring extended values, written out in
    // full: only a correctly rounded reading gets these right.
    QTest::newRow("midpoint above 1 ties down to even")
        << "1.0000000000000000000542101086242752217003726400434970855712890625" << Dot
        << X(1.0L);
    // The added last digit is worth only 1E-65, yet it moves the text off the midpoint 1 + 2^-64
    // and the result up to the next value, 1 + 2^-63. A reading that drops late digits would still
    // return 1.
    QTest::newRow("just above that midpoint")
        << "1.00000000000000000005421010862427522170037264004349708557128906251" << Dot
        << X(0x8000000000000001p-63L);
    // This is 1 + 3 * 2^-64, halfway between the significands ending in 1 and 2. Ties to even goes
    // up here, where the first midpoint went down, so a rule that always cuts or always raises
    // fails one of the two.
    QTest::newRow("next midpoint ties up to even")
        << "1.0000000000000000001626303258728256651011179201304912567138671875" << Dot
        << X(0x8000000000000002p-63L);
    QTest::newRow("just below that midpoint")
        << "1.0000000000000000001626303258728256651011179201304912567138671874" << Dot
        << X(0x8000000000000001p-63L);
    // The digits are worth 1E300 and the exponent takes all of it back. The result is exactly 1
    // although neither the digit count nor the exponent is small.
    QTest::newRow("300 zeros cancelled by E-300")
        << QString("1" + QString(300, u'0') + "E-300") << Dot << X(1.0L);
    QTest::newRow("4000 fraction zeros")
        << QString("." + QString(4000, u'0') + "1") << Dot << X(0xf9fbec0a1859a2cdp-13355L);
    // The last digit stands at 10^-4001, so with E499 the value is 10^-3502. Position and written
    // exponent have to be added before the size of the result is judged.
    QTest::newRow("4000 fraction zeros and E499")
        << QString("0." + QString(4000, u'0') + "1E499") << Dot
        << X(0xc310a8e9b27aa994p-11697L);

    // Exponent reading stops once it reaches 500.
    QTest::newRow("1E499") << "1E499" << Dot << X(0xc7c265ea160544acp1594L);
    // The leading zero adds nothing: the exponent grows through 0, 5, 50 and 500, and reaches 500
    // with its last digit. In 1E5000 it reaches 500 one digit earlier, and the digit left over
    // makes the text invalid.
    QTest::newRow("1E0500 reads all four digits") << "1E0500" << Dot
                                                  << X(0xf9b2ff649b8695d7p1597L);
    QTest::newRow("1E-0500") << "1E-0500" << Dot << X(0x833ada2003db9a80p-1724L);
    QTest::newRow("leading exponent zeros") << "1E000000000000000000005" << Dot
                                            << X(100000.0L);
    // After three digits the exponent is 493, still below 500, so a fourth digit is read and gives
    // 4931. This is how exponents up to 4999 get through.
    QTest::newRow("1E4931 in range") << "1E4931" << Dot << X(0xac23c22116cbf8a4p16317L);
    QTest::newRow("0E4999 is zero, no overflow") << "0E4999" << Dot << X(0.0L);
    QTest::newRow("-0.000E4999") << "-0.000E4999" << Dot << X(-0.0L);

    // The top of the range: overflow is judged after rounding.
    QTest::newRow("largest extended") << "1.18973149535723176502E4932" << Dot
                                      << X(ExtendedMax());
    // The largest value is 2^16384 - 2^16320, and the next step would be 2^16384. The midpoint
    // between them begins 1.18973149535723176505351E4932; this text ends just short of it and so
    // rounds back to the largest value.
    QTest::newRow("just below the overflow midpoint") << "1.1897314953572317650535E4932" << Dot
                                                      << X(ExtendedMax());
    QTest::newRow("-largest extended") << "-1.18973149535723176505E4932" << Dot
                                       << X(Negate(ExtendedMax()));

    // The bottom: normal, subnormal and zero.
    QTest::newRow("smallest normal") << "3.36210314311209350626E-4932" << Dot << X(ExtendedMinNormal());
    QTest::newRow("above the midpoint below the smallest normal")
        << "3.3621031431120935061E-4932" << Dot << X(ExtendedMinNormal());
    QTest::newRow("largest subnormal") << "3.36210314311209350608E-4932" << Dot
                                       << X(0x7fffffffffffffffp-16445L);
    // The smallest normal begins 3.36210314E-4932, so its five-digit form 3.3621E-4932 is a little
    // smaller than the value it came from. Read back, it falls below the normal range.
    QTest::newRow("short form of the smallest normal is subnormal")
        << "3.3621E-4932" << Dot << X(0x7ffff828649b4313p-16445L);
    QTest::newRow("subnormal with bits") << "1.234567890123456789E-4940" << Dot
                                         << X(0x7e2b59226p-16445L);
    QTest::newRow("1E-4945") << "1E-4945" << Dot << X(0x42f9dp-16445L);
    // Subnormals are multiples of 2^-16445, about 3.645E-4951. 1E-4950 is 2.74 of these steps and
    // rounds to 3.
    QTest::newRow("1E-4950") << "1E-4950" << Dot << X(0x3p-16445L);
    QTest::newRow("smallest subnormal") << "3.6E-4951" << Dot << X(0x1p-16445L);
    QTest::newRow("just above half the smallest subnormal")
        << "1.8225997659412373012643E-4951" << Dot << X(0x1p-16445L);
    QTest::newRow("just below half the smallest subnormal")
        << "1.8225997659412373012642E-4951" << Dot << X(0.0L);
    // 1E-4951 is about 0.27 of the smallest subnormal, less than half, and becomes zero. Unlike
    // overflow, this is not an error, and the row for -1E-4999 shows that the sign is kept.
    QTest::newRow("1E-4951 is zero") << "1E-4951" << Dot << X(0.0L);
    QTest::newRow("1E-4999 is zero") << "1E-4999" << Dot << X(0.0L);
    QTest::newRow("-1E-4999 is negative zero") << "-1E-4999" << Dot << X(-0.0L);
}

void TestFloatText::parseValid()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(Extended, expected);

    const UnicodeString s = U(text);
    TExtended got;
    // The value is declared outside the try block so that the comparison runs after it. The
    // handler takes the Exception type and fails the row with its message, so such an error does
    // not escape into QTest.
    try {
        got = StrToFloat(s, Separator(separator));
    } catch (const Exception &e) {
        QFAIL(e.what());
    }
    QVERIFY2(SameExtended(got, expected.Value), Mismatch(s, got, expected.Value).constData());
}

// Texts that must raise EConvertError: malformed ones, ones that use the wrong separator, and ones
// whose value is out of range. All three kinds give the same message, so parseRejected needs no
// column for the reason.
void TestFloatText::parseRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");

    QTest::newRow("empty") << "" << Dot;
    QTest::newRow("blanks only") << "   " << Dot;
    QTest::newRow("-") << "-" << Dot;
    QTest::newRow("+") << "+" << Dot;
    QTest::newRow("blank after the sign") << "- 5" << Dot;
    QTest::newRow("1 2") << "1 2" << Dot;
    QTest::newRow("1,5 with '.'") << "1,5" << Dot;
    QTest::newRow("1.5 with ','") << "1.5" << Comma;
    QTest::newRow("98.6 with ','") << "98.6" << Comma;
    QTest::newRow("1.2.3") << "1.2.3" << Dot;
    QTest::newRow("1,2,3 with ','") << "1,2,3" << Comma;
    QTest::newRow("--1") << "--1" << Dot;
    QTest::newRow("+-1") << "+-1" << Dot;
    QTest::newRow("E5") << "E5" << Dot;
    QTest::newRow("-E5") << "-E5" << Dot;
    QTest::newRow("0x10") << "0x10" << Dot;
    QTest::newRow("tab then 1") << "\t1" << Dot;
    QTest::newRow("1 then tab") << "1\t" << Dot;
    QTest::newRow("no-break space") << QStringLiteral("\u00A01") << Dot;
    QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11\uFF12") << Dot;
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0663") << Dot;
    QTest::newRow("thousands separator") << "1,000.5" << Dot;
    QTest::newRow("abc") << "abc" << Dot;
    QTest::newRow("INF") << "INF" << Dot;
    QTest::newRow("NAN") << "NAN" << Dot;
    QTest::newRow("blank inside exponent") << "1E 5" << Dot;
    QTest::newRow("two exponent signs") << "1E+-5" << Dot;
    QTest::newRow("blank before E") << "1 E5" << Dot;
    QTest::newRow("trailing letter") << "12a" << Dot;
    // The length 2 is passed explicitly so that the NUL becomes part of the string. A parse that
    // took it for the end of the text would wrongly accept this as 1.
    QTest::newRow("embedded NUL") << QString::fromUtf16(u"1\0", 2) << Dot;
    QTest::newRow("1E4999 overflows") << "1E4999" << Dot;
    QTest::newRow("-1E4999 overflows") << "-1E4999" << Dot;
    QTest::newRow("1.2E4932 overflows") << "1.2E4932" << Dot;
    QTest::newRow("at the overflow midpoint rounds to even: overflow")
        << "1.1897314953572317650535115898294886679663E4932" << Dot;
    QTest::newRow("just above the overflow midpoint") << "1.1897314953572317650536E4932" << Dot;
    // The largest value begins 1.189731495357231765, so its 18-digit form rounds up to ...177,
    // past the overflow midpoint at about ...1765053. roundTrips leaves out this one combination
    // for the same reason.
    QTest::newRow("18 digits of the largest value overflow") << "1.18973149535723177E4932" << Dot;
    QTest::newRow("1E4933 overflows") << "1E4933" << Dot;
    QTest::newRow("1E5000: a digit left after 500") << "1E5000" << Dot;
    QTest::newRow("1E-5000: a digit left after 500") << "1E-5000" << Dot;
    // The leftover digit is found while the text is read, before the value matters. A zero
    // significand therefore does not rescue it, whereas 0E4999 is read in full and gives zero.
    QTest::newRow("0E5000 fails though it is zero") << "0E5000" << Dot;
    QTest::newRow("1E50000") << "1E50000" << Dot;
}

void TestFloatText::parseRejected()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);

    const UnicodeString s = U(text);
    try {
        const TExtended v = StrToFloat(s, Separator(separator));
        QFAIL(("accepted as " + Hex(v)).c_str());
    } catch (const EConvertError &e) {
        // The whole text between the quotes, as passed but for the control
        // characters, which show as symbols (conversionErrorAsShown).
        QString quoted = text;
        // Rebuilds the expected quotation: a control character below U+0020 becomes the symbol at
        // U+2400 plus its code, so a tab (9) shows as U+2409. This covers the rows above; DEL, C1
        // controls and direction marks follow other rules, tested in conversionErrorAsShown.
        for (QChar &c : quoted)
            if (c.unicode() < 0x20)
                c = QChar(0x2400 + c.unicode());
        QCOMPARE(Q(e.Message()), "'" + quoted + "' is not a valid floating point value");
    }
}

// Expected sentences as they appear after ErrorBoxText. They end in a full stop, which the raw
// message compared in parseRejected does not have.
void TestFloatText::conversionErrorAsShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("shown");

    QTest::newRow("abc") << "abc" << Dot << "'abc' is not a valid floating point value.";
    QTest::newRow("empty") << "" << Dot << "'' is not a valid floating point value.";
    QTest::newRow("blank, 1 2") << " 1 2" << Dot << "' 1 2' is not a valid floating point value.";
    QTest::newRow("98.6 with ','") << "98.6" << Comma
                                   << "'98.6' is not a valid floating point value.";
    QTest::newRow("non-ASCII kept as is")
        << QStringLiteral("\u00E9\U0001F600") << Dot
        << QStringLiteral("'\u00E9\U0001F600' is not a valid floating point value.");
    QTest::newRow("Arabic-Indic digits kept as they are")
        << QStringLiteral("\u0663\u0667") << Dot
        << QStringLiteral("'\u0663\u0667' is not a valid floating point value.");

    // Regression: a pasted newline broke the sentence over two lines, and a
    // right-to-left override turned it round ("'.eulav tniop gnitaolf dilav
    // a ton si '21"). Control characters show as their symbols; a text that
    // can turn the direction is isolated (U+2068 ... U+2069).
    QTest::newRow("37 and a newline")
        << QStringLiteral("37\n") << Dot
        << QStringLiteral("'37\u240A' is not a valid floating point value.");
    // CR and LF each get a symbol of their own; the pair is not merged into one.
    QTest::newRow("37 and CR LF")
        << QStringLiteral("37\r\n") << Dot
        << QStringLiteral("'37\u240D\u240A' is not a valid floating point value.");
    QTest::newRow("a tab and NUL")
        << QString::fromUtf16(u"\t1\0", 3) << Dot
        << QStringLiteral("'\u24091\u2400' is not a valid floating point value.");
    // DEL has a symbol, U+2421, outside the run that starts at U+2400. C1 controls such as U+0085
    // have none and are written as their code in angle brackets.
    QTest::newRow("DEL and a C1 next line")
        << QStringLiteral("1\u007F\u0085") << Dot
        << QStringLiteral("'1\u2421<U+0085>' is not a valid floating point value.");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("1\u20282\u2029") << Dot
        << QStringLiteral("'1<U+2028>2<U+2029>' is not a valid floating point value.");
    QTest::newRow("right-to-left override")
        << QStringLiteral("\u202E12") << Dot
        << QStringLiteral("'\u2068\u202E12\u2069' is not a valid floating point value.");
    QTest::newRow("right-to-left mark")
        << QStringLiteral("12\u200F") << Dot
        << QStringLiteral("'\u206812\u200F\u2069' is not a valid floating point value.");
    QTest::newRow("Hebrew letters")
        << QStringLiteral("\u05D0\u05D1") << Dot
        << QStringLiteral("'\u2068\u05D0\u05D1\u2069' is not a valid floating point value.");
    // U+10800 takes two units in UTF-16, and neither surrogate says anything about direction
    // alone. The pair has to be put together before it is judged, or the isolate would be left
    // out.
    QTest::newRow("right-to-left letters beyond the basic plane")
        << QStringLiteral("\U00010800") << Dot
        << QStringLiteral("'\u2068\U00010800\u2069' is not a valid floating point value.");
    // An isolate's end in the text would end the program's isolate early,
    // and the override after it would turn the rest of the sentence round.
    QTest::newRow("pop directional isolate, then an override")
        << QStringLiteral("1\u2069\u202E2") << Dot
        << QStringLiteral("'\u20681<U+2069>\u202E2\u2069' is not a valid floating point value.");
    // Once the three isolate characters are spelled out as codes, nothing in the text can turn the
    // direction any more, so no isolate is put around it.
    QTest::newRow("isolates opened in the text")
        << QStringLiteral("\u2066\u2067\u2068") << Dot
        << QStringLiteral("'<U+2066><U+2067><U+2068>' is not a valid floating point value.");
}

// Takes the message of a failed parse through ErrorBoxText, so a row covers both the wording of
// the exception and its form for display. The parsed value is of no interest; returning at all is
// the failure.
void TestFloatText::conversionErrorAsShown()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, shown);

    try {
        StrToFloat(U(text), Separator(separator));
        QFAIL("accepted");
    } catch (const Exception &e) {
        QCOMPARE(Q(ErrorBoxText(e.Message())), shown);
    }
}

// Values at five significant digits with at least two exponent digits. The rows fix where the
// layout changes: fixed notation from 0.0001 up to 99999, scientific outside that, decided after
// the rounding.
void TestFloatText::shortForm_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << X(0.0L) << Dot << "0";
    QTest::newRow("negative zero") << X(-0.0L) << Dot << "0";
    QTest::newRow("212") << X(212.0L) << Dot << "212";
    QTest::newRow("single 98.6") << X(98.59999847412109375L) << Dot << "98.6";
    QTest::newRow("single -17.778") << X(-17.77777862548828125L) << Dot << "-17.778";
    QTest::newRow("37.77778 as parsed") << X(0x971c725c3dee7818p-58L) << Dot << "37.778";
    // The stored value is only the neighbour nearest to 1.23455, but at 18 digits it reads 1.23455
    // exactly. The second rounding, to five digits, then sees a true tie and goes up.
    QTest::newRow("1.23455 as parsed") << X(0x9e05bc01a36e2eb2p-63L) << Dot << "1.2346";
    QTest::newRow("single 100.125 tie goes up") << X(100.125L) << Dot << "100.13";
    // 1.03125 is exact in binary (1 + 1/32), so this is a real tie. Ties to even would give
    // 1.0312.
    QTest::newRow("1.03125 tie goes up, not to even") << X(1.03125L) << Dot << "1.0313";
    QTest::newRow("-1.03125 tie goes away from zero") << X(-1.03125L) << Dot << "-1.0313";
    QTest::newRow("1234.5678") << X(1234.5678L) << Dot << "1234.6";
    QTest::newRow("12345.6") << X(12345.6L) << Dot << "12346";
    QTest::newRow("99999.4") << X(99999.4L) << Dot << "99999";
    QTest::newRow("99999.49") << X(99999.49L) << Dot << "99999";
    // Rounding to five digits carries 99999.5 to 100000, which has six digits before the point.
    // The layout has to be picked from the carried result, or this would come out as 100000.
    QTest::newRow("99999.5 carries into scientific") << X(99999.5L) << Dot << "1E05";
    QTest::newRow("100000") << X(100000.0L) << Dot << "1E05";
    QTest::newRow("123456") << X(123456.0L) << Dot << "1.2346E05";
    QTest::newRow("999994.9") << X(999994.9L) << Dot << "9.9999E05";
    QTest::newRow("9999999999") << X(9999999999.0L) << Dot << "1E10";
    QTest::newRow("single 17999998976") << X(17999998976.0L) << Dot << "1.8E10";
    QTest::newRow("0.5") << X(0.5L) << Dot << "0.5";
    QTest::newRow("0.0001") << X(0.0001L) << Dot << "0.0001";
    QTest::newRow("0.00012345") << X(0.00012345L) << Dot << "0.00012345";
    // Five digits of 9.99995E-05 carry to 1.0000E-04, which reaches the lower limit of fixed
    // notation. The next row, 9.9999|4999, does not carry and stays scientific.
    QTest::newRow("0.0000999995 carries into fixed") << X(0xd1b6d2a0b278c9d2p-77L) << Dot
                                                     << "0.0001";
    QTest::newRow("0.0000999994999") << X(0.0000999994999L) << Dot << "9.9999E-05";
    QTest::newRow("0.000099999") << X(0.000099999L) << Dot << "9.9999E-05";
    QTest::newRow("0.00001234") << X(0.00001234L) << Dot << "1.234E-05";
    QTest::newRow("0.00001") << X(0.00001L) << Dot << "1E-05";
    QTest::newRow("1E20") << X(1E20L) << Dot << "1E20";
    QTest::newRow("1E100") << X(1E100L) << Dot << "1E100";
    QTest::newRow("1.5E-100") << X(1.5E-100L) << Dot << "1.5E-100";
    QTest::newRow("1E4931") << X(0xac23c22116cbf8a4p16317L) << Dot << "1E4931";
    QTest::newRow("-1.5") << X(-1.5L) << Dot << "-1.5";
    QTest::newRow("largest extended") << X(ExtendedMax()) << Dot << "1.1897E4932";
    QTest::newRow("smallest normal") << X(ExtendedMinNormal()) << Dot << "3.3621E-4932";
    QTest::newRow("-smallest normal") << X(Negate(ExtendedMinNormal())) << Dot << "-3.3621E-4932";
    // Subnormals are shown as 0, and without a sign, as the next row shows. A value in this range
    // therefore cannot be recovered from its text.
    QTest::newRow("largest subnormal") << X(0x7fffffffffffffffp-16445L) << Dot << "0";
    QTest::newRow("-smallest subnormal") << X(-0x1p-16445L) << Dot << "0";
    // Rounding to 18 digits first turns ...4999999999999|9 into ...5, which
    // then carries at the fifth digit; rounding straight to 5 would not.
    QTest::newRow("18-digit step feeds the 5-digit tie") << X(1234549999999999999.0L) << Dot
                                                         << "1.2346E18";
    QTest::newRow("single 98.6 with ','") << X(98.59999847412109375L) << Comma << "98,6";
    QTest::newRow("123456 with ','") << X(123456.0L) << Comma << "1,2346E05";
    QTest::newRow("0.00012345 with ','") << X(0.00012345L) << Comma << "0,00012345";
}

void TestFloatText::shortForm()
{
    QFETCH(Extended, value);
    QFETCH(QChar, separator);
    QFETCH(QString, text);

    // In the general form, 5 is the number of significant digits and 2 the least number of
    // exponent digits, not a number of decimals: 1E05 is padded, 1E100 is left alone.
    QCOMPARE(Q(FloatToStrF(value.Value, ffGeneral, 5, 2, Separator(separator))), text);
}

// Values as FloatToStr shows them: 15 significant digits and no padding of the exponent. Fixed
// notation reaches up to 999999999999999, where the short form stops at 99999.
void TestFloatText::longForm_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("single -37.8") << X(-37.799999237060546875L) << Dot << "-37.7999992370605";
    QTest::newRow("single -98.6") << X(-98.59999847412109375L) << Dot << "-98.5999984741211";
    QTest::newRow("single -0.1") << X(-0.100000001490116119384765625L) << Dot
                                 << "-0.100000001490116";
    // The fifteen digits are 3.14159011840820; the final zero is dropped, which leaves one digit
    // fewer than in the rows around it.
    QTest::newRow("single -3.14159") << X(-3.141590118408203125L) << Dot << "-3.1415901184082";
    QTest::newRow("-37") << X(-37.0L) << Dot << "-37";
    QTest::newRow("-1234567") << X(-1234567.0L) << Dot << "-1234567";
    QTest::newRow("negative zero") << X(-0.0L) << Dot << "0";
    QTest::newRow("999999999999999") << X(999999999999999.0L) << Dot << "999999999999999";
    QTest::newRow("999999999999999.4") << X(999999999999999.4L) << Dot << "999999999999999";
    // The half carries fifteen nines to 10^15, which needs sixteen digits before the point, so the
    // result turns scientific.
    QTest::newRow("999999999999999.5 carries into scientific") << X(999999999999999.5L) << Dot
                                                               << "1E15";
    QTest::newRow("1E15") << X(1E15L) << Dot << "1E15";
    QTest::newRow("15-digit tie goes up") << X(1000000000000005.0L) << Dot
                                          << "1.00000000000001E15";
    QTest::newRow("-15-digit tie goes away from zero") << X(-1000000000000005.0L) << Dot
                                                       << "-1.00000000000001E15";
    QTest::newRow("below the 15-digit tie") << X(1000000000000004.0L) << Dot << "1E15";
    QTest::newRow("15 nines carry to 1E16") << X(9999999999999995.0L) << Dot << "1E16";
    // 19-digit integers, exact in 64 bits, that end in 5 at the 18-digit step:
    // there the tie goes to the even neighbour, and that decides the 15th digit.
    QTest::newRow("18-digit tie up to even then 15-digit tie up") << X(1234567890123454995.0L)
                                                                  << Dot << "1.23456789012346E18";
    // At 18 digits 123456789012345498|5 is a tie and stays at the even ...498; at 15 digits
    // 345|498 then rounds down to ...345. In the row before, ...499|5 goes up to ...500, and
    // 345|500 becomes a new tie that goes up to ...346.
    QTest::newRow("18-digit tie down to even, no 15-digit tie") << X(1234567890123454985.0L)
                                                                << Dot << "1.23456789012345E18";
    QTest::newRow("0.0001") << X(0.0001L) << Dot << "0.0001";
    // Fifteen digits hold 9.99995 without rounding, so nothing carries and the value stays below
    // 0.0001. The short form of the same value is 0.0001.
    QTest::newRow("0.0000999995 stays scientific") << X(0xd1b6d2a0b278c9d2p-77L) << Dot
                                                   << "9.99995E-5";
    QTest::newRow("0.00001234") << X(0.00001234L) << Dot << "1.234E-5";
    QTest::newRow("1E20") << X(1E20L) << Dot << "1E20";
    QTest::newRow("single 17999998976") << X(17999998976.0L) << Dot << "17999998976";
    QTest::newRow("largest extended") << X(ExtendedMax()) << Dot << "1.18973149535723E4932";
    QTest::newRow("smallest normal") << X(ExtendedMinNormal()) << Dot << "3.36210314311209E-4932";
    QTest::newRow("single -37.8 with ','") << X(-37.799999237060546875L) << Comma
                                           << "-37,7999992370605";
    QTest::newRow("0.00001234 with ','") << X(0.00001234L) << Comma << "1,234E-5";
}

void TestFloatText::longForm()
{
    QFETCH(Extended, value);
    QFETCH(QChar, separator);
    QFETCH(QString, text);

    QCOMPARE(Q(FloatToStr(value.Value, Separator(separator))), text);
}

void TestFloatText::generalForm_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");

    // At precision 18 the 18-digit step shows through unreduced.
    QTest::newRow("...005 ties down to even") << X(1000000000000000005.0L) << 18 << 0 << "1E18";
    // The eighteen digits end in 1, which is odd, so the tie goes up to 2. In the next row they
    // already end in 2 and the tie goes down, so two different integers share one text.
    QTest::newRow("...015 ties up to even") << X(1000000000000000015.0L) << 18 << 0
                                            << "1.00000000000000002E18";
    QTest::newRow("...025 ties down to even") << X(1000000000000000025.0L) << 18 << 0
                                              << "1.00000000000000002E18";
    QTest::newRow("...4995 ties up to even") << X(1234567890123454995.0L) << 18 << 0
                                             << "1.234567890123455E18";
    QTest::newRow("...4985 ties down to even") << X(1234567890123454985.0L) << 18 << 0
                                               << "1.23456789012345498E18";
    QTest::newRow("19 nines ...95 carry") << X(9999999999999999995.0L) << 18 << 0 << "1E19";
    // The exact value is 98.5999984741210937|5 at the 18-digit cut. The 7 is odd, so the tie goes
    // up to 8.
    QTest::newRow("single 98.6 at 18") << X(98.59999847412109375L) << 18 << 0
                                       << "98.5999984741210938";
    QTest::newRow("exponent padded to 4") << X(100000.0L) << 5 << 4 << "1E0005";
    // The padding counts digits only; the minus sign comes on top of the three.
    QTest::newRow("negative exponent padded to 3") << X(0.00001L) << 5 << 3 << "1E-005";
    QTest::newRow("no padding asked") << X(1E100L) << 5 << 0 << "1E100";
    // Infinities and NaN are written as words, with the minus sign as the only addition; precision
    // and exponent digits have no effect.
    QTest::newRow("INF") << X(HUGE_VALL) << 5 << 2 << "INF";
    QTest::newRow("-INF") << X(-HUGE_VALL) << 15 << 0 << "-INF";
    QTest::newRow("NAN") << X(std::nanl("")) << 15 << 0 << "NAN";
}

void TestFloatText::generalForm()
{
    QFETCH(Extended, value);
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(QString, text);

    QCOMPARE(Q(FloatToStrF(value.Value, ffGeneral, precision, digits, Separator(Dot))), text);
}

void TestFloatText::roundTrips_data()
{
    QTest::addColumn<Extended>("value");

    // Divide works in the extended type itself, while 1.0L / 3.0L would have whatever precision
    // long double has on the platform.
    QTest::newRow("1/3") << X(Divide(E(1), E(3)));
    QTest::newRow("-2/3") << X(Divide(E(-2), E(3)));
    QTest::newRow("pi") << X(3.14159265358979323846264338327950288L);
    QTest::newRow("single 37.8") << X(37.799999237060546875L);
    QTest::newRow("0.1") << X(0.1L);
    QTest::newRow("1E-4") << X(1E-4L);
    QTest::newRow("9.87654321E-5") << X(9.87654321E-5L);
    QTest::newRow("123456789.123456789") << X(123456789.123456789L);
    QTest::newRow("2^63") << X(0x1p63L);
    QTest::newRow("1E300/7") << X(Divide(E(1E300L), E(7)));
    QTest::newRow("-1E-300/7") << X(Divide(E(-1E-300L), E(7)));
    QTest::newRow("largest extended") << X(ExtendedMax());
    // The smallest normal itself does not go round: its forms are rounded down and read
    // back as subnormals, which the forms show as 0 (see parseValid).
    QTest::newRow("just above smallest normal") << X(Multiply(ExtendedMinNormal(), E(1.5L)));
    QTest::newRow("near the top") << X(Divide(ExtendedMax(), E(3)));
}

// Takes each value to text, back to a value and to text again, in three forms and with both
// separators. The second text must equal the first, and the value read back must lie within half a
// unit of the last digit shown.
void TestFloatText::roundTrips()
{
    QFETCH(Extended, value);
    const TExtended v = value.Value;

    struct Form
    {
        int Precision;
        int Digits;
        long double Tolerance; // half a unit of the last digit shown, relative
    };
    // The tolerances are relative and set for the worst case, a leading digit of 1: with five
    // digits, 1.0000 has a last unit of 1E-4, and half of that is 5E-5.
    for (const Form form : {Form{5, 2, 5E-5L}, Form{15, 0, 5E-15L}, Form{18, 0, 5E-18L}}) {
        for (const QChar separator : {Dot, Comma}) {
            const TFormatSettings settings = Separator(separator);
            // The 18-digit text of the largest value lies beyond the overflow
            // midpoint: 1.18973149535723177E4932 cannot be read back.
            if (form.Precision == 18 && Abs(v) == ExtendedMax())
                continue;
            const UnicodeString text = FloatToStrF(v, ffGeneral, form.Precision, form.Digits,
                                                   settings);
            TExtended back;
            try {
                back = StrToFloat(text, settings);
            } catch (const Exception &e) {
                QFAIL(e.what());
            }
            QCOMPARE(Q(FloatToStrF(back, ffGeneral, form.Precision, form.Digits, settings)),
                     Q(text));
            // Division by a power of ten could round; compare scaled instead.
            const long double error
                = std::fabs(LongDoubleFromExtended(back) - LongDoubleFromExtended(v));
            // The one percent on top leaves room for the rounding in the read back, and for the
            // 18-digit step that comes before the shorter forms.
            QVERIFY2(error <= std::fabs(LongDoubleFromExtended(v)) * form.Tolerance * 1.01L,
                     Mismatch(text, back, v).constData());
        }
    }
}

// Calls StrToFloat under each directed rounding mode with one flag already raised, then checks
// that the result is still the nearest value and that both the mode and the flags are as the
// caller left them.
void TestFloatText::parseLeavesFloatEnvironment()
{
    struct Case
    {
        const char16_t *Text;
        bool Accepted;
        long double Expected;
    };
    // 0.7's nearest lies below it, so rounding upwards would show; the long
    // text goes through the slow reading.
    const Case cases[] = {
        {u"0.7", true, 0xb333333333333333p-64L},
        {u"0.70000000000000000000000001", true, 0xb333333333333333p-64L},
        {u"-0.7", true, -0xb333333333333333p-64L},
        {u"1E-4950", true, 0x3p-16445L},  // underflow and inexact inside
        {u"1.2E4932", false, 0.0L},       // overflow inside
        {u"abc", false, 0.0L},
    };
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        for (const Case &c : cases) {
            // Made anew for every case, because each round goes back to rounding to nearest before
            // its checks.
            ScopedRounding restore(mode);
            feclearexcept(FE_ALL_EXCEPT);
            // One flag is raised on purpose as a marker. A parse that leaks its own inexact,
            // underflow or overflow flag adds to it, and a parse that clears the flags loses it;
            // the comparison below catches both.
            feraiseexcept(FE_DIVBYZERO);
            TExtended got;
            bool accepted = false;
            try {
                got = StrToFloat(c.Text, Separator(Dot));
                accepted = true;
            } catch (const EConvertError &) {
            }
            // Flags and mode are read straight after the call, before the message is built or
            // values are compared, since any other floating-point work could raise flags of its
            // own.
            const int flags = fetestexcept(FE_ALL_EXCEPT);
            const int rounding = fegetround();
            // The checks run in the default mode, so a directed rounding cannot affect the
            // conversions used for comparing and printing.
            fesetround(FE_TONEAREST);

            const QByteArray where = Utf16ToUtf8(c.Text).c_str() + QByteArray(" in mode ")
                                     + QByteArray::number(mode);
            QVERIFY2(rounding == mode, where.constData());
            QVERIFY2(flags == FE_DIVBYZERO,
                     (where + " flags " + QByteArray::number(flags)).constData());
            QVERIFY2(accepted == c.Accepted, where.constData());
            if (accepted)
                QVERIFY2(SameExtended(got, E(c.Expected)),
                         Mismatch(c.Text, got, E(c.Expected)).constData());
        }
    }

#ifdef TST_HAVE_FPU_CONTROL
    // A caller that narrowed the x87 precision to 53 bits still gets the
    // nearest extended value, and its precision back.
    fpu_control_t saved;
    _FPU_GETCW(saved);
    // _FPU_EXTENDED has both bits of the precision field set, so its complement clears the field;
    // _FPU_DOUBLE then selects 53 bits. The other control bits stay as saved.
    const fpu_control_t narrowed = static_cast<fpu_control_t>((saved & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    _FPU_SETCW(narrowed);
    const TExtended got = ParseOrNan(u"0.7", Separator(Dot));
    fpu_control_t after;
    _FPU_GETCW(after);
    // The saved word goes back before the first check, because a failing QCOMPARE returns at once
    // and would leave the rest of the run at 53 bits. ParseOrNan keeps a rejected text from
    // skipping this line.
    _FPU_SETCW(saved);
    QCOMPARE(after, narrowed);
    QVERIFY2(SameExtended(got, E(0xb333333333333333p-64L)), Hex(got).c_str());
#elif defined(TST_HAVE_CONTROLFP)
    // The same on 32-bit Windows, where a C runtime or a library may start
    // a program, or leave it, at 53 bits (Microsoft's C runtime does).
    unsigned int saved = 0, ignored = 0, after = 0;
    _controlfp_s(&saved, 0, 0);
    // The mask limits the change to the precision field; the reads with a mask of 0 around it
    // change nothing.
    _controlfp_s(&ignored, _PC_53, _MCW_PC);
    const TExtended got = ParseOrNan(u"0.7", Separator(Dot));
    _controlfp_s(&after, 0, 0);
    _controlfp_s(&ignored, saved & _MCW_PC, _MCW_PC);
    QCOMPARE(after & _MCW_PC, static_cast<unsigned int>(_PC_53));
    QVERIFY2(SameExtended(got, E(0xb333333333333333p-64L)), Hex(got).c_str());
#endif
}

// The counterpart of the test above for the other direction: FloatToStrF and FloatToStr under each
// directed mode, with the invalid flag as the marker.
void TestFloatText::formsLeaveFloatEnvironment()
{
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ScopedRounding restore(mode);
        feclearexcept(FE_ALL_EXCEPT);
        feraiseexcept(FE_INVALID);
        // Ties and inexact digits at the 18-digit step must still round to nearest.
        const UnicodeString tie = FloatToStrF(E(1000000000000000015.0L), ffGeneral, 18, 0,
                                              Separator(Dot));
        // Rounding upwards would turn the eighteenth digit into a 4.
        const UnicodeString third = FloatToStrF(E(1.0L / 3.0L), ffGeneral, 18, 0, Separator(Dot));
        // For a negative value, rounding downwards goes away from zero and would make the last
        // digit 7 instead of 6.
        const UnicodeString small = FloatToStr(E(-0.100000001490116119384765625L), Separator(Dot));
        const int flags = fetestexcept(FE_ALL_EXCEPT);
        const int rounding = fegetround();
        fesetround(FE_TONEAREST);

        QCOMPARE(rounding, mode);
        QCOMPARE(flags, FE_INVALID);
        QCOMPARE(Q(tie), QStringLiteral("1.00000000000000002E18"));
        QCOMPARE(Q(third), QStringLiteral("0.333333333333333333"));
        QCOMPARE(Q(small), QStringLiteral("-0.100000001490116"));
    }
}

// Divides 7 by 10 in a caller's environment that is not the default: without a scope, within
// nested scopes, and in a scope left by an exception. Each quotient must be the nearest value, and
// the caller's environment must be intact after each stage.
void TestFloatText::scopeHoldsEnvironment()
{
    const bool x87 = QByteArray(ExtendedImplementation()) == "x87";
    const TExtended seven = ExtendedFromInteger(7);
    const TExtended ten = ExtendedFromInteger(10);
    const TExtended nearest = E(0xb333333333333333p-64L); // 7/10 lies above it

    // Results are only collected while the foreign environment is in force and are checked after
    // it has ended. QTest's own code thus runs in the normal environment.
    TExtended alone{}, inner{}, afterInner{}, thrown{};
    bool nearestInside = true;
    bool intactAfterAlone = false, intactAfterScope = false, intactAfterThrow = false;
    {
        TForeignFloatEnvironment foreign;
        alone = Divide(seven, ten);
        intactAfterAlone = foreign.Intact();
        {
            const TExtendedScope outer;
            {
                const TExtendedScope nested;
                inner = Divide(seven, ten);
            }
            // The nested scope's end leaves the outer one's environment.
            afterInner = Divide(seven, ten);
            // Only the x87 implementation is asked for the rounding mode inside a scope. For any
            // other, nearestInside keeps its initial true and the check below has no effect.
            if (x87)
                nearestInside = fegetround() == FE_TONEAREST;
        }
        intactAfterScope = foreign.Intact();
        try {
            const TExtendedScope scope;
            thrown = Divide(seven, ten);
            // Overflows inside: the flag raised must not reach the caller either.
            float single;
            // The largest extended value, about 1.19E4932, is far beyond the range of a single, so
            // ToSingle returns false and the throw happens. Unwinding ends the scope before the
            // handler runs, which tests the way out through an exception.
            if (!ToSingle(ExtendedMax(), single))
                throw EOverflow();
        } catch (const EOverflow &) {
        }
        intactAfterThrow = foreign.Intact();
    }

    QVERIFY2(SameExtended(alone, nearest), Hex(alone).c_str());
    QVERIFY2(SameExtended(inner, nearest), Hex(inner).c_str());
    QVERIFY2(SameExtended(afterInner, nearest), Hex(afterInner).c_str());
    QVERIFY2(SameExtended(thrown, nearest), Hex(thrown).c_str());
    QVERIFY(nearestInside);
    QVERIFY(intactAfterAlone);
    QVERIFY(intactAfterScope);
    QVERIFY(intactAfterThrow);
}

void TestFloatText::randomParseSweep()
{
    if (!LongDoubleIsExtended)
        QSKIP("the C library's long double is not the extended type here, so it is no "
              "reference for the nearest extended value");
    // Random decimal texts against the C library's correctly rounded reading:
    // mostly short texts near the exact path's limits, some across the range.
    std::mt19937_64 random(20240611);
    // The seed is fixed, so every run of the same length checks the same texts and a failure can
    // be repeated. Adding or moving a call to random() below changes all the texts after it.
    const int count = SweepCount(20000, 5000000);
    for (int n = 0; n < count; ++n) {
        // One to 25 digits, so both sides of the 19 and 20 digit limit are covered.
        const int length = 1 + static_cast<int>(random() % 25);
        std::string digits;
        for (int i = 0; i < length; ++i)
            digits += static_cast<char>('0' + random() % 10);
        // The point may stand before the first digit or after the last, which gives texts like
        // ,123 and 123, that the parse must accept.
        const auto point = static_cast<std::size_t>(random() % (digits.size() + 1));
        const bool wide = random() % 4 == 0;
        // Wide exponents run from -4999 to 4999 and the others from -40 to 40, on both sides of 27
        // and 28. Going past 4999 would break the comparison: StrToFloat rejects 1E-5000 for its
        // leftover digit, while the C library reads it as zero.
        const int exponent = wide ? static_cast<int>(random() % 9999) - 4999
                                  : static_cast<int>(random() % 81) - 40;
        const bool negative = random() % 2 == 0;

        std::string reference = (negative ? "-" : "") + digits.substr(0, point) + "."
                                + digits.substr(point) + "e" + std::to_string(exponent);
        std::string ours = reference;
        // The two texts differ only in the separator: the reference keeps the point for the C
        // library, and ours gets the comma.
        ours[ours.find('.')] = ',';

        long double want = 0.0L;
        const bool inRange = ReferenceParse(reference, want);
        const UnicodeString text = Utf8ToUtf16(ours);
        try {
            const TExtended got = StrToFloat(text, Separator(Comma));
            // Both directions are checked: an accepted text must be in range for the reference,
            // and in the handler below a rejected one must have overflowed there too.
            QVERIFY2(inRange, ("accepted an overflow: " + ours).c_str());
            QVERIFY2(SameExtended(got, E(want)), Mismatch(text, got, E(want)).constData());
        } catch (const EConvertError &) {
            QVERIFY2(!inRange, ("rejected: " + ours).c_str());
        }
    }
}

void TestFloatText::randomFormSweep()
{
    // Random extended values: the 18-digit step against the C library's
    // printf (its own correctly rounded conversion), compared as values so
    // that layout plays no part; then the long and short forms parse back.
    std::mt19937_64 random(19950801);
    const int count = SweepCount(20000, 2000000);
    for (int n = 0; n < count; ++n) {
        // Setting the top bit makes the significand a normalised 64-bit one, so the exponent drawn
        // next settles the magnitude alone.
        const std::uint64_t significand = random() | (std::uint64_t(1) << 63);
        // The leading bit gets a weight from 2^-16382, the smallest normal, to 2^16381. The values
        // therefore stay below 2^16382, well clear of the top of the range, where an 18-digit form
        // may round up into overflow.
        const int exponent = static_cast<int>(random() % 32764) - 16382 - 63;
        long double v = std::ldexp(static_cast<long double>(significand), exponent);
        if (random() % 2 == 0)
            v = -v;
        // Subnormals are shown as 0 and would have nothing to compare.
        if (std::fabs(v) < LongDoubleFromExtended(ExtendedMinNormal()))
            continue;

        const UnicodeString text18 = FloatToStrF(E(v), ffGeneral, 18, 0, Separator(Dot));
        long double ours = 0.0L;
        long double want = 0.0L;
        QVERIFY(ReferenceParse(Utf16ToUtf8(text18), ours));
        // %.17Le prints one digit before the point and 17 after it, 18 in all. Two different
        // 18-digit numbers never read as the same 64-bit significand value, so comparing the
        // parsed values is as strict as comparing the digits.
        QVERIFY(ReferenceParse(Printed("%.17Le", v), want));
        QVERIFY2(SameExtended(ours, want),
                 ("18 digits of " + Hex(v) + ": " + Utf16ToUtf8(text18) + " vs "
                  + Printed("%.17Le", v))
                     .c_str());

        const UnicodeString text15 = FloatToStr(E(v), Separator(Comma));
        const TExtended back = ParseOrNan(text15, Separator(Comma));
        // Fifteen digits survive the trip through an extended value, so the text must come back
        // unchanged even though the value itself usually does not.
        QCOMPARE(Q(FloatToStr(back, Separator(Comma))), Q(text15));
        // Half a unit of the fifteenth digit is at most 5E-15 of the value; the small excess
        // leaves room for the rounding of the read back.
        QVERIFY2(std::fabs(LongDoubleFromExtended(back) - v) <= std::fabs(v) * 5.01E-15L,
                 Mismatch(text15, back, E(v)).constData());
    }
}

int main(int argc, char **argv)
{
    // The application object calls setlocale(LC_ALL, ""), which is what puts
    // a decimal comma into the C library for everything that follows.
    // On Windows it reads the user's locale, which Wine takes from these
    // variables at the start of the process: the test's environment sets them.
#ifndef _WIN32
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // LC_ALL takes precedence over LANG. The last argument replaces a value that is already set,
    // so the shell's own locale does not decide what is tested.
    setenv("LANG", "de_DE.UTF-8", 1);
#endif
    QCoreApplication app(argc, argv);
    TestFloatText test;
    // The exit status is that of the test run: zero if nothing failed, which is what a test runner
    // looks at.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_floattext.moc"
