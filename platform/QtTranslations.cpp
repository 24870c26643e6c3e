#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

QTranslator *InstallQtTranslations(QCoreApplication &Application, const QLocale &Locale)
{
    // English is what Qt's texts are written in: looking for a catalogue
    // would only cost start-up time and find none.
    if (Locale.language() == QLocale::C || Locale.uiLanguages().value(0).startsWith(u"en"))
        return nullptr;
    auto *translator = new QTranslator(&Application);
    // QTranslator tries each of the locale's UI languages in turn, from the
    // most specific name ("de-DE") to the plain language ("de").
    if (!translator->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
