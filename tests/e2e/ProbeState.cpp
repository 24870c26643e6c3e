/*
 * Turns the live Qt widgets into the JSON that a probe reports, and writes it to standard output.
 * FieldsAndFocus starts a state object, AddControls fills in the object of one window, and Answer
 * sends a finished state behind its token. Nothing is kept between calls, so each result reflects
 * the widgets as they are at that moment.
 */
#include "ProbeState.h"

#include "QtStrings.h"
#include "UAbout.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

namespace ProbeState {

QString WindowName(const QWidget *Window)
{
    if (!Window)
        return QStringLiteral("none");
    if (qobject_cast<const QMessageBox *>(Window))
        return QStringLiteral("the error box");
    if (qobject_cast<const TFormAbout *>(Window))
        return QStringLiteral("the About window");
    if (qobject_cast<const TForm1 *>(Window))
        return QStringLiteral("the converter");
    return QString::fromLatin1(Window->metaObject()->className());
}

QString WidgetName(const QWidget *Widget)
{
    if (!Widget)
        return QStringLiteral("none");
    return Widget->objectName().isEmpty() ? QString::fromLatin1(Widget->metaObject()->className())
                                          : Widget->objectName();
}

QJsonArray Rect(const QRect &R)
{
    return {R.x(), R.y(), R.width(), R.height()};
}

QJsonObject FieldsAndFocus()
{
    QJsonObject state;
    // Without the form both keys are left out, which differs from a field that is present but
    // empty.
    if (Form1) {
        state[QStringLiteral("celsius")] = ToQString(Form1->Edit1->Text());
        state[QStringLiteral("fahrenheit")] = ToQString(Form1->Edit2->Text());
    }
    state[QStringLiteral("active")] = WindowName(QApplication::activeWindow());
    state[QStringLiteral("focus")] = WidgetName(QApplication::focusWidget());
    return state;
}

void AddControls(const QWidget *Window, QJsonObject &One)
{
    QJsonObject controls;
    QJsonObject rects;
    for (const QWidget *child : Window->findChildren<QWidget *>()) {
        QString name = child->objectName();
        // Qt gives its own internal widgets names starting with qt_, so such a button goes by its
        // text, including any & that marks its shortcut.
        if (const auto *button = qobject_cast<const QAbstractButton *>(child);
            button && (name.isEmpty() || name.startsWith(u"qt_")))
            name = button->text();
        if (name.isEmpty() || name.startsWith(u"qt_") || !child->isVisible())
            continue;
        const QPoint centre = child->mapToGlobal(child->rect().center());
        // Of two visible controls with the same name, the later one found replaces the earlier.
        controls[name] = QJsonArray{centre.x(), centre.y()};
        rects[name] = Rect(QRect(child->mapToGlobal(QPoint()), child->size()));
    }
    One[QStringLiteral("controls")] = controls;
    One[QStringLiteral("rects")] = rects;
}

void Answer(quint32 Token, const QJsonObject &State)
{
    // Compact JSON escapes line breaks inside strings, so the final newline is the only one and
    // each answer stays one line.
    const QByteArray line = "probe " + QByteArray::number(Token) + ' '
                            + QJsonDocument(State).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Output to a pipe is buffered in full, so without the flush the reader could wait for an
    // answer already written.
    std::fflush(stdout);
}

} // namespace ProbeState
