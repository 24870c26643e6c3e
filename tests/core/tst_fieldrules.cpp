// The rules of the two converter fields, driven the way the converter window
// drives them: a character is offered to the keystroke filter, inserted at the
// caret if it passes, and the key is released; leaving a field runs its exit
// normalisation. The fields are plain texts in memory.

#include "FieldRules.h"
#include "FloatEnvironmentSupport.h"
#include "FormatSettings.h"
#include "TextTestSupport.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(TScale)

namespace {

constexpr char16_t ArrowKey = u'\u2191'; // in a key string: a key that types no character
constexpr char16_t Backspace = u'\b';

// The number texts below are written with '.'; under another separator every
// '.' reads as that separator.
QString Localised(QString Text, QChar Separator) { return Text.replace(u'.', Separator); }

TScale PartnerOf(TScale Field)
{
    return Field == TScale::Celsius ? TScale::Fahrenheit : TScale::Celsius;
}

class TMemoryField : public TFieldText
{
public:
    UnicodeString GetText() const override { return FText; }
    void SetText(const UnicodeString &Text) override
    {
        FText = Text;
        ++Writes;
    }

    UnicodeString FText;
    int Writes = 0;
};

// A field that keeps only the start of a long text written into it, as a
// field with a length limit might.
class TShorteningField : public TMemoryField
{
public:
    void SetText(const UnicodeString &Text) override { TMemoryField::SetText(Text.substr(0, 6)); }
};

// Two fields and their rules, set up like the window: the start texts of
// Field and its partner, then Settle(); the rules work with Separator.
class TConverter
{
public:
    TConverter(TScale Field, const QString &Own, const QString &Partner, char16_t Separator = u'.')
    {
        FSettings.DecimalSeparator = Separator;
        FieldOf(Field).FText = U(Own);
        FieldOf(PartnerOf(Field)).FText = U(Partner);
        Rules.Settle();
    }
    TConverter(const TConverter &) = delete;
    TConverter &operator=(const TConverter &) = delete;

    QString Text(TScale Field) const { return Q(FieldOf(Field).FText); }
    // Pasting changes the text behind the rules' back.
    void Paste(TScale Field, const QString &Text)
    {
        FieldOf(Field).FText = U(Text);
        FTyped.clear();
    }

    // Keys pressed at the caret (-1: the end), the first one replacing
    // Selection characters after the caret; each key is released before the
    // next is pressed unless Release is false (a key held down until it
    // repeats). A release tells the rules where the keys typed their
    // characters since the last release, as the window does.
    void Type(TScale Field, const QString &Keys, qsizetype Caret = -1, qsizetype Selection = 0,
              bool Release = true)
    {
        UnicodeString &Text = FieldOf(Field).FText;
        if (Caret < 0)
            Caret = qsizetype(Text.size());
        for (const QChar Typed : Keys) {
            if (Typed.unicode() != ArrowKey) {
                char16_t Key = Typed.unicode();
                Rules.KeyPress(Field, Key);
                const auto At = std::size_t(Caret);
                if (Key == Backspace) {
                    if (Selection > 0)
                        Replace(Text, At, std::size_t(Selection), {});
                    else if (Caret > 0)
                        Replace(Text, std::size_t(--Caret), 1, {});
                    Selection = 0;
                } else if (Key != u'\0') {
                    Replace(Text, At, std::size_t(Selection), UnicodeString(1, Key));
                    FTyped.push_back(At);
                    ++Caret;
                    Selection = 0;
                }
            }
            if (Release) {
                const UnicodeString Before = Text;
                const std::vector<std::size_t> TypedAt = std::exchange(FTyped, {});
                Rules.KeyUp(Field, TypedAt);
                // Like a line edit, a replaced text puts the caret at its end.
                if (Text != Before)
                    Caret = qsizetype(Text.size());
            }
        }
    }

private:
    // Count characters at At replaced by With; the typed positions follow.
    void Replace(UnicodeString &Text, std::size_t At, std::size_t Count, const UnicodeString &With)
    {
        Text.replace(At, Count, With);
        std::erase_if(FTyped, [&](std::size_t i) { return i >= At && i < At + Count; });
        for (std::size_t &i : FTyped)
            if (i >= At + Count)
                i = i - Count + With.size();
    }

    TFormatSettings FSettings;
    // Where the keys not yet released typed their characters.
    std::vector<std::size_t> FTyped;

public:
    TConverterRules Rules{FCelsius, FFahrenheit, FSettings};

private:
    TMemoryField &FieldOf(TScale Field)
    {
        return Field == TScale::Celsius ? FCelsius : FFahrenheit;
    }
    const TMemoryField &FieldOf(TScale Field) const
    {
        return Field == TScale::Celsius ? FCelsius : FFahrenheit;
    }

    TMemoryField FCelsius;
    TMemoryField FFahrenheit;
};

// What an action raised, as "class: message", or an empty text.
template<typename Action>
QString Raised(Action &&Run)
{
    try {
        Run();
    } catch (const EOverflow &e) {
        return "EOverflow: " + Q(e.Message());
    } catch (const EConvertError &e) {
        return "EConvertError: " + Q(e.Message());
    } catch (const Exception &e) {
        return "Exception: " + Q(e.Message());
    }
    return {};
}

} // namespace

class TestFieldRules : public QObject
{
    Q_OBJECT

private slots:

    void conversion_data();
    void conversion();
    void conversionInForeignEnvironment_data() { conversion_data(); }
    void conversionInForeignEnvironment();
    void roundToSingle_data();
    void roundToSingle();
    void keystrokeFilter_data();
    void keystrokeFilter();
    void liveConversion_data();
    void liveConversion();
    void tabKeepsTypedValue_data();
    void tabKeepsTypedValue();
    void exitNormalisation_data();
    void exitNormalisation();
    void errors_data();
    void errors();
    void typedPositionsTellTheMinusKey_data();
    void typedPositionsTellTheMinusKey();
    void rulesGoOnWithWhatTheFieldHolds();
    void partnerHoldingAnotherTextIsRepaired_data();
    void partnerHoldingAnotherTextIsRepaired();
    void failedTextBesideAnUnreadablePartnerReportsOnce();

};

void TestFieldRules::conversion_data()
{
    QTest::addColumn<bool>("celsiusIn");
    QTest::addColumn<float>("input");
    QTest::addColumn<QString>("expected"); // hex single, or the error raised

    const QString Overflow = "EOverflow: Floating point overflow";
    // The smallest single whose Fahrenheit value rounds beyond the single
    // range; the one below it lands exactly on the largest single.
    const float FirstOverflow = 0x1.1c71c8p+127f;
    const float LastInRange = std::nextafter(FirstOverflow, 0.0f);

    QTest::newRow("37 C is the single 98.6") << true << 37.0f << Hex(98.59999847412109375f);
    QTest::newRow("100 C") << true << 100.0f << Hex(212.0f);
    QTest::newRow("-40 C") << true << -40.0f << Hex(-40.0f);
    QTest::newRow("negative zero C") << true << -0.0f << Hex(32.0f);
    QTest::newRow("smallest subnormal C") << true << 0x1p-149f << Hex(32.0f);
    QTest::newRow("0 F is the single -17.778") << false << 0.0f << Hex(-17.77777862548828125f);
    QTest::newRow("single 98.6 F is 37") << false << 98.6f << Hex(37.0f);
    QTest::newRow("-40 F") << false << -40.0f << Hex(-40.0f);
    QTest::newRow("32 F is positive zero") << false << 32.0f << Hex(0.0f);

    QTest::newRow("C last in range") << true << LastInRange << Hex(FLT_MAX);
    QTest::newRow("C first overflow") << true << FirstOverflow << Overflow;
    QTest::newRow("C last in range, negative") << true << -LastInRange << Hex(-FLT_MAX);
    QTest::newRow("C first overflow, negative") << true << -FirstOverflow << Overflow;
    QTest::newRow("C largest single") << true << FLT_MAX << Overflow;
    // x * 9 leaves the single range long before the result does.
    QTest::newRow("C above FLT_MAX / 9 still converts") << true << 0x1.2ced32p+126f
                                                         << Hex(0x1.0ed57ap+127f);
    // (x - 32) * 5 / 9 shrinks every finite single, so nothing overflows.
    QTest::newRow("F largest single") << false << FLT_MAX << Hex(0x1.1c71c6p+127f);
    QTest::newRow("F lowest single") << false << -FLT_MAX << Hex(-0x1.1c71c6p+127f);
}

void TestFieldRules::conversion()
{
    QFETCH(bool, celsiusIn);
    QFETCH(float, input);
    QFETCH(QString, expected);

    QString actual;
    const QString error = Raised([&] {
        actual = Hex(celsiusIn ? CelsiusToFahrenheit(input) : FahrenheitToCelsius(input));
    });
    QCOMPARE(error.isEmpty() ? actual : error, expected);
}

// The same conversions called by someone rounding upwards at 24 bits with
// a flag pending: the same bits or the same error, and the caller's
// environment as it was, also when the conversion overflows.
void TestFieldRules::conversionInForeignEnvironment()
{
    QFETCH(bool, celsiusIn);
    QFETCH(float, input);
    QFETCH(QString, expected);

    float result = 0;
    QString error;
    bool intact = false;
    {
        TForeignFloatEnvironment foreign;
        error = Raised([&] { result = celsiusIn ? CelsiusToFahrenheit(input) : FahrenheitToCelsius(input); });
        intact = foreign.Intact();
    }
    QVERIFY(intact);
    QCOMPARE(error.isEmpty() ? Hex(result) : error, expected);
}

void TestFieldRules::roundToSingle_data()
{
    // The value is Significand * 2^Exponent, made exactly in extended.
    QTest::addColumn<qulonglong>("significand");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("expected");

    const QString Overflow = "EOverflow: Floating point overflow";
    const qulonglong Halfway = (1ULL << 25) - 1; // * 2^103: midway from FLT_MAX to 2^128

    QTest::newRow("largest single") << qulonglong((1ULL << 24) - 1) << 104 << Hex(FLT_MAX);
    QTest::newRow("just below halfway to 2^128 rounds down")
        << ((Halfway << 39) - 1) << 64 << Hex(FLT_MAX);
    QTest::newRow("halfway to 2^128 rounds to even, out of range") << Halfway << 103 << Overflow;
    QTest::newRow("2^128") << 1ULL << 128 << Overflow;
    QTest::newRow("ties to even, down") << qulonglong((1ULL << 24) + 1) << 0 << Hex(16777216.0f);
    QTest::newRow("ties to even, up") << qulonglong((1ULL << 24) + 3) << 0 << Hex(16777220.0f);
    QTest::newRow("subnormal passes") << 1ULL << -140 << Hex(0x1p-140f);
    QTest::newRow("half the smallest subnormal becomes zero") << 1ULL << -150 << Hex(0.0f);
    QTest::newRow("three quarters of it rounds up") << 3ULL << -151 << Hex(0x1p-149f);
    QTest::newRow("far below the single range") << 1ULL << -16000 << Hex(0.0f);
}

void TestFieldRules::roundToSingle()
{
    QFETCH(qulonglong, significand);
    QFETCH(int, exponent);
    QFETCH(QString, expected);

    for (const bool negative : {false, true}) {
        const TExtended magnitude = ExtendedFromInteger(significand, exponent);
        const TExtended value = negative ? Negate(magnitude) : magnitude;
        QString actual;
        const QString error = Raised([&] { actual = Hex(RoundToSingle(value)); });
        QString want = expected;
        if (negative && want.startsWith("0x"))
            want.prepend('-');
        QCOMPARE(error.isEmpty() ? actual : error, want);
    }
}

void TestFieldRules::keystrokeFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("expected");

    const auto passes = [](const char *name, char16_t key) {
        QTest::newRow(name) << QString("12") << int(key) << QChar(u'.') << int(key);
    };
    passes("0", u'0');
    passes("9", u'9');
    passes("minus", u'-');
    passes("Backspace", Backspace);

    const auto refused = [](const char *name, char16_t key) {
        QTest::newRow(name) << QString("12") << int(key) << QChar(u'.') << 0;
    };
    refused("letter a", u'a');
    refused("letter E", u'E');
    refused("letter e", u'e');
    refused("plus", u'+');
    refused("blank", u' ');
    refused("Tab", u'\t');
    refused("Enter", u'\r');
    refused("Escape", u'\x1B');
    refused("Ctrl+A", u'\x01');
    refused("Ctrl+C", u'\x03');
    refused("Ctrl+V", u'\x16');
    refused("Ctrl+X", u'\x18');
    refused("Ctrl+Z", u'\x1A');
    refused("slash, below the digits", u'/');
    refused("colon, above the digits", u':');
    refused("fullwidth digit one", u'\xFF11');
    refused("Arabic-Indic digit three", u'\x0663');
    refused("NUL", u'\0');

    const auto separator = [](const char *name, const char *text, char16_t key, char16_t sep,
                              char16_t expected) {
        QTest::newRow(name) << QString(text) << int(key) << QChar(sep) << int(expected);
    };
    separator("comma becomes the point", "12", u',', u'.', u'.');
    separator("point stays the point", "12", u'.', u'.', u'.');
    separator("point becomes the comma", "12", u'.', u',', u',');
    separator("comma stays the comma", "12", u',', u',', u',');
    separator("into an empty text", "", u',', u'.', u'.');
    separator("refused when the text holds the point", "1.2", u',', u'.', u'\0');
    separator("point refused when the text holds the point", "1.2", u'.', u'.', u'\0');
    separator("refused when the text holds the comma", "1,2", u'.', u',', u'\0');
    separator("refused after a lone separator", ".", u'.', u'.', u'\0');
    // Only the locale's separator counts: a leftover old one does not block.
    separator("old point does not block the comma", "1.2", u',', u',', u',');
    separator("other separator from comma", "12", u',', u'\xB7', u'\xB7');
    separator("other separator typed itself is refused", "12", u'\xB7', u'\xB7', u'\0');
}

void TestFieldRules::keystrokeFilter()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QChar, separator);
    QFETCH(int, expected);

    QCOMPARE(int(FilterKeystroke(U(text), char16_t(key), separator.unicode())), expected);
}

// Every row runs with '.' and again with ',' as the separator; the texts are
// written with '.', the typed keys are typed as written (so '.' is typed
// under ',' too and must become ',').
void TestFieldRules::liveConversion_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<TScale>("field");
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("ownAfter");
    QTest::addColumn<QString>("partnerAfter");

    struct TRow
    {
        const char *Name;
        TScale Field;
        const char *Own;
        bool Pasted;
        const char *Partner;
        QString Keys;
        int Caret;
        int Selection;
        const char *OwnAfter;
        const char *PartnerAfter;
    };
    const TScale C = TScale::Celsius;
    const TScale F = TScale::Fahrenheit;
    const QString Arrow = QString(QChar(ArrowKey));
    const QString Back = QString(QChar(Backspace));
    const TRow Rows[] = {
        {"start texts: a key release rewrites nothing", C, "0", false, "32", Arrow, -1, 0, "0", "32"},
        {"typing 100 C", C, "", false, "32", "100", -1, 0, "100", "212"},
        {"typing -40 C", C, "", false, "32", "-40", -1, 0, "-40", "-40"},
        {"typing 37 C", C, "", false, "32", "37", -1, 0, "37", "98.6"},
        {"typing 36.6 C", C, "", false, "32", "36.6", -1, 0, "36.6", "97.88"},
        {"typing 98.6 F", F, "", false, "-17.778", "98.6", -1, 0, "98.6", "37"},
        {"typing 0 F", F, "", false, "-17.778", "0", -1, 0, "0", "-17.778"},
        {"typing 451 F", F, "", false, "-17.778", "451", -1, 0, "451", "232.78"},
        {"emptied C converts as 0", C, "5", false, "41", Back, -1, 0, "", "32"},
        {"emptied F converts as 0", F, "5", false, "-15", Back, -1, 0, "", "-17.778"},
        {"lone minus in C converts as 0", C, "", false, "0", "-", -1, 0, "-", "32"},
        {"lone minus in F converts as 0", F, "", false, "0", "-", -1, 0, "-", "-17.778"},
        {"lone separator converts as 0", C, "", false, "0", ".", -1, 0, ".", "32"},

        {"37.8 then minus", C, "37.8", false, "100.04", "-", -1, 0, "-37.7999", "-36.04"},
        {"-37.7999 then minus", C, "-37.7999", false, "-36.04", "-", -1, 0, "37.79990", "100.04"},
        {"1234.5678 then minus truncates", C, "1234.5678", false, "2254.2", "-", -1, 0, "-1234.56",
         "-2190.2"},
        {"0.1 then minus", C, "0.1", false, "32.18", "-", -1, 0, "-0.10000", "31.82"},
        {"1234567.5 then minus drops separator and fraction", C, "1234567.5", false, "2.2222E06",
         "-", -1, 0, "-1234567", "-2.2222E06"},
        // Regressions: the cut of the long form took the exponent or integer
        // digits away (-9.99999 for -1E-05, -1234567 for -123456792).
        {"0.00001 then minus keeps its exponent", C, "0.00001", false, "32", "-", -1, 0, "-1E-05",
         "32"},
        {"123456789 then minus keeps its magnitude", C, "123456789", false, "2.2222E08", "-", -1, 0,
         "-1.2346E08", "-2.2223E08"},
        {"-40 F then minus", F, "-40", false, "-40", "-", -1, 0, "40", "4.4444"},
        {"minus after a lone minus gives 0", C, "-", false, "32", "-", -1, 0, "0", "32"},
        {"two minus keys from empty give 0", C, "", false, "32", "--", -1, 0, "0", "32"},
        {"5 then minus twice flips back", C, "5", false, "41", "--", -1, 0, "5", "41"},
        {"minus in front of 5 is its sign", C, "5", false, "41", "-", 0, 0, "-5", "23"},
        {"minus in front of -5 flips back", C, "-5", false, "23", "-", 0, 0, "5", "41"},
        {"minus inside the digits flips the sign", C, "12", false, "53.6", "-", 1, 0, "-12", "10.4"},

        // Regressions: the exponent's '-' of a short form was taken for a typed minus.
        {"exponent text and a typed minus", C, "5.5556E-06", false, "32", "-", -1, 0, "-5.5556E-06",
         "32"},
        {"exponent text in F and a typed minus", F, "5.5556E-06", false, "-17.778", "-", -1, 0,
         "-5.5556E-06", "-17.778"},
        {"lower-case exponent and a typed minus", C, "1e-3", true, "32", "-", -1, 0, "-0.00100",
         "31.998"},
        // Regression: a minus typed between the E and the exponent of a short
        // form was taken for the exponent's sign, and the value silently
        // shrank ten billion times (1.2346E-05).
        {"minus typed right after an E flips the sign", C, "1.2346E05", false, "2.2225E05", "-", 7,
         0, "-123460", "-2.222E05"},
        {"minus typed right after an E in F", F, "1E05", false, "55538", "-", 2, 0, "-100000",
         "-55573"},
        // Regressions: a sign that no minus key typed was taken for a typed
        // one when it was not in the text from before the keys (Ctrl+V,
        // Shift+Insert and Ctrl+Z are keys too).
        {"Ctrl+V of 1E-5 over all keeps its exponent", C, "1E-5", true, "0", Arrow, -1, 0, "1E-5",
         "32"},
        {"Shift+Insert of 2.5E-3 over all keeps its exponent", C, "2.5E-3", true, "0", Arrow, -1, 0,
         "2.5E-3", "32.005"},
        {"Ctrl+Z back to -3.9291E-05 keeps its exponent", F, "-3.9291E-05", true, "41", Arrow, -1,
         0, "-3.9291E-05", "-17.778"},
        {"minus typed after a pasted exponent text", C, "1E-5", true, "32", "-", -1, 0, "-1E-05",
         "32"},
        {"minus typed right after the E of a pasted exponent", C, "1E-5", true, "32", "-", 2, 0,
         "-1E-05", "32"},
        {"minus typed in front of a pasted exponent text is its sign", C, "5E-3", true, "32", "-", 0,
         0, "-5E-3", "31.991"},
        {"a written minus that is no exponent's sign flips", C, "1E-5-", true, "32", Arrow, -1, 0,
         "-1E-05", "32"},
        {"pasted exponent text and an arrow key", C, "5.5556E-06", true, "0", Arrow, -1, 0,
         "5.5556E-06", "32"},
        {"pasted -1E-05 and an arrow key", F, "-1E-05", true, "0", Arrow, -1, 0, "-1E-05",
         "-17.778"},

        // Regressions: a release on an unchanged text converted it back.
        {"settled exponent text and an arrow key", C, "5.5556E-06", false, "stale", Arrow, -1, 0,
         "5.5556E-06", "stale"},
        {"settled text and Shift, Tab, Enter", C, "0.001", false, "stale", Arrow + "\t\r", -1, 0,
         "0.001", "stale"},
        {"pasted text converts on the next release", C, "-40", true, "stale", Arrow, -1, 0, "-40",
         "-40"},
        {"a refused key on a pasted text still converts", C, "100", true, "stale", "a", -1, 0,
         "100", "212"},
        {"typing the settled text anew converts", C, "5", false, "stale", Back + "5", -1, 0, "5",
         "41"},

        {"comma between the digits of 12", C, "12", false, "53.6", ",", 1, 0, "1.2", "34.16"},
        {"point between the digits of 12", C, "12", false, "53.6", ".", 1, 0, "1.2", "34.16"},
        {"second separator refused", C, "1.2", false, "34.16", ",.", -1, 0, "1.2", "34.16"},
        {"separator refused over the selected separator", C, "1.2", false, "34.16", ",", 1, 1,
         "1.2", "34.16"},
        {"digit replaces the selected separator", C, "1.2", false, "34.16", "5", 1, 1, "152",
         "305.6"},
        {"refused characters leave the text", C, "5", false, "41", "a+e E\x1B\x01\x03\x16\x18\x1A",
         -1, 0, "5", "41"},
        {"Backspace deletes and converts", C, "1.2", false, "34.16", Back, -1, 0, "1.", "33.8"},

        {"pasted 3E38 F converts without overflow", F, "3E38", true, "0", Arrow, -1, 0, "3E38",
         "1.6667E38"},
        {"pasted blanks around a number", C, " 100 ", true, "0", Arrow, -1, 0, " 100 ", "212"},
    };

    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        for (const TRow &row : Rows) {
            QTest::addRow("%s [%c]", row.Name, char(separator.unicode()))
                << separator << row.Field << Localised(row.Own, separator) << row.Pasted
                << Localised(row.Partner, separator) << row.Keys << row.Caret << row.Selection
                << Localised(row.OwnAfter, separator) << Localised(row.PartnerAfter, separator);
        }
    }
}

void TestFieldRules::liveConversion()
{
    QFETCH(QChar, separator);
    QFETCH(TScale, field);
    QFETCH(QString, own);
    QFETCH(bool, pasted);
    QFETCH(QString, partner);
    QFETCH(QString, keys);
    QFETCH(int, caret);
    QFETCH(int, selection);
    QFETCH(QString, ownAfter);
    QFETCH(QString, partnerAfter);

    TConverter converter(field, pasted ? QString() : own, partner, separator.unicode());
    if (pasted)
        converter.Paste(field, own);

    const QString error = Raised([&] { converter.Type(field, keys, caret, selection); });
    QCOMPARE(error, QString());
    QCOMPARE(converter.Text(field), ownAfter);
    QCOMPARE(converter.Text(PartnerOf(field)), partnerAfter);
}

// A value typed into one field and the focus moved on with Tab: the field
// left is tidied, and the release of Tab in the other field must not convert
// that field's rounded text back over what was typed.
void TestFieldRules::tabKeepsTypedValue_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<TScale>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("ownAfter");
    QTest::addColumn<QString>("partnerAfter");

    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        const char sep = char(separator.unicode());
        const auto L = [&](const char *text) { return Localised(text, separator); };
        QTest::addRow("0.001 C then Tab [%c]", sep)
            << separator << TScale::Celsius << "0.001" << L("0.001") << L("32.002");
        QTest::addRow("100 F then Tab [%c]", sep)
            << separator << TScale::Fahrenheit << "100" << L("100") << L("37.778");
        QTest::addRow("007 C then Tab [%c]", sep)
            << separator << TScale::Celsius << "007" << L("7") << L("44.6");
        QTest::addRow("123456 C then Tab [%c]", sep)
            << separator << TScale::Celsius << "123456" << L("1.2346E05") << L("2.2225E05");
    }
}

void TestFieldRules::tabKeepsTypedValue()
{
    QFETCH(QChar, separator);
    QFETCH(TScale, field);
    QFETCH(QString, keys);
    QFETCH(QString, ownAfter);
    QFETCH(QString, partnerAfter);

    TConverter converter(field, "", "", separator.unicode());
    converter.Type(field, keys);
    converter.Rules.Exit(field);
    converter.Type(PartnerOf(field), QString(QChar(ArrowKey))); // Tab released in the partner
    QCOMPARE(converter.Text(field), ownAfter);
    QCOMPARE(converter.Text(PartnerOf(field)), partnerAfter);

    // Shift+Tab back: the release in the tidied field rewrites nothing either.
    converter.Rules.Exit(PartnerOf(field));
    const QString partnerTidied = converter.Text(PartnerOf(field));
    converter.Type(field, QString(QChar(ArrowKey)));
    QCOMPARE(converter.Text(field), ownAfter);
    QCOMPARE(converter.Text(PartnerOf(field)), partnerTidied);
}

void TestFieldRules::exitNormalisation_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<TScale>("field");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("ownAfter");

    struct TRow
    {
        const char *Name;
        TScale Field;
        const char *Own;
        const char *OwnAfter;
    };
    const TRow Rows[] = {
        {"lone minus", TScale::Celsius, "-", "0"},
        {"empty", TScale::Celsius, "", "0"},
        {"lone separator", TScale::Celsius, ".", "0"},
        {"minus and separator", TScale::Celsius, "-.", "0"},
        {"negative zero", TScale::Celsius, "-0", "0"},
        {"leading zeros", TScale::Celsius, "007", "7"},
        {"trailing separator", TScale::Celsius, "5.", "5"},
        {"leading separator", TScale::Fahrenheit, ".5", "0.5"},
        {"five digits", TScale::Celsius, "37.77777", "37.778"},
        {"scientific from 10^5", TScale::Celsius, "123456", "1.2346E05"},
        {"the minus key's cut", TScale::Celsius, "37.79990", "37.8"},
        // As a single, 1.00005 is 1.0000499...: rounding it first would give 1.
        {"not rounded to single", TScale::Fahrenheit, "1.00005", "1.0001"},
        {"beyond the single range", TScale::Celsius, "1E39", "1E39"},
        {"short form is kept", TScale::Fahrenheit, "-1.2346E08", "-1.2346E08"},
    };
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        for (const TRow &row : Rows) {
            QTest::addRow("%s [%c]", row.Name, char(separator.unicode()))
                << separator << row.Field << Localised(row.Own, separator)
                << Localised(row.OwnAfter, separator);
        }
    }
}

void TestFieldRules::exitNormalisation()
{
    QFETCH(QChar, separator);
    QFETCH(TScale, field);
    QFETCH(QString, own);
    QFETCH(QString, ownAfter);

    TConverter converter(field, "0", "stale", separator.unicode());
    converter.Paste(field, own);

    converter.Rules.Exit(field);
    QCOMPARE(converter.Text(field), ownAfter);
    QCOMPARE(converter.Text(PartnerOf(field)), QString("stale"));

    // What the exit wrote is settled: coming back and releasing a key converts nothing.
    converter.Type(field, QString(QChar(ArrowKey)));
    QCOMPARE(converter.Text(PartnerOf(field)), QString("stale"));
}

// Each action raises or not; what the rules wrote before an error stays.
// Actions: "release" (a key that types nothing), "exit", "type:KEYS",
// "select:KEYS" (typed over the whole text), "hold:KEYS" (keys repeating with
// no release yet).
void TestFieldRules::errors_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<TScale>("field");
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("raised");
    QTest::addColumn<QString>("ownAfter");
    QTest::addColumn<QString>("partnerAfter");

    const TScale C = TScale::Celsius;
    const TScale F = TScale::Fahrenheit;
    const QChar Point(u'.');
    const QChar Comma(u',');
    const QString Overflow = "EOverflow: Floating point overflow";
    const auto notAFloat = [](const char *text) {
        return QString("EConvertError: '%1' is not a valid floating point value").arg(text);
    };

    // A text that failed is settled: the release of the Enter or Escape that
    // closed the error box must not bring it back. An edit, or leaving, reads
    // the text again.
    QTest::newRow("pasted abc once, again after an edit and on leaving")
        << Point << C << "abc" << true
        << QStringList{"release", "release", "type:x", "type:\b", "release", "exit"}
        << QStringList{notAFloat("abc"), "", "", notAFloat("ab"), "", notAFloat("ab")} << "ab"
        << "partner";
    QTest::newRow("pasted abc in F")
        << Point << F << "abc" << true << QStringList{"release", "exit"}
        << QStringList{notAFloat("abc"), notAFloat("abc")} << "abc" << "partner";
    QTest::newRow("pasted 1E39 overflows once, leaving writes it")
        << Point << C << "1E39" << true << QStringList{"release", "release", "exit"}
        << QStringList{Overflow, "", ""} << "1E39" << "partner";
    QTest::newRow("pasted abc, then a number over it converts")
        << Point << C << "abc" << true << QStringList{"release", "select:5"}
        << QStringList{notAFloat("abc"), ""} << "5" << "41";
    QTest::newRow("pasted 1E39 in F overflows before converting")
        << Point << F << "1E39" << true << QStringList{"release"} << QStringList{Overflow}
        << "1E39" << "partner";
    QTest::newRow("pasted 1.9E38 overflows in the conversion")
        << Point << C << "1.9E38" << true << QStringList{"release", "exit"}
        << QStringList{Overflow, ""} << "1.9E38" << "partner";
    QTest::newRow("minus key on 1E39 overflows with the minus removed")
        << Point << C << "1E39" << false << QStringList{"type:-"} << QStringList{Overflow}
        << "1E39" << "partner";
    QTest::newRow("pasted 1,5 under the point")
        << Point << C << "1,5" << true << QStringList{"release"} << QStringList{notAFloat("1,5")}
        << "1,5" << "partner";
    QTest::newRow("pasted 1.5 under the comma")
        << Comma << C << "1.5" << true << QStringList{"release"} << QStringList{notAFloat("1.5")}
        << "1.5" << "partner";
    QTest::newRow("lone point under the comma is no separator")
        << Comma << C << "." << true << QStringList{"exit"} << QStringList{notAFloat(".")} << "."
        << "partner";
    // A text written under the old separator is settled, so only an edit or
    // leaving the field reads it again.
    QTest::newRow("settled text with the old separator")
        << Comma << F << "98.6" << false << QStringList{"release", "exit"}
        << QStringList{"", notAFloat("98.6")} << "98.6" << "partner";
    QTest::newRow("old separator read again after an edit")
        << Comma << F << "98.6" << false << QStringList{"type:0"} << QStringList{notAFloat("98.60")}
        << "98.60" << "partner";

    // A held minus key: one release removes one minus and the rest cannot be
    // read. The minus key wrote 5- and that text is settled: Shift or an
    // arrow does not raise again, leaving the field does.
    for (const QChar separator : {Point, Comma}) {
        QTest::addRow("5 and a held minus [%c]", char(separator.unicode()))
            << separator << C << "5" << false
            << QStringList{"hold:--", "release", "release", "exit"}
            << QStringList{"", notAFloat("5-"), "", notAFloat("5-")} << "5-" << "partner";
        QTest::addRow("-5.5 and a held minus [%c]", char(separator.unicode()))
            << separator << C << Localised("-5.5", separator) << false
            << QStringList{"hold:---", "release"}
            << QStringList{"", notAFloat(Localised("-5.5--", separator).toUtf8().constData())}
            << Localised("-5.5--", separator) << "partner";
    }
}

void TestFieldRules::errors()
{
    QFETCH(QChar, separator);
    QFETCH(TScale, field);
    QFETCH(QString, own);
    QFETCH(bool, pasted);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, raised);
    QFETCH(QString, ownAfter);
    QFETCH(QString, partnerAfter);

    TConverter converter(field, pasted ? QString() : own, "partner", separator.unicode());
    if (pasted)
        converter.Paste(field, own);

    QStringList actual;
    for (const QString &action : actions) {
        actual << Raised([&] {
            if (action == "release")
                converter.Type(field, QString(QChar(ArrowKey)));
            else if (action == "exit")
                converter.Rules.Exit(field);
            else if (action.startsWith("type:"))
                converter.Type(field, action.mid(5));
            else if (action.startsWith("select:"))
                converter.Type(field, action.mid(7), 0, converter.Text(field).size());
            else if (action.startsWith("hold:"))
                converter.Type(field, action.mid(5), -1, 0, false);
            else
                QFAIL(qPrintable("unknown action " + action));
        });
    }
    QCOMPARE(actual, raised);
    QCOMPARE(converter.Text(field), ownAfter);
    QCOMPARE(converter.Text(PartnerOf(field)), partnerAfter);
}

// After each write the minus rule and the conversion read the field again:
// what it holds, not what was written, is negated, converted and settled.
void TestFieldRules::rulesGoOnWithWhatTheFieldHolds()
{
    TShorteningField Celsius;
    TMemoryField Fahrenheit;
    const TFormatSettings Settings;
    TConverterRules Rules{Celsius, Fahrenheit, Settings};
    Celsius.FText = u"1234.5678";
    Fahrenheit.FText = u"2254.2";
    Rules.Settle();

    // "-" typed at the end: 1234.5678 is written back and kept as 1234.5, its
    // negation -1234.5 is kept as -1234. and converts to -2189.2 (had the
    // written texts been used: -1234.56 and -2190.2).
    Celsius.FText += u'-';
    const std::size_t TypedMinus[] = {9};
    Rules.KeyUp(TScale::Celsius, TypedMinus);
    QCOMPARE(Q(Celsius.FText), QStringLiteral("-1234."));
    QCOMPARE(Q(Fahrenheit.FText), QStringLiteral("-2189.2"));

    // What the field held was settled: an arrow key converts nothing.
    const int celsiusWrites = Celsius.Writes;
    const int fahrenheitWrites = Fahrenheit.Writes;
    Rules.KeyUp(TScale::Celsius);
    QCOMPARE(Celsius.Writes, celsiusWrites);
    QCOMPARE(Fahrenheit.Writes, fahrenheitWrites);
}

void TestFieldRules::typedPositionsTellTheMinusKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("typed");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("partnerAfter");

    QTest::newRow("exponent sign, nothing typed") << "1E-5" << QList<int>{} << "1E-5" << "32";
    // The minus key before the 5 of 1E5, before the 2 of 1e2.
    QTest::newRow("minus typed right after an E") << "1E-5" << QList<int>{2} << "-100000" << "-1.7997E05";
    QTest::newRow("minus typed right after an e") << "1e-2" << QList<int>{2} << "-100" << "-148";
    QTest::newRow("a digit typed, the sign written") << "1E-5" << QList<int>{3} << "1E-5" << "32";
    QTest::newRow("typed beyond the text") << "1E-5" << QList<int>{4, 99} << "1E-5" << "32";
    QTest::newRow("a typed leading sign is the value's") << "-1E-5" << QList<int>{0} << "-1E-5" << "32";
    QTest::newRow("written sign first, typed one after it") << "1E--5" << QList<int>{3} << "-1E-05" << "32";
    QTest::newRow("a written minus after digits flips") << "12-" << QList<int>{} << "-12" << "10.4";
}

// The positions the field says its keys typed at decide which '-' the minus
// key typed; every other one is written.
void TestFieldRules::typedPositionsTellTheMinusKey()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, typed);
    QFETCH(QString, textAfter);
    QFETCH(QString, partnerAfter);

    TConverter converter(TScale::Celsius, "0", "32");
    converter.Paste(TScale::Celsius, text);
    std::vector<std::size_t> positions;
    for (const int at : typed)
        positions.push_back(std::size_t(at));
    QCOMPARE(Raised([&] { converter.Rules.KeyUp(TScale::Celsius, positions); }), QString());
    QCOMPARE(converter.Text(TScale::Celsius), textAfter);
    QCOMPARE(converter.Text(TScale::Fahrenheit), partnerAfter);
}

void TestFieldRules::partnerHoldingAnotherTextIsRepaired_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("error");

    QTest::newRow("unreadable abc, reported") << "abc" << "EConvertError: 'abc' is not a valid floating point value";
    QTest::newRow("1E39, reported") << "1E39" << "EOverflow: Floating point overflow";
    QTest::newRow("a readable text never converted") << "100" << "";
}

// Regression: Fahrenheit held a pasted text; typing in Celsius the text it
// already had (select all, 5) took the release for one that changes nothing,
// and Fahrenheit kept its text.
void TestFieldRules::partnerHoldingAnotherTextIsRepaired()
{
    QFETCH(QString, pasted);
    QFETCH(QString, error);

    TConverter converter(TScale::Celsius, "5", "41");
    converter.Paste(TScale::Fahrenheit, pasted);
    if (!error.isEmpty())
        QCOMPARE(Raised([&] { converter.Rules.KeyUp(TScale::Fahrenheit); }), error);

    QCOMPARE(Raised([&] { converter.Type(TScale::Celsius, "5", 0, 1); }), QString());
    QCOMPARE(converter.Text(TScale::Celsius), QStringLiteral("5"));
    QCOMPARE(converter.Text(TScale::Fahrenheit), QStringLiteral("41"));

    // Now in step again: a key that changes nothing writes nothing.
    converter.Paste(TScale::Celsius, "5");
    QCOMPARE(Raised([&] { converter.Type(TScale::Celsius, QString(QChar(ArrowKey))); }), QString());
    QCOMPARE(converter.Text(TScale::Fahrenheit), QStringLiteral("41"));
}

// Found by the soak: with both fields unreadable, every further key release
// (the Ctrl of Ctrl+V, an arrow) reported the field's text again.
void TestFieldRules::failedTextBesideAnUnreadablePartnerReportsOnce()
{
    TConverter converter(TScale::Celsius, "5", "41");
    converter.Paste(TScale::Fahrenheit, "abc");
    QCOMPARE(Raised([&] { converter.Rules.KeyUp(TScale::Fahrenheit); }),
             QStringLiteral("EConvertError: 'abc' is not a valid floating point value"));
    converter.Paste(TScale::Celsius, "xyz");
    QCOMPARE(Raised([&] { converter.Rules.KeyUp(TScale::Celsius); }),
             QStringLiteral("EConvertError: 'xyz' is not a valid floating point value"));

    const QString arrow{QChar(ArrowKey)};
    QCOMPARE(Raised([&] { converter.Type(TScale::Celsius, arrow + arrow); }), QString());
    QCOMPARE(converter.Text(TScale::Fahrenheit), QStringLiteral("abc"));

    // The same with the text that the minus rule rewrote before failing.
    TConverter held(TScale::Celsius, "5", "41");
    held.Paste(TScale::Fahrenheit, "abc");
    QVERIFY(!Raised([&] { held.Rules.KeyUp(TScale::Fahrenheit); }).isEmpty());
    held.Type(TScale::Celsius, "--", -1, 0, false);
    QCOMPARE(Raised([&] { held.Type(TScale::Celsius, arrow); }),
             QStringLiteral("EConvertError: '5-' is not a valid floating point value"));
    QCOMPARE(Raised([&] { held.Type(TScale::Celsius, arrow); }), QString());
    QCOMPARE(held.Text(TScale::Fahrenheit), QStringLiteral("abc"));
}

QTEST_GUILESS_MAIN(TestFieldRules)
#include "tst_fieldrules.moc"
