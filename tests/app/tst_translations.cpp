// Qt's own texts in the user's language, the program's own as they are: the
// fields' context menu and its key names follow the locale once Qt's
// catalogue is installed, while the window title, the labels, the button, the
// error message and the About window read the same in every locale.

#include "QtTranslations.h"
#include "UAbout.h"
#include "Credits.h"
#include "TextTestSupport.h"
#include "WindowTestSupport.h"
#include "zelEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QTranslator>

#include <clocale>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void contextMenuInTheUserLanguage_data();
    void contextMenuInTheUserLanguage();
    void ownTextsInEveryLanguage_data();
    void ownTextsInEveryLanguage();
    void catalogueOfTheSystemLocale();

private:
    void install(const QString &LocaleName);
    // Every text the program shows of its own: both windows' titles, labels,
    // buttons, fields and credit lines, and the error of a pasted text.
    QStringList ownTexts();

    TRecordedErrors FErrors;
    QTranslator *FTranslator = nullptr;
};

void TestTranslations::initTestCase()
{
    StartRecordingApplication(FErrors);
    // Desktops that show the shortcuts in context menus; the key names are
    // what is translated there.
    QGuiApplication::styleHints()->setShowShortcutsInContextMenus(true);
}

void TestTranslations::cleanupTestCase()
{
    StopApplication();
}

void TestTranslations::cleanup()
{
    delete FTranslator;
    FTranslator = nullptr;
    FErrors.clear();
}

void TestTranslations::install(const QString &LocaleName)
{
    FTranslator = InstallQtTranslations(*qApp, QLocale(LocaleName));
}

// The rows of English name no catalogue: Qt's texts are English already.
void TestTranslations::contextMenuInTheUserLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QString>("paste");

    QTest::newRow("German") << "de_DE" << true << QStringLiteral("Einf&ügen\tStrg+V");
    QTest::newRow("French") << "fr_FR" << true << QStringLiteral("Co&ller\tCtrl+V");
    QTest::newRow("Austrian German, by its language") << "de_AT" << true
                                                      << QStringLiteral("Einf&ügen\tStrg+V");
    QTest::newRow("US English") << "en_US" << false << QStringLiteral("&Paste\tCtrl+V");
    QTest::newRow("C") << "C" << false << QStringLiteral("&Paste\tCtrl+V");
    QTest::newRow("a language Qt has no catalogue for stays English")
        << "kw_GB" << false << QStringLiteral("&Paste\tCtrl+V");
}

// The menu the right mouse button opens on a field, with the Paste entry
// that puts the clipboard's text in; a text that is no number is reported
// in English whatever the menu's language.
void TestTranslations::contextMenuInTheUserLanguage()
{
    QFETCH(QString, locale);
    QFETCH(bool, catalogue);
    QFETCH(QString, paste);

    install(locale);
    QCOMPARE(FTranslator != nullptr, catalogue);
    const std::unique_ptr<TForm1> form = ShowConverterWindow();
    QVERIFY(form);

    // The menu offers Paste only when the clipboard holds text.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    TzelEdit *edit = form->Edit1;
    QContextMenuEvent click(QContextMenuEvent::Mouse, edit->rect().center(),
                            edit->mapToGlobal(edit->rect().center()));
    QApplication::sendEvent(edit, &click);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY2(menu, "the context menu did not open");
    QAction *pasteAction = nullptr;
    QStringList entries;
    for (QAction *action : menu->actions()) {
        entries << action->text();
        if (action->text() == paste)
            pasteAction = action;
    }
    QVERIFY2(pasteAction, qPrintable(entries.join(u" | ")));
    QVERIFY(pasteAction->isEnabled());

    pasteAction->trigger();
    menu->close();
    QCOMPARE(Q(edit->Text()), QStringLiteral("abc"));
    PressKey(form->windowHandle(), Qt::Key_End);
    QCOMPARE(FErrors.size(), 1);
    QCOMPARE(FErrors.first().first, QStringLiteral("'abc' is not a valid floating point value."));
    QCOMPARE(FErrors.first().second, Application->Title());
}

QStringList TestTranslations::ownTexts()
{
    QStringList texts;
    const auto widgetTexts = [&texts](QWidget *Window) {
        texts << Window->windowTitle();
        for (const QLabel *label : Window->findChildren<QLabel *>())
            texts << label->objectName() + u'=' + label->text();
        for (const QAbstractButton *button : Window->findChildren<QAbstractButton *>())
            texts << button->objectName() + u'=' + button->text();
        for (const TzelEdit *edit : Window->findChildren<TzelEdit *>())
            texts << edit->objectName() + u'=' + Q(edit->Text());
    };
    const std::unique_ptr<TForm1> form = ShowConverterWindow();
    if (!form)
        return {};
    widgetTexts(form.get());
    {
        TFormAbout about;
        widgetTexts(&about);
        texts << about.ScrollingCredits1->Credits();
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("1E39"));
    form->Edit2->setFocus();
    form->Edit2->selectAll();
    form->Edit2->paste();
    PressKey(form->windowHandle(), Qt::Key_End);
    for (const auto &[text, caption] : std::as_const(FErrors))
        texts << caption + QStringLiteral(": ") + text;
    FErrors.clear();
    return texts;
}

void TestTranslations::ownTextsInEveryLanguage_data()
{
    QTest::addColumn<QString>("locale");

    QTest::newRow("German") << "de_DE";
    QTest::newRow("French") << "fr_FR";
    QTest::newRow("US English") << "en_US";
}

void TestTranslations::ownTextsInEveryLanguage()
{
    QFETCH(QString, locale);

    const QStringList english = ownTexts();
    QVERIFY(english.contains(QStringLiteral("Calorimo")));
    QVERIFY(english.contains(QStringLiteral("Button1=* About *")));
    QVERIFY(english.contains(QStringLiteral("Label2=Fahrenheit")));
    QVERIFY(english.contains(Application->Title() + QStringLiteral(": Floating point overflow.")));

    install(locale);
    QCOMPARE(ownTexts(), english);
}

// What the program starts with on a German desktop: the catalogue of the
// locale the environment names. ctest runs this test with LANG and LC_ALL at
// de_DE.UTF-8 and LOCPATH at the build's compiled locales, so that the C
// library takes the German locale as well (`ctest -R tst_translations -N -V`
// shows that environment).
void TestTranslations::catalogueOfTheSystemLocale()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("de_DE"));
#ifndef Q_OS_WIN
    // Taken by the application object's setlocale(LC_ALL, ""); without the
    // compiled locale the C library stays in "C" and Qt falls back to C.UTF-8.
    // (Windows' C runtime names its locales otherwise, and Qt reads the
    // user's locale from the system there.)
    QCOMPARE(QByteArray(std::setlocale(LC_ALL, nullptr)), QByteArray("de_DE.UTF-8"));
#endif
    FTranslator = InstallQtTranslations(*qApp, QLocale::system());
    QVERIFY(FTranslator);
    QCOMPARE(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText),
             QStringLiteral("Strg+V"));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
