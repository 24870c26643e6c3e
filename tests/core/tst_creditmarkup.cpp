// The credit line markup: plain text, style flags and colour of one line, or
// the integer conversion error for a colour clause that does not read.

#include "CreditMarkup.h"
#include "TextTestSupport.h"

#include <QTest>

#include <cstdint>

namespace {

// Feeds credit lines to ParseCreditLine and compares the outcome with rows of expected values.
// Accepted lines, from three tables, go through one shared check that looks at text, style flags,
// colour text and colour number. Refused lines have a table of their own and must raise
// EConvertError with a message naming the piece of text that could not be read. The row helpers
// stream values in the order in which AddAcceptedColumns declares the columns, so a change to one
// needs the same change in the other.
enum Style { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

// Must run before a row is added in each table that CheckAccepted serves. QFETCH finds columns by
// these names, and Qt Test insists that a streamed value has exactly the declared type, which is
// why the rows cast colours and bare styles to int.
void AddAcceptedColumns()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("defaultColor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("colorText");
    QTest::addColumn<int>("color");
}

// Lines drawn in the credits font's white with no colour clause of their own.
void AddWhiteLine(const char *name, const QString &line, const QString &text, int style)
{
    // The default colour and the expected colour are both white, and the expected colour text is
    // the name: without a clause the default comes back by name, not as hex digits.
    QTest::newRow(name) << line << int(clWhite) << text << style << "clWhite" << int(clWhite);
}

// The default stays white here too, while no row expects white, so a clause that was ignored shows
// up as a wrong colour.
void AddColouredLine(const char *name, const QString &line, const QString &text, int style,
                     const QString &colorText, TColor color)
{
    QTest::newRow(name) << line << int(clWhite) << text << style << colorText << int(color);
}

// Serves as the whole body of three test slots. QFETCH reads whichever row is current, so it works
// from a plain function.
void CheckAccepted()
{
    QFETCH(QString, line);
    QFETCH(int, defaultColor);
    QFETCH(QString, text);
    QFETCH(int, style);
    QFETCH(QString, colorText);
    QFETCH(int, color);

    TCreditLine parsed;
    try {
        parsed = ParseCreditLine(U(line), defaultColor);
    } catch (const std::exception &e) {
        // QFAIL returns from this function, so the comparisons below never run on an unfilled
        // result.
        QFAIL(qPrintable(QStringLiteral("refused: %1").arg(QString::fromUtf8(e.what()))));
    }
    QCOMPARE(Q(parsed.Text), text);
    // Each flag is one bit of the expected style: Bold | Underline is 5, which demands Bold and
    // Underline true and Italic false.
    QCOMPARE(parsed.Bold, (style & Bold) != 0);
    QCOMPARE(parsed.Italic, (style & Italic) != 0);
    QCOMPARE(parsed.Underline, (style & Underline) != 0);
    QCOMPARE(Q(parsed.ColorText), colorText);
    QCOMPARE(Hex(parsed.Color), Hex(color));
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row,
// so the two must be renamed together.
class TestCreditMarkup : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted() { CheckAccepted(); }
    void refused_data();
    void refused();
    void defaultCredits_data();
    void defaultCredits() { CheckAccepted(); }
    void aboutCredits_data();
    void aboutCredits() { CheckAccepted(); }
};

void TestCreditMarkup::accepted_data()
{
    AddAcceptedColumns();

    AddWhiteLine("bold and underline", "&b&uCalorimo v.1.2", "Calorimo v.1.2", Bold | Underline);
    AddWhiteLine("doubled ampersand before a code letter", "&bMake a line bold with &&b",
                 "Make a line bold with &b", Bold);
    AddWhiteLine("four ampersands are two", "And put that ampersand in with &&&&",
                 "And put that ampersand in with &&", Plain);
    AddWhiteLine("upper-case style codes", "&B&I&Ux", "x", Bold | Italic | Underline);
    AddWhiteLine("repeated code changes nothing", "&b&bx&b", "x", Bold);
    AddWhiteLine("code at the end styles the whole line", "italic at the end&i",
                 "italic at the end", Italic);
    AddWhiteLine("unknown code: ampersand and blank after it go", "A & B", "A B", Plain);
    AddWhiteLine("unknown code letter disappears", "&xy", "y", Plain);
    AddWhiteLine("last character an ampersand", "end&", "end", Plain);
    // Read from the left: the first two make one literal ampersand, and the third has no code
    // after it and is dropped.
    AddWhiteLine("three ampersands", "&&&", "&", Plain);
    AddWhiteLine("ampersand alone", "&", "", Plain);
    AddWhiteLine("empty line", "", "", Plain);
    // Read code unit by code unit: the code after '&' is the high half of the pair.
    AddWhiteLine("ampersand before a surrogate pair eats its high half",
                 QStringLiteral("&\U0001D11Ex"), QString(QChar(0xDD1E)) + "x", Plain);
    AddWhiteLine("non-ASCII text kept", QStringLiteral("&uGr\u00FC\u00DFe \u20AC"),
                 QStringLiteral("Gr\u00FC\u00DFe \u20AC"), Underline);

    // The clause gives red, green, blue, but the colour text puts blue first: 255,255,0 becomes
    // 00, FF, FF after the leading $00.
    AddColouredLine("yellow clause", "&c255,255,0;Make a line a different color",
                    "Make a line a different color", Plain, "$0000FFFF", 0x0000FFFF);
    // The clause ends at its first semicolon. After that, && yields a literal ampersand, so the c
    // behind it starts no second clause.
    AddColouredLine("text after the clause is plain, second semicolon too",
                    "&c0,255,255;with &&c[red],[green],[blue];", "with &c[red],[green],[blue];",
                    Plain, "$00FFFF00", 0x00FFFF00);
    AddColouredLine("blank after the clause stays in the text", "&c0,255,255; then a name",
                    " then a name", Plain, "$00FFFF00", 0x00FFFF00);
    AddColouredLine("upper-case C", "&C0,255,255;x", "x", Plain, "$00FFFF00", 0x00FFFF00);
    AddColouredLine("blanks before the components", "&c 0, 255, 255;", "", Plain, "$00FFFF00",
                    0x00FFFF00);
    AddColouredLine("red written in hex", "&c$FF,0,0;", "", Plain, "$000000FF", clRed);
    AddColouredLine("blue is the high byte", "&c0,0,255;", "", Plain, "$00FF0000", clBlue);
    AddColouredLine("hex components in every prefix", "&c0x12,x34,$56;", "", Plain, "$00563412",
                    0x00563412);
    AddColouredLine("black clause keeps the hex text, not the name", "x&c0,0,0;", "x", Plain,
                    "$00000000", clBlack);
    // Components are not cut to a byte. Red 256 is written as 100 behind 00 for blue and 00 for
    // green, and the carry lands in the green byte.
    AddColouredLine("red 256 becomes green 1", "&c256,0,0;", "", Plain, "$000000100", 0x00000100);
    // Red -1 is written as FFFFFFFF. The zeros in front do not count, so eight significant digits
    // remain and the text still reads as a 32-bit number.
    AddColouredLine("red -1 sets all 32 bits", "&c-1,0,0;", "", Plain, "$000000FFFFFFFF", -1);
    AddColouredLine("clause ended by the end of the line", "&c1,2,3", "", Plain, "$00030201",
                    0x00030201);
    AddColouredLine("style codes around a clause", "&b&c255,0,0;&iboth", "both", Bold | Italic,
                    "$000000FF", clRed);
    AddColouredLine("blue 256 reaches the high byte", "&c0,0,256;", "", Plain, "$001000000",
                    0x01000000);
    AddColouredLine("two clauses: the last decides", "&c255,0,0;red then &c0,0,255;blue",
                    "red then blue", Plain, "$00FF0000", clBlue);
    // Only the last clause's text is read back as a colour.
    AddColouredLine("first clause's oversized colour text is never read", "&c0,0,-1;&c1,2,3;",
                    "", Plain, "$00030201", 0x00030201);

    // Written out by hand because the helpers fix the default at white. A default without a name
    // comes back as hex digits.
    QTest::newRow("no clause keeps an unnamed default colour")
        << "plain" << 0x00123456 << "plain" << int(Plain) << "$00123456" << 0x00123456;
    QTest::newRow("no clause keeps a system default colour")
        << "plain" << int(clBtnFace) << "plain" << int(Plain) << "clBtnFace" << int(clBtnFace);
    QTest::newRow("clause replaces a system default colour")
        << "&c1,2,3;" << int(clWindowText) << "" << int(Plain) << "$00030201" << 0x00030201;
}

void TestCreditMarkup::refused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("refusedText");

    // Blanks are accepted before a component but not after it, and the refused text keeps the
    // blank.
    QTest::newRow("blank after a component's digits") << "&c0 ,255,255;" << "0 ";
    // Without a semicolon blue runs to the end of the line, so the text meant for display is read
    // as part of the number.
    QTest::newRow("no semicolon: the rest of the line is blue") << "&c255,255,0Make" << "0Make";
    QTest::newRow("third component missing") << "&c255,255;" << "";
    QTest::newRow("clause at the end of the line") << "text&c" << "";
    QTest::newRow("empty clause") << "&c;" << "";
    QTest::newRow("tab before a component") << "&c\t1,0,0;" << "\t1";
    // Each component reads by itself here; it is the combined text that fails. Blue -1 puts
    // FFFFFFFF in front of four more digits, too many for 32 bits, whereas the same value in red
    // is accepted.
    QTest::newRow("built text has nine significant digits") << "&c0,0,-1;" << "$00FFFFFFFF0000";
    QTest::newRow("blue 65536 makes nine significant digits") << "&c0,0,65536;" << "$00100000000";
    // Components are read blue first, so the first refused in that order is reported.
    QTest::newRow("all bad: blue reported") << "&cr,g,b;" << "b";
    // Blue 0 reads, green is tried next and fails, and red is never reported.
    QTest::newRow("red and green bad: green reported") << "&cr,g,0;" << "g";
    QTest::newRow("only red bad") << "&cred,0,0;" << "red";
    // Only three components exist: later commas stay in the blue text.
    QTest::newRow("four components") << "&c1,2,3,4;" << "3,4";
    QTest::newRow("trailing comma after blue") << "&c1,2,3,;" << "3,";
    QTest::newRow("five components") << "&c1,2,3,4,5;rest" << "3,4,5";
    // The last clause decides the colour, but every clause must read.
    QTest::newRow("first of two clauses bad") << "&cred,0,0;x&c0,0,0;" << "red";
    QTest::newRow("second of two clauses bad") << "&c0,0,0;x&c0,0,blue;" << "blue";
}

void TestCreditMarkup::refused()
{
    QFETCH(QString, line);
    QFETCH(QString, refusedText);
    // Stays in place if nothing is thrown, so a line accepted by mistake fails the comparison
    // below with a telling text.
    QString message = QStringLiteral("<accepted>");
    try {
        ParseCreditLine(U(line), clWhite);
    } catch (const EConvertError &e) {
        // Handlers are tried in order, so the conversion error is caught ahead of the general
        // case, which only records that the wrong kind of exception arrived.
        message = Q(e.Message());
    } catch (const std::exception &e) {
        message = QStringLiteral("<wrong exception: %1>").arg(QString::fromUtf8(e.what()));
    }
    QCOMPARE(message, NotInteger(refusedText));
}

// The lines a new credits control shows; the maker's two lines are plain text
// whatever their wording, so a stand-in is used for them here.
void TestCreditMarkup::defaultCredits_data()
{
    AddAcceptedColumns();

    AddWhiteLine("1 title", "&b&uTScrollingCredits", "TScrollingCredits", Bold | Underline);
    AddWhiteLine("2 maker", "Written by a maker, 2024", "Written by a maker, 2024", Plain);
    AddWhiteLine("3 empty", "", "", Plain);
    AddWhiteLine("4 formatting", "This version includes basic formatting!!",
                 "This version includes basic formatting!!", Plain);
    AddWhiteLine("5 bold", "&bMake a line bold with &&b", "Make a line bold with &b", Bold);
    AddWhiteLine("6 underlined", "&uMake a line underlined with &&u",
                 "Make a line underlined with &u", Underline);
    AddWhiteLine("7 italic", "&iMake a line italicized with &&i", "Make a line italicized with &i",
                 Italic);
    // The named constant checks only the number. The expected colour text is still hex digits,
    // because a clause keeps the text built from its components even where the colour has a name.
    AddColouredLine("8 yellow", "&c255,255,0;Make a line a different color",
                    "Make a line a different color", Plain, "$0000FFFF", clYellow);
    AddColouredLine("9 cyan", "&c0,255,255;with &&c[red],[green],[blue];",
                    "with &c[red],[green],[blue];", Plain, "$00FFFF00", clAqua);
    AddWhiteLine("10 empty", "", "", Plain);
    AddWhiteLine("11 ampersands", "And put that ampersand in with &&&&",
                 "And put that ampersand in with &&", Plain);
    AddWhiteLine("12 empty", "", "", Plain);
    AddWhiteLine("13 bold", "&bPlease let me know if you find", "Please let me know if you find",
                 Bold);
    AddWhiteLine("14 bold", "&bthis component useful.", "this component useful.", Bold);
    AddWhiteLine("15 contact", "maker@example.org", "maker@example.org", Plain);
}

void TestCreditMarkup::aboutCredits_data()
{
    AddAcceptedColumns();

    AddWhiteLine("1 program", "&b&uCalorimo v.1.2", "Calorimo v.1.2", Bold | Underline);
    AddWhiteLine("2 author", "An author, 2024", "An author, 2024", Plain);
    // The blank after the semicolon belongs to the text, so the expected text starts with it.
    AddColouredLine("3 author's address in cyan", "&c0,255,255; author@example.org",
                    " author@example.org", Plain, "$00FFFF00", clAqua);
    AddWhiteLine("4 empty", "", "", Plain);
    AddWhiteLine("5 scrolling credits by", "Scrolling Credits by", "Scrolling Credits by", Plain);
    AddWhiteLine("6 maker's address", "&bmaker@example.org", "maker@example.org", Bold);
}

// Supplies a main without a GUI application. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCreditMarkup)
#include "tst_creditmarkup.moc"
