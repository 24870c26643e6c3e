#pragma once

// Qt's own texts in the user's language: the fields' context menu, the
// message box's button, key names such as "Strg+V". The program's own texts
// are not translated; they stay as the form layouts have them.

class QCoreApplication;
class QLocale;
class QTranslator;

// Installs the catalogue of Qt's base texts for the first of Locale's UI
// languages that has one, from Qt's translations folder, and returns it
// (owned by Application); on Windows the catalogues come from inside the
// program. Returns nullptr when no language has one: English
// stays, which is no error. Call before any window exists, so that every
// text is translated when it is first made.
QTranslator *InstallQtTranslations(QCoreApplication &Application, const QLocale &Locale);
