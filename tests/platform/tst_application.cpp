#include "FormatSettings.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TextTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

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

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void errorBoxText_data();
    void errorBoxText();
    void titleFromFileName_data();
    void titleFromFileName();

    void handleException_data();
    void handleException();
    void guardedEventEndsOnlyTheHandler();
    void defaultBoxShowsPlainText();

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

void TestApplication::localeChangeRereadsTheSeparator()
{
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
