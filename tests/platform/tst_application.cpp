#include "FloatText.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "QtStrings.h"
#include "SysUtils.h"
#include "TextTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace {

// A form as CreateForm makes them: constructed with no parent.
class TPlainForm : public QWidget
{
public:
    explicit TPlainForm(QWidget *parent) : QWidget(parent) { resize(120, 80); }
};

void Throw(const QString &kind)
{
    if (kind == "Exception")
        throw Exception(u"Something failed");
    if (kind == "EConvertError")
        throw EConvertError(u"'abc' is not a valid floating point value");
    if (kind == "EOverflow")
        throw EOverflow();
    if (kind == "std::exception")
        throw std::runtime_error("bad thing (\xc3\xa4)");
    if (kind == "nested") {
        try {
            throw EConvertError(u"inner");
        } catch (...) {
            std::throw_with_nested(Exception(u"outer"));
        }
    }
    if (kind == "nested empty") {
        try {
            throw Exception(u"");
        } catch (...) {
            std::throw_with_nested(Exception(u"outer"));
        }
    }
    throw 42;
}

QList<QMessageBox *> MessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            boxes << box;
    return boxes;
}

// A window with two fields that fail as the converter's do, without its
// rules: a key pressed and released in Field converts it into Partner, and
// leaving Field runs the conversion twice (the live conversion, then the exit
// normalisation); each fails while Field holds no number.
class TFailingForm : public QWidget
{
public:
    TFailingForm()
        : Field(new QLineEdit(QStringLiteral("abc"), this))
        , Partner(new QLineEdit(QStringLiteral("32"), this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(Field);
        layout->addWidget(Partner);
        Field->installEventFilter(this);
    }

    // Shown and active, the caret at the end of Field's text.
    bool ShowActive()
    {
        show();
        activateWindow();
        if (!QTest::qWaitForWindowActive(this))
            return false;
        Field->setFocus();
        Field->deselect();
        Field->end(false);
        return QApplication::focusWidget() == Field;
    }

    QLineEdit *const Field;
    QLineEdit *const Partner;
    int Failures = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            FPressed.insert(static_cast<QKeyEvent *>(Event)->key());
        } else if (Event->type() == QEvent::KeyRelease) {
            // The release of a key pressed elsewhere (the Enter that closed
            // the box) is no keystroke here.
            if (FPressed.remove(static_cast<QKeyEvent *>(Event)->key()))
                GuardedEvent([this] { Convert(); });
        } else if (Event->type() == QEvent::FocusOut) {
            // Losing the activation is not leaving the field.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(Event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                GuardedEvent([this] { Convert(); });
                GuardedEvent([this] { Convert(); });
            }
        }
        return false;
    }

private:
    QSet<int> FPressed;

    void Convert()
    {
        bool ok = false;
        const double value = Field->text().toDouble(&ok);
        if (!ok) {
            ++Failures;
            throw EConvertError(ToUnicodeString(
                QStringLiteral("'%1' is not a valid floating point value").arg(Field->text())));
        }
        Partner->setText(QString::number(value * 9 / 5 + 32));
    }
};

// Keys as the window system hands over a burst that came while the program
// was busy: each pressed and released at the window that has the focus, with
// no turn of the event loop in between (QTest's key functions turn it after
// every key).
void TypeBurst(const QString &keys)
{
    for (const QChar c : keys) {
        const char ascii = c.toLatin1();
        const Qt::Key key = QTest::asciiToKey(ascii);
        qt_handleKeyEvent(QGuiApplication::focusWindow(), QEvent::KeyPress, key, Qt::NoModifier, c);
        qt_handleKeyEvent(QGuiApplication::focusWindow(), QEvent::KeyRelease, key, Qt::NoModifier, c);
    }
}

QString ConversionError(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value.").arg(text);
}

// The application's own error box, opened by a 5 typed into a field of Form
// that is up and active: the one box, or none if it did not open.
QPointer<QMessageBox> BoxForTypedFive(TFailingForm &Form)
{
    if (!Form.ShowActive())
        return nullptr;
    TypeBurst("5");
    QCoreApplication::sendPostedEvents();
    const QList<QMessageBox *> boxes = MessageBoxes();
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void errorBoxText_data();
    void errorBoxText();
    void titleFromFileName_data();
    void titleFromFileName();

    void handleException_data();
    void handleException();
    void guardedEventEndsOnlyTheHandler();
    void defaultBoxShowsPlainText();
    void boxShowsAPastedTextAsText_data();
    void boxShowsAPastedTextAsText();
    void burstOfFailuresGivesOneBox_data();
    void burstOfFailuresGivesOneBox();
    void inputWhileTheBoxIsUpReachesOnlyTheBox();
    void keysBeforeTheBoxHasTheKeyboardAnswerIt_data();
    void keysBeforeTheBoxHasTheKeyboardAnswerIt();
    void failuresWhileTheBoxIsUpAreNotShown();
    void recordingBoxClosesAsItOpens();
    void boxBelongsToItsWindow_data();
    void boxBelongsToItsWindow();

    void localeChangeRereadsTheSeparator();
    void runEndsWithTheMainFormAndFreesTheForms();

private:
    std::unique_ptr<TApplication> FApplication;
    QStringList FBoxes;
    QStringList FCaptions;
};

void TestApplication::initTestCase()
{
    FApplication = std::make_unique<TApplication>();
    QCOMPARE(Application, FApplication.get());
    FApplication->Initialize();
}

void TestApplication::init()
{
    FBoxes.clear();
    FCaptions.clear();
    FApplication->SetErrorBox([this](const QString &Text, const QString &Caption) {
        FBoxes << Text;
        FCaptions << Caption;
    });
}

void TestApplication::cleanup()
{
    // A box that a failed test left up would keep the next test's input.
    QCoreApplication::sendPostedEvents();
    for (QMessageBox *box : MessageBoxes())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestApplication::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a period") << "abc" << "abc.";
    QTest::newRow("conversion error")
        << "'abc' is not a valid floating point value" << "'abc' is not a valid floating point value.";
    QTest::newRow("overflow") << "Floating point overflow" << "Floating point overflow.";
    QTest::newRow("period stays") << "Done." << "Done.";
    QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
    QTest::newRow("closing parenthesis") << "(x)" << "(x)";
    QTest::newRow("blank") << "a " << "a ";
    QTest::newRow("minus") << "-" << "-";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("slash is above the period") << "a/" << "a/.";
    QTest::newRow("digit") << "12" << "12.";
    QTest::newRow("quote") << "'x'" << "'x'";
    QTest::newRow("non-ASCII letter") << "Fehler ä" << "Fehler ä.";
    QTest::newRow("empty stays empty") << "" << "";
}

void TestApplication::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdU16String(ErrorBoxText(U(message))), shown);
}

void TestApplication::titleFromFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("cut at the first dot") << "MyCONV.Tool.exe" << "Myconv";
    QTest::newRow("windows path") << "C:\\Program Files\\Calorimo\\CALORIMO.EXE" << "Calorimo";
    QTest::newRow("unix path, first letter left as it is") << "/usr/local/bin/calorimo" << "calorimo";
    QTest::newRow("dot in a directory") << "/home/a.b/Tool" << "Tool";
    QTest::newRow("mixed separators") << "C:\\bin/x\\ConvTool.exe" << "Convtool";
    QTest::newRow("no dot") << "ABC" << "Abc";
    QTest::newRow("leading dot") << ".hidden" << "";
}

void TestApplication::titleFromFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdU16String(TitleFromFileName(U(path))), title);
}

void TestApplication::handleException_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Exception") << "Exception" << "Something failed.";
    QTest::newRow("conversion error")
        << "EConvertError" << "'abc' is not a valid floating point value.";
    QTest::newRow("overflow") << "EOverflow" << "Floating point overflow.";
    QTest::newRow("std::exception, UTF-8 message") << "std::exception" << "bad thing (ä)";
    QTest::newRow("innermost message") << "nested" << "inner.";
    QTest::newRow("empty inner message") << "nested empty" << "outer.";
    QTest::newRow("not an exception class") << "int" << "Unknown exception.";
}

void TestApplication::handleException()
{
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    try {
        Throw(kind);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
    QCOMPARE(FBoxes, QStringList{shown});
    QCOMPARE(FCaptions, QStringList{Application->Title()});
    QCOMPARE(Application->Title(), QStringLiteral("tst_application"));
}

void TestApplication::guardedEventEndsOnlyTheHandler()
{
    int before = 0, after = 0;
    GuardedEvent([&] {
        before = 1;
        throw EConvertError(u"'' is not a valid floating point value");
        after = 1;
    });
    QCOMPARE(before, 1);
    QCOMPARE(after, 0);
    QCOMPARE(FBoxes, QStringList{"'' is not a valid floating point value."});

    // A failing box does not escape either.
    FApplication->SetErrorBox([](const QString &, const QString &) { throw std::bad_alloc(); });
    GuardedEvent([] { throw Exception(u"x"); });
}

void TestApplication::defaultBoxShowsPlainText()
{
    FApplication->SetErrorBox({});
    Application->ShowException(Exception(u"<b>x</b> <img src=\"y.png\">"));
    // Posted: nothing opens inside the event that raised.
    QVERIFY(MessageBoxes().isEmpty());

    QCoreApplication::processEvents();
    const QList<QMessageBox *> boxes = MessageBoxes();
    QCOMPARE(boxes.size(), 1);
    QPointer<QMessageBox> box = boxes.front();
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("<b>x</b> <img src=\"y.png\">."));
    QCOMPARE(box->windowTitle(), Application->Title());
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButton(box->buttons().front()), QMessageBox::Ok);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QVERIFY(box->isVisible());

    box->buttons().front()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
}

void TestApplication::boxShowsAPastedTextAsText_data()
{
    QTest::addColumn<QString>("pasted");

    // Regression: the box read "'.eulav tniop gnitaolf dilav a ton si '21".
    QTest::newRow("right-to-left override") << QStringLiteral("\u202E12");
    QTest::newRow("right-to-left embedding") << QStringLiteral("\u202B12");
    QTest::newRow("isolate's end, then an override") << QStringLiteral("1\u2069\u202E2");
    QTest::newRow("Hebrew at the start") << QStringLiteral("\u05D0\u05D1");
    // Regression: "'37" on one line, "' is not a valid floating point value."
    // on the next.
    QTest::newRow("37 and a newline") << QStringLiteral("37\n");
    QTest::newRow("37 and CR LF") << QStringLiteral("37\r\n");
    QTest::newRow("a line separator") << QStringLiteral("3\u20287");
}

// Whatever a pasted text holds, the box's sentence reads left to right on one
// line as the program wrote it: laid out as Qt lays out the box's text, its
// own words stand in their order, after the quoted text.
void TestApplication::boxShowsAPastedTextAsText()
{
    QFETCH(QString, pasted);

    FApplication->SetErrorBox({});
    try {
        StrToFloat(ToUnicodeString(pasted), FApplication->FormatSettings());
        QFAIL("accepted");
    } catch (const Exception &e) {
        Application->ShowException(e);
    }
    QCoreApplication::processEvents();
    const QList<QMessageBox *> boxes = MessageBoxes();
    QCOMPARE(boxes.size(), 1);
    const QPointer<QMessageBox> box = boxes.front();
    const QString text = box->text();
    QVERIFY(text.endsWith(QStringLiteral("' is not a valid floating point value.")));

    // One paragraph, as a plain-text label reads it, and nothing in it that
    // breaks a line.
    QTextDocument document;
    document.setPlainText(text);
    QCOMPARE(document.blockCount(), 1);
    for (const char16_t breaks : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        QVERIFY2(!text.contains(QChar(breaks)), qPrintable(text));

    QTextLayout layout(text, box->font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(100000);
    layout.endLayout();
    QCOMPARE(layout.lineCount(), 1);
    const QTextLine line = layout.lineAt(0);
    // Left to right: the opening quote, the closing one, then each word.
    QList<int> order{0, int(text.lastIndexOf(u'\''))};
    for (const QString &word : {QStringLiteral(" is "), QStringLiteral(" not "), QStringLiteral(" valid "),
                                QStringLiteral(" floating "), QStringLiteral(" value")})
        order << int(text.lastIndexOf(word)) + 1;
    for (qsizetype i = 1; i < order.size(); ++i)
        QVERIFY2(line.cursorToX(order.at(i - 1)) < line.cursorToX(order.at(i)),
                 qPrintable(QStringLiteral("at %1 in %2").arg(order.at(i)).arg(text)));

    box->buttons().front()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
}

void TestApplication::burstOfFailuresGivesOneBox_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("leftUp");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("partnerFocused");
    QTest::addColumn<int>("failures");

    // Field holds abc, the caret at its end. The first failure is the one
    // shown; every key after it goes to the box, none to a field.
    QTest::newRow("5 and Tab") << "5\t" << ConversionError("abc5") << true << "abc5" << false << 1;
    QTest::newRow("three digits") << "567" << ConversionError("abc5") << true << "abc5" << false << 1;
    // Tab moves the focus at once; leaving fails twice.
    QTest::newRow("Tab out of abc, two failures at one focus change")
        << "\t5" << ConversionError("abc") << true << "abc" << true << 2;
    // The box opens with the keys that came before it, and Enter closes it;
    // the key after that was typed at a box that is gone.
    QTest::newRow("Enter in the burst closes the box as it opens")
        << "5\r7" << ConversionError("abc5") << false << "abc5" << false << 1;
}

// Regression: keys that arrived together (the program was busy while the
// user typed) each failed before the box that the first had posted was up:
// two or three identical boxes, and the Tab that followed left the field.
void TestApplication::burstOfFailuresGivesOneBox()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(bool, leftUp);
    QFETCH(QString, field);
    QFETCH(bool, partnerFocused);
    QFETCH(int, failures);

    FApplication->SetErrorBox({});
    TFailingForm form;
    QVERIFY(form.ShowActive());
    QWidget *const focus = partnerFocused ? form.Partner : form.Field;

    TypeBurst(keys);
    // Nothing opens inside an event.
    QVERIFY(MessageBoxes().isEmpty());
    QCOMPARE(form.Field->text(), field);
    QCOMPARE(form.Partner->text(), QStringLiteral("32"));
    QCOMPARE(QApplication::focusWidget(), focus);
    QCOMPARE(form.Failures, failures);

    QCoreApplication::sendPostedEvents();
    const QList<QMessageBox *> boxes = MessageBoxes();
    QCOMPARE(boxes.size(), 1);
    const QPointer<QMessageBox> box = boxes.front();
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->parentWidget(), &form);
    QCOMPARE(box->isVisible(), leftUp);
    if (leftUp) {
        QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QVERIFY(!box || !box->isVisible());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());

    // The window it was shown over takes the keys again, where they went.
    QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
    QCOMPARE(QApplication::focusWidget(), focus);
    QCOMPARE(form.Field->text(), field);
    QCOMPARE(form.Partner->text(), QStringLiteral("32"));
    QCOMPARE(form.Failures, failures);
}

void TestApplication::inputWhileTheBoxIsUpReachesOnlyTheBox()
{
    FApplication->SetErrorBox({});
    TFailingForm form;
    QPointer<QMessageBox> box = BoxForTypedFive(form);
    QVERIFY(box);
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());

    // Keys and a click at the window the box blocks: none reaches a field.
    QTest::keyClick(form.windowHandle(), Qt::Key_7);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                      form.Partner->mapTo(&form, form.Partner->rect().center()));
    QCOMPARE(form.Field->text(), QStringLiteral("abc5"));
    QCOMPARE(form.Partner->text(), QStringLiteral("32"));
    QCOMPARE(form.focusWidget(), form.Field);
    QCOMPARE(form.Failures, 1);
    QVERIFY(box->isVisible());

    // A window system that activates the blocked window (offscreen does, as
    // does a window manager that ignores modality) has the box activated
    // again once that activation has been handled, so that the keyboard
    // stays with it.
    form.activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());

    // Keys go to the box: Enter presses its OK.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QVERIFY(!box || !box->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
    QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
    QCOMPARE(QApplication::focusWidget(), form.Field);

    // The next failure has a box of its own, closed with a click on OK.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_6);
    QCOMPARE(form.Failures, 2);
    QCoreApplication::sendPostedEvents();
    box = MessageBoxes().value(0);
    QVERIFY(box);
    QCOMPARE(box->text(), ConversionError("abc56"));
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
    QAbstractButton *const ok = box->button(QMessageBox::Ok);
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
    QVERIFY(!box || !box->isVisible());
    QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
    QCOMPARE(QApplication::focusWidget(), form.Field);
    QCOMPARE(form.Failures, 2);
}

void TestApplication::keysBeforeTheBoxHasTheKeyboardAnswerIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("answers");

    QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << false << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << false << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << false << true;
    // Space clicks the box's focused OK, but typed elsewhere answers nothing:
    // the box's answer keys are Enter and Escape.
    QTest::newRow("Space") << int(Qt::Key_Space) << " " << false << false;
    // The Enter held since before the box opened only repeats: it was not
    // typed at the box.
    QTest::newRow("a held Enter's repeat") << int(Qt::Key_Return) << "\r" << true << false;
    // Neither for the box nor, while it is up, for the fields.
    QTest::newRow("a digit") << int(Qt::Key_7) << "7" << false << false;
}

// A window system that hands the keyboard to the box some time after it has
// shown (a Wayland compositor, once the box is mapped) or leaves it with the
// window the box blocks (mutter, when the user clicks that window) sends the
// keys there, and Qt drops them before any filter sees them: the keys that
// answer the box answer it all the same.
void TestApplication::keysBeforeTheBoxHasTheKeyboardAnswerIt()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, repeat);
    QFETCH(bool, answers);

    FApplication->SetErrorBox({});
    TFailingForm form;
    QPointer<QMessageBox> box = BoxForTypedFive(form);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // Shown, and the keyboard still at the window it blocks.
    QCOMPARE(QGuiApplication::focusWindow(), form.windowHandle());

    qt_handleKeyEvent(form.windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
    qt_handleKeyEvent(form.windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier, text, repeat);
    QCOMPARE(!box || !box->isVisible(), answers);
    if (!answers) {
        QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
        // At the box itself, the same keys go their own way.
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        QVERIFY(!box || !box->isVisible());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());

    QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
    QCOMPARE(QApplication::focusWidget(), form.Field);
    QCOMPARE(form.Field->text(), QStringLiteral("abc5"));
    QCOMPARE(form.Partner->text(), QStringLiteral("32"));
    QCOMPARE(form.Failures, 1);
}

// A failure that repeats at every tick of a timer does not stack boxes while
// one is up; once it is closed, the next tick shows it again.
void TestApplication::failuresWhileTheBoxIsUpAreNotShown()
{
    FApplication->SetErrorBox({});
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] {
        GuardedEvent([&ticks] {
            ++ticks;
            throw Exception(u"Tick failed");
        });
    });
    timer.start(0);

    QVERIFY(QTest::qWaitFor([] { return !MessageBoxes().isEmpty(); }));
    QPointer<QMessageBox> first = MessageBoxes().front();
    QTRY_COMPARE(QGuiApplication::focusWindow(), first->windowHandle());
    const int shownAt = ticks;
    QVERIFY(QTest::qWaitFor([&] { return ticks >= shownAt + 10; }));
    QCOMPARE(MessageBoxes(), QList<QMessageBox *>{first});

    QAbstractButton *const ok = first->button(QMessageBox::Ok);
    QTest::mouseClick(first->windowHandle(), Qt::LeftButton, {}, ok->mapTo(first, ok->rect().center()));
    QVERIFY(QTest::qWaitFor([&] {
        const QList<QMessageBox *> boxes = MessageBoxes();
        return first.isNull() && boxes.size() == 1 && boxes.front()->isVisible();
    }));
    QCOMPARE(MessageBoxes().front()->text(), QStringLiteral("Tick failed."));
    timer.stop();
}

// The recorder that tests install is a box closed as soon as it opens: it is
// handed every failure, and no input waits for it.
void TestApplication::boxBelongsToItsWindow_data()
{
    QTest::addColumn<QString>("happens");

    QTest::newRow("OK clicked") << "OK clicked";
    // A window manager that minimises it (some offer every window the
    // button): it comes back at once, in front and with the keyboard.
    QTest::newRow("minimised, then OK") << "minimised";
    // The window it blocks minimised (its frame's button) or closed (the
    // desktop's close key, a compositor's close request, which Qt's Wayland
    // plugin passes on to a blocked window): the box stays up, in front.
    QTest::newRow("its window minimised, then OK") << "window minimised";
    QTest::newRow("its window closed, then OK") << "window closed";
}

// The box is its window's dialog on the screen, whatever the window system
// does to it, and its end gives that window the keyboard back.
void TestApplication::boxBelongsToItsWindow()
{
    QFETCH(QString, happens);
    FApplication->SetErrorBox({});
    TFailingForm form;
    QPointer<QMessageBox> box = BoxForTypedFive(form);
    QVERIFY(box);
    QCOMPARE(box->windowHandle()->transientParent(), form.windowHandle());
    QTRY_COMPARE(QApplication::activeWindow(), box.data());

    if (happens == "minimised") {
        box->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!box->windowState().testFlag(Qt::WindowMinimized));
        QVERIFY(box->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), box.data());
        QTest::keyClick(form.windowHandle(), Qt::Key_7);
        QCOMPARE(form.Field->text(), QStringLiteral("abc5"));
    }
    if (happens == "window minimised") {
        form.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!form.windowState().testFlag(Qt::WindowMinimized));
        QTRY_COMPARE(QApplication::activeWindow(), box.data());
    }
    if (happens == "window closed") {
        QVERIFY(!form.windowHandle()->close());
        QVERIFY(form.isVisible());
        QVERIFY(box->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), box.data());
    }
    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&form));
    QCOMPARE(QApplication::focusWidget(), form.Field);
    QCOMPARE(form.Failures, 1);

    // The report is over: the next failure has a box of its own.
    TypeBurst("6");
    QCoreApplication::sendPostedEvents();
    QCOMPARE(MessageBoxes().size(), 1);
    QCOMPARE(form.Failures, 2);
}

void TestApplication::recordingBoxClosesAsItOpens()
{
    TFailingForm form;
    QVERIFY(form.ShowActive());
    TypeBurst("5\t");
    QCOMPARE(FBoxes, QStringList(3, ConversionError("abc5")));
    QCOMPARE(QApplication::focusWidget(), form.Partner);
    QCoreApplication::sendPostedEvents();
    QVERIFY(MessageBoxes().isEmpty());
}

void TestApplication::localeChangeRereadsTheSeparator()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows the separator is the user's setting in the system, read at the system's "
          "settings change (tst_windowssettings), not Qt's default locale");
#endif
    const QLocale original;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    const char16_t german = Application->FormatSettings().DecimalSeparator;

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::sendEvent(qApp, &change);
    const char16_t english = Application->FormatSettings().DecimalSeparator;
    QLocale::setDefault(original);

    QCOMPARE(german, u',');
    QCOMPARE(english, u'.');
}

void TestApplication::runEndsWithTheMainFormAndFreesTheForms()
{
    TApplication application;
    TPlainForm *main = nullptr;
    TPlainForm *second = nullptr;
    TPlainForm *gone = nullptr;
    application.CreateForm(main);
    application.CreateForm(second);
    application.CreateForm(gone);
    QCOMPARE(application.MainForm(), main);
    QPointer<QWidget> mainGuard = main, secondGuard = second;

    // The second form stays open: the loop ends with the main form all the
    // same. A form destroyed during the run is not destroyed twice.
    QTimer::singleShot(0, second, [second] { second->show(); });
    QTimer::singleShot(10, [gone] { delete gone; });
    QTimer::singleShot(20, main, [main] { main->close(); });
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(5000);
    const int code = application.Run();

    QCOMPARE(code, 0);
    QVERIFY(mainGuard.isNull());
    QVERIFY(secondGuard.isNull());
    QCOMPARE(application.MainForm(), nullptr);
    FApplication.reset();
    FApplication = std::make_unique<TApplication>();
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
