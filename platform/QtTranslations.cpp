#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace {

// Where Qt's catalogues are: Qt's translations folder on Linux; on Windows
// inside the program (platform/CMakeLists.txt).
QString CataloguesFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral(":/qt/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace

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
                          CataloguesFolder())
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
