#pragma once

// The fixture of the focus-highlighting edit's tests: one application object
// for the whole program, whose error box records what it would show, and a
// small window of three fields and a button to drive as a keyboard does.

#include "Forms.h"
#include "TextTestSupport.h"
#include "zelEdit.h"

#include <QApplication>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>

inline const QColor SkyBlue(166, 202, 240);

// Three fields and a button, in focus order; the window owns the fields.
struct TTestWindow : QWidget
{
    TTestWindow()
    {
        auto *layout = new QVBoxLayout(this);
        for (TzelEdit *&edit : Edits) {
            edit = new TzelEdit(this);
            layout->addWidget(edit);
        }
        layout->addWidget(new QPushButton(QStringLiteral("OK"), this));
    }

    bool ShowActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    TzelEdit *Edits[3] = {};
    TzelEdit *&First = Edits[0];
    TzelEdit *&Second = Edits[1];
    TzelEdit *&Third = Edits[2];
};

// Key events go to the window, which hands each to the widget that has the
// focus at that moment, as a keyboard's would.
inline void Click(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

inline void Type(QWidget &window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window.windowHandle(), c.toLatin1());
}

inline QColor Base(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

// The converter's kind of keystroke filter: digits and Backspace pass, ','
// becomes '.', everything else is refused.
struct TFilter
{
    int Calls = 0;
    int Last = -1;

    TKeyPressEvent Handler()
    {
        return [this](QObject *, char16_t &Key) {
            ++Calls;
            Last = Key;
            if (Key == u',')
                Key = u'.';
            else if (!(Key >= u'0' && Key <= u'9') && Key != u'\b' && Key != u'.')
                Key = u'\0';
        };
    }
};

class TZelEditTest : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase()
    {
        FApplication = std::make_unique<TApplication>();
        FApplication->SetErrorBox([this](const QString &Text, const QString &Caption) {
            FBoxes << Text;
            FCaptions << Caption;
        });
    }
    void init()
    {
        FBoxes.clear();
        FCaptions.clear();
    }

protected:
    std::unique_ptr<TApplication> FApplication;
    // What the error box would have shown: texts and captions.
    QStringList FBoxes;
    QStringList FCaptions;
};
