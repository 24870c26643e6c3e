// Every way into the converter's fields, checked against a model: seeded
// random sequences of typing at random places, held and overlapping keys,
// Tab, Shift+Tab and clicks, pastes by key, menu, middle button and drop,
// Undo and Redo by key and menu and an input method's commits go to the real
// window, and after every step both fields and the errors reported are
// compared with what the model of the fields' rules (FieldRulesModel.h)
// says, told what the user did.
//
// Around that model this test keeps what the window adds: a release is a
// keystroke in the field where its key went down, and keys still down when
// the focus leaves are released in the field first. What the base edit
// does by itself (where Undo, a drop or a middle click leaves the text,
// where the caret stands) is read from the window, never predicted.
//
// The user of the sequences never types or pastes past the fields' limit of
// 10 characters: refusing such edits has its own tests.
//
// CALORIMO_MODEL_RUNS sets the number of sequences (400), CALORIMO_MODEL_SEED
// the first one's seed; a failure prints the seed of the sequence and the
// shortest part of it that still fails.

#include "Conversions.h"
#include "FloatText.h"
#include "FieldRulesModel.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TextTestSupport.h"
#include "Unit1.h"
#include "WindowTestSupport.h"
#include "zelEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype MaxLength = 10;
constexpr char16_t Backspace = u'\b';
constexpr char16_t Delete = u'\x7f';

enum class TAction {
    Type,        // Key pressed and released at the caret
    Hold,        // Key pressed, Count flagged repeats, released
    Overlap,     // Key pressed, then Second, Key released, then Second
    HoldOverTab, // Key pressed, Tab pressed, both released in the next control
    Tab,
    BackTab,     // Shift+Tab
    Click,       // a left click into Field at At % (width)
    Caret,       // the caret to At % (length + 1), or a selection of Count from there
    CtrlV,
    ShiftInsert,
    CtrlZ,
    CtrlY,
    MenuPaste,
    MenuUndo,
    MiddleClick, // into Field
    Drop,        // Text dropped on the focused field
    Commit,      // an input method commits Text
};

struct TStep
{
    TAction Action = TAction::Type;
    char16_t Key = 0;
    char16_t Second = 0;
    int Count = 0;
    int At = 0;
    int Field = 0;
    QString Text;
};

// A text as it would be typed, control characters as \uXXXX.
QString Shown(const QString &Text)
{
    QString shown;
    for (const QChar c : Text)
        shown += c.isPrint() ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return shown;
}

QString KeyName(char16_t Key)
{
    switch (Key) {
    case Backspace: return QStringLiteral("Backspace");
    case Delete: return QStringLiteral("Delete");
    default: return QString(QChar(Key));
    }
}

QString Describe(const TStep &Step)
{
    const QString field = Step.Field == 0 ? QStringLiteral("Celsius") : QStringLiteral("Fahrenheit");
    switch (Step.Action) {
    case TAction::Type: return QStringLiteral("type %1").arg(KeyName(Step.Key));
    case TAction::Hold: return QStringLiteral("hold %1 (%2 repeats)").arg(KeyName(Step.Key)).arg(Step.Count);
    case TAction::Overlap:
        return QStringLiteral("%1 down, %2 down, %1 up, %2 up").arg(KeyName(Step.Key), KeyName(Step.Second));
    case TAction::HoldOverTab: return QStringLiteral("hold %1 over Tab").arg(KeyName(Step.Key));
    case TAction::Tab: return QStringLiteral("Tab");
    case TAction::BackTab: return QStringLiteral("Shift+Tab");
    case TAction::Click: return QStringLiteral("click into %1 at %2").arg(field).arg(Step.At);
    case TAction::Caret: return QStringLiteral("caret to %1, %2 selected").arg(Step.At).arg(Step.Count);
    case TAction::CtrlV: return QStringLiteral("Ctrl+V of '%1'").arg(Step.Text);
    case TAction::ShiftInsert: return QStringLiteral("Shift+Insert of '%1'").arg(Step.Text);
    case TAction::CtrlZ: return QStringLiteral("Ctrl+Z");
    case TAction::CtrlY: return QStringLiteral("Ctrl+Y");
    case TAction::MenuPaste: return QStringLiteral("menu Paste of '%1'").arg(Step.Text);
    case TAction::MenuUndo: return QStringLiteral("menu Undo");
    case TAction::MiddleClick: return QStringLiteral("middle click into %1 with '%2'").arg(field, Step.Text);
    case TAction::Drop: return QStringLiteral("drop of '%1'").arg(Step.Text);
    case TAction::Commit: return QStringLiteral("input method commits '%1'").arg(Step.Text);
    }
    return {};
}

QString Describe(const std::vector<TStep> &Steps)
{
    QStringList lines;
    for (std::size_t i = 0; i < Steps.size(); ++i)
        lines << QStringLiteral("  %1. %2").arg(i + 1).arg(Describe(Steps[i]));
    return lines.join(u'\n');
}

const QStringList &PastedTexts()
{
    static const QStringList texts{
        "1E-5", "2.5E-3", "-40", "abc", "1E39", "12", "3-",  "1,5", "0.5", "-",
        "5E-3", "1e-2",   "9-9", "-1E-05", "100", "-3.9", "7",  "1.9E38", "", "1E05", "4E-",
    };
    return texts;
}

std::vector<TStep> RandomSequence(quint32 Seed, int Length)
{
    QRandomGenerator random(Seed);
    const auto pick = [&random](int n) { return int(random.bounded(n)); };
    const auto key = [&] {
        static const char16_t keys[] = u"0123456789012345--------.,\b\b\b\x7f\x7f";
        return keys[pick(int(std::size(keys)) - 1)];
    };
    const auto pasted = [&] { return PastedTexts()[pick(int(PastedTexts().size()))]; };
    std::vector<TStep> steps;
    for (int i = 0; i < Length; ++i) {
        const int r = pick(100);
        TStep step;
        step.Action = TAction::Type;
        step.Key = key();
        step.Second = key();
        step.Count = 1 + pick(4);
        step.At = pick(1000);
        step.Field = pick(2);
        step.Text = pasted();
        if (r < 34) step.Action = TAction::Type;
        else if (r < 40) step.Action = TAction::Hold;
        else if (r < 45) step.Action = TAction::Overlap;
        else if (r < 48) step.Action = TAction::HoldOverTab;
        else if (r < 53) step.Action = TAction::Tab;
        else if (r < 57) step.Action = TAction::BackTab;
        else if (r < 62) step.Action = TAction::Click;
        else if (r < 70) {
            step.Action = TAction::Caret;
            step.Count = pick(3) == 0 ? pick(4) : 0;
        } else if (r < 76) step.Action = TAction::CtrlV;
        else if (r < 79) step.Action = TAction::ShiftInsert;
        else if (r < 84) step.Action = TAction::CtrlZ;
        else if (r < 87) step.Action = TAction::CtrlY;
        else if (r < 89) step.Action = TAction::MenuPaste;
        else if (r < 90) step.Action = TAction::MenuUndo;
        else if (r < 93) step.Action = TAction::MiddleClick;
        else if (r < 96) step.Action = TAction::Drop;
        else {
            step.Action = TAction::Commit;
            step.Text = pick(2) ? QString(QChar(key())) : QString(QChar(key())) + QChar(key());
        }
        steps.push_back(step);
    }
    return steps;
}

// The two fields as the rules promise to keep them (FieldRulesModel.h), and
// the keys and the focus of the window around them: a release is a
// keystroke in the field where its key went down, and keys still down when
// the focus leaves are released in the field first.
class TModel
{
public:
    TModel() : FRules(Settings()) {}

    QString Text(int Field) const { return Q(FRules.Text(Field)); }
    QStringList Errors() const
    {
        QStringList errors;
        for (const UnicodeString &message : FRules.Errors())
            errors << Q(ErrorBoxText(message));
        return errors;
    }
    // 0 and 1 the fields, 2 the About button.
    int Focus() const { return FFocus; }

    char16_t Filter(int Field, char16_t Key) const { return FRules.Filter(Field, Key); }

    // The user's edit left Text in Field; Typed: at which position it typed a
    // character (-1: none). Start..End is what the edit replaced.
    void Edit(int Field, const QString &Text, qsizetype Start, qsizetype End, qsizetype Inserted, qsizetype Typed)
    {
        FRules.Edit(Field, std::size_t(Start), std::size_t(End - Start), U(Text.mid(Start, Inserted)), Typed >= 0);
    }
    // An edit whose place is not known (Undo, Redo, a drop, a middle click):
    // whatever it brought is written.
    void EditWhole(int Field, const QString &Text) { FRules.EditWhole(Field, U(Text)); }

    void Press(int Key)
    {
        if (FFocus > 1)
            return;
        if (FDown.empty()) {
            FDownIn = FFocus;
            FBefore[FFocus] = Text(FFocus);
        }
        if (FDownIn == FFocus && std::find(FDown.begin(), FDown.end(), Key) == FDown.end())
            FDown.push_back(Key);
    }

    // A release in the control that has the focus: a keystroke there if the
    // key went down there.
    void Release(int Key)
    {
        const auto at = std::find(FDown.begin(), FDown.end(), Key);
        if (at == FDown.end() || FDownIn != FFocus)
            return;
        FDown.erase(at);
        Announce(FFocus);
    }

    // A change that no key release follows, announced once the event is over.
    void Announce(int Field)
    {
        FRules.KeyUp(Field);
        FBefore[Field] = Text(Field);
    }

    // The focus moves to Next; Popup: a popup menu takes it for a while.
    void MoveFocus(int Next, bool Popup = false)
    {
        if (FFocus <= 1 && Next != FFocus) {
            const int left = FFocus;
            if (!FDown.empty() && FDownIn == left) {
                const bool typed = Text(left) != FBefore[left];
                const std::size_t keys = FDown.size();
                FDown.clear();
                if (typed)
                    for (std::size_t i = 0; i < keys; ++i)
                        Announce(left);
            }
            FRules.ForgetTyped(left);
            if (!Popup)
                FRules.Exit(left);
        }
        if (!Popup)
            FFocus = Next;
    }
    void ForgetKeys() { FDown.clear(); }
    bool KeysDown() const { return !FDown.empty(); }

private:
    static TFormatSettings Settings()
    {
        TFormatSettings settings;
        settings.DecimalSeparator = u'.';
        return settings;
    }

    TFieldRulesModel FRules;
    int FFocus = 0;
    int FDownIn = -1;
    std::vector<int> FDown;
    // Each field's text before the keys down in it went down.
    std::array<QString, 2> FBefore;
};

int QtKey(char16_t Key)
{
    switch (Key) {
    case Backspace: return Qt::Key_Backspace;
    case Delete: return Qt::Key_Delete;
    case u'-': return Qt::Key_Minus;
    case u'.': return Qt::Key_Period;
    case u',': return Qt::Key_Comma;
    default: return Qt::Key_0 + (Key - u'0');
    }
}

QString KeyText(char16_t Key)
{
    return Key == Delete ? QString() : QString(QChar(Key));
}

// One sequence on a window of its own, the model beside it.
class TRun
{
public:
    TRun(TForm1 &Form, TRecordedErrors &Errors)
        : FForm(Form)
        , FErrors(Errors)
        , FFields{Form.Edit1, Form.Edit2}
    {
        for (int i = 0; i < 2; ++i)
            QObject::connect(FFields[i], &QLineEdit::textChanged, &Form, [this, i](const QString &Text) {
                if (!FObserved[i])
                    FObserved[i] = Text;
            });
    }

    // Empty while the window and the model agree.
    QString Step(const TStep &Step)
    {
        FObserved = {};
        Do(Step);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        return Compare();
    }

private:
    QWindow *Window() const { return FForm.windowHandle(); }
    int Focused() const { return Control(QApplication::focusWidget()); }
    int Control(const QWidget *Widget) const
    {
        return Widget == FFields[0] ? 0 : Widget == FFields[1] ? 1 : 2;
    }
    TzelEdit *Field() const { return FModel.Focus() <= 1 ? FFields[FModel.Focus()] : nullptr; }

    QString Compare() const
    {
        QStringList errors;
        for (const auto &error : FErrors)
            errors << error.first;
        QStringList faults;
        static const char *const names[] = {"Celsius", "Fahrenheit"};
        for (int i = 0; i < 2; ++i)
            if (FFields[i]->text() != FModel.Text(i))
                faults << QStringLiteral("%1 shows '%2', expected '%3'")
                              .arg(names[i], Shown(FFields[i]->text()), Shown(FModel.Text(i)));
        if (errors != FModel.Errors())
            faults << QStringLiteral("errors reported [%1], expected [%2]")
                          .arg(Shown(errors.join(QStringLiteral(" | "))),
                               Shown(FModel.Errors().join(QStringLiteral(" | "))));
        if (Focused() != FModel.Focus())
            faults << QStringLiteral("the focus is on control %1, expected %2").arg(Focused()).arg(FModel.Focus());
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            faults << QStringLiteral("a modal window or a popup is open");
        return faults.join(QStringLiteral("; "));
    }

    // Whether an edit of the focused field that replaces its selection (or
    // Deleted characters at the caret) by Length characters stays within
    // the limit.
    bool Fits(qsizetype Length) const
    {
        const TzelEdit *field = Field();
        return field && field->text().size() - field->selectedText().size() + Length <= MaxLength;
    }

    // Where the next edit at the caret goes: the selection, or the caret.
    std::pair<qsizetype, qsizetype> Span() const
    {
        const TzelEdit *field = Field();
        if (field->hasSelectedText())
            return {field->selectionStart(), field->selectionStart() + field->selectedText().size()};
        // The field keeps the caret within its text, whatever Redo left.
        const qsizetype caret = std::min<qsizetype>(field->cursorPosition(), field->text().size());
        return {caret, caret};
    }

    // A key that types Key goes down in the focused field (or a repeat of it
    // arrives); the model follows what it does to the text.
    void KeyDown(char16_t Key, bool Repeat)
    {
        TzelEdit *field = Field();
        if (!field) {
            qt_handleKeyEvent(Window(), QEvent::KeyPress, QtKey(Key), Qt::NoModifier, KeyText(Key), Repeat);
            return;
        }
        const int f = FModel.Focus();
        const QString text = field->text();
        auto [start, end] = Span();
        const char16_t filtered = Key == Delete ? Delete : FModel.Filter(f, Key);
        if (!Repeat)
            FModel.Press(QtKey(Key));
        qt_handleKeyEvent(Window(), QEvent::KeyPress, QtKey(Key), Qt::NoModifier, KeyText(Key), Repeat);
        if (filtered == Backspace || filtered == Delete) {
            if (start == end) {
                if (filtered == Backspace && start > 0)
                    --start;
                else if (filtered == Delete && end < text.size())
                    ++end;
            }
            FModel.Edit(f, QString(text).remove(start, end - start), start, end, 0, -1);
        } else if (filtered != u'\0') {
            FModel.Edit(f, QString(text).replace(start, end - start, QChar(filtered)), start, end, 1, start);
        }
    }

    void KeyUp(char16_t Key)
    {
        FModel.Release(QtKey(Key));
        qt_handleKeyEvent(Window(), QEvent::KeyRelease, QtKey(Key), Qt::NoModifier, KeyText(Key));
    }

    // Tab (Shift+Tab) pressed: the focus goes round Celsius, Fahrenheit, About.
    void TabDown(bool Backward)
    {
        const int next = (FModel.Focus() + (Backward ? 2 : 1)) % 3;
        if (Backward) {
            FModel.Press(Qt::Key_Shift);
            qt_handleKeyEvent(Window(), QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        }
        FModel.MoveFocus(next);
        qt_handleKeyEvent(Window(), QEvent::KeyPress, Backward ? Qt::Key_Backtab : Qt::Key_Tab,
                          Backward ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\t"));
    }
    void TabUp(bool Backward)
    {
        FModel.Release(Qt::Key_Tab);
        qt_handleKeyEvent(Window(), QEvent::KeyRelease, Backward ? Qt::Key_Backtab : Qt::Key_Tab,
                          Backward ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\t"));
        if (Backward) {
            FModel.Release(Qt::Key_Shift);
            qt_handleKeyEvent(Window(), QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        }
    }

    // A chord such as Ctrl+V: the modifier goes down, then the key, and they
    // come up in the other order. The edit the key makes is read from the
    // field when Predicted is empty.
    void Chord(Qt::Key Modifier, Qt::Key Key, const std::optional<QString> &Pasted)
    {
        TzelEdit *field = Field();
        const Qt::KeyboardModifiers modifiers = Modifier == Qt::Key_Control ? Qt::ControlModifier : Qt::ShiftModifier;
        const int f = FModel.Focus();
        const QString text = field->text();
        const auto [start, end] = Span();
        FModel.Press(Modifier);
        qt_handleKeyEvent(Window(), QEvent::KeyPress, Modifier, modifiers);
        FModel.Press(Key);
        qt_handleKeyEvent(Window(), QEvent::KeyPress, Key, modifiers);
        if (Pasted)
            FModel.Edit(f, QString(text).replace(start, end - start, *Pasted), start, end, Pasted->size(), -1);
        else if (FObserved[f])
            FModel.EditWhole(f, *FObserved[f]);
        FModel.Release(Key);
        qt_handleKeyEvent(Window(), QEvent::KeyRelease, Key, modifiers);
        FModel.Release(Modifier);
        qt_handleKeyEvent(Window(), QEvent::KeyRelease, Modifier, Qt::NoModifier);
    }

    // A field's change that no key release follows, read from the field.
    void Announced(int Field)
    {
        QCoreApplication::sendPostedEvents();
        if (FObserved[Field]) {
            FModel.EditWhole(Field, *FObserved[Field]);
            FModel.Announce(Field);
        }
    }

    QPoint PointIn(int Field, int At) const
    {
        const TzelEdit *field = FFields[Field];
        return field->mapTo(&FForm, QPoint(2 + At % std::max(1, field->width() - 4), field->height() / 2));
    }

    void ChooseFromContextMenu(const QString &Name)
    {
        TzelEdit *field = Field();
        QTest::mouseClick(Window(), Qt::RightButton, {}, field->mapTo(&FForm, field->rect().center()));
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *action = nullptr;
        for (QAction *candidate : menu->actions())
            if (candidate->text().remove(u'&').section(u'\t', 0, 0) == Name)
                action = candidate;
        if (action && action->isEnabled())
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
        else
            menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void Do(const TStep &Step)
    {
        const bool inField = FModel.Focus() <= 1;
        switch (Step.Action) {
        case TAction::Type:
            if (!inField || !Fits(Step.Key == Backspace || Step.Key == Delete ? 0 : 1))
                return;
            KeyDown(Step.Key, false);
            KeyUp(Step.Key);
            return;
        case TAction::Hold: {
            const bool deletes = Step.Key == Backspace || Step.Key == Delete;
            if (!inField || !Fits(deletes ? 0 : Step.Count + 1))
                return;
            KeyDown(Step.Key, false);
            for (int i = 0; i < Step.Count; ++i)
                KeyDown(Step.Key, true);
            KeyUp(Step.Key);
            return;
        }
        case TAction::Overlap:
            if (!inField || Step.Key == Step.Second || !Fits(2))
                return;
            KeyDown(Step.Key, false);
            KeyDown(Step.Second, false);
            KeyUp(Step.Key);
            KeyUp(Step.Second);
            return;
        case TAction::HoldOverTab:
            if (!inField || !Fits(1))
                return;
            KeyDown(Step.Key, false);
            TabDown(false);
            KeyUp(Step.Key);
            TabUp(false);
            return;
        case TAction::Tab:
        case TAction::BackTab:
            TabDown(Step.Action == TAction::BackTab);
            TabUp(Step.Action == TAction::BackTab);
            return;
        case TAction::Click:
            FModel.MoveFocus(Step.Field);
            QTest::mouseClick(Window(), Qt::LeftButton, {}, PointIn(Step.Field, Step.At));
            return;
        case TAction::Caret: {
            TzelEdit *field = Field();
            if (!field)
                return;
            const int at = Step.At % int(field->text().size() + 1);
            field->setSelection(at, std::min<int>(Step.Count, int(field->text().size()) - at));
            return;
        }
        case TAction::CtrlV:
        case TAction::ShiftInsert:
            if (!inField || !Fits(Step.Text.size()))
                return;
            QGuiApplication::clipboard()->setText(Step.Text);
            if (Step.Action == TAction::CtrlV)
                Chord(Qt::Key_Control, Qt::Key_V, Step.Text);
            else
                Chord(Qt::Key_Shift, Qt::Key_Insert, Step.Text);
            return;
        case TAction::CtrlZ:
        case TAction::CtrlY:
            if (inField)
                Chord(Qt::Key_Control, Step.Action == TAction::CtrlZ ? Qt::Key_Z : Qt::Key_Y, std::nullopt);
            return;
        case TAction::MenuPaste:
        case TAction::MenuUndo: {
            if (!inField || (Step.Action == TAction::MenuPaste && !Fits(Step.Text.size())))
                return;
            const int f = FModel.Focus();
            QGuiApplication::clipboard()->setText(Step.Text);
            FModel.MoveFocus(f, true);
            ChooseFromContextMenu(Step.Action == TAction::MenuPaste ? QStringLiteral("Paste") : QStringLiteral("Undo"));
            Announced(f);
            return;
        }
        case TAction::MiddleClick: {
            if (FFields[Step.Field]->text().size() + Step.Text.size() > MaxLength)
                return;
            if (QGuiApplication::clipboard()->supportsSelection())
                QGuiApplication::clipboard()->setText(Step.Text, QClipboard::Selection);
            FModel.MoveFocus(Step.Field);
            QTest::mouseClick(Window(), Qt::MiddleButton, {}, PointIn(Step.Field, Step.At));
            Announced(Step.Field);
            return;
        }
        case TAction::Drop: {
            TzelEdit *field = Field();
            if (!field || field->text().size() + Step.Text.size() > MaxLength)
                return;
            QMimeData data;
            data.setText(Step.Text);
            const QPoint at = field->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &drop);
            Announced(FModel.Focus());
            return;
        }
        case TAction::Commit: {
            TzelEdit *field = Field();
            if (!field || !Fits(Step.Text.size()))
                return;
            const int f = FModel.Focus();
            QString text = field->text();
            auto [start, end] = Span();
            // Each character passes the filter as a key's would.
            for (const QChar c : Step.Text) {
                const char16_t filtered = FModel.Filter(f, c.unicode());
                if (filtered == Backspace) {
                    if (start == end && start > 0)
                        --start;
                    FModel.Edit(f, text.remove(start, end - start), start, end, 0, -1);
                } else if (filtered != u'\0') {
                    FModel.Edit(f, text.replace(start, end - start, QChar(filtered)), start, end, 1, start);
                    ++start;
                } else {
                    continue;
                }
                end = start;
            }
            QInputMethodEvent commit;
            commit.setCommitString(Step.Text);
            QApplication::sendEvent(field, &commit);
            QCoreApplication::sendPostedEvents();
            if (FObserved[f])
                FModel.Announce(f);
            return;
        }
        }
    }

    TForm1 &FForm;
    TRecordedErrors &FErrors;
    std::array<TzelEdit *, 2> FFields;
    // The first text each field showed during a step.
    std::array<std::optional<QString>, 2> FObserved;
    TModel FModel;
};

quint32 EnvironmentNumber(const char *Name, quint32 Default)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(Name).toUInt(&ok);
    return ok ? value : Default;
}

} // namespace

class TestFieldsModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWayIntoAFieldKeepsThePromise();

private:
    // The step at which Steps first fails, with what differed; none if it
    // passes.
    std::optional<std::pair<std::size_t, QString>> Run(const std::vector<TStep> &Steps);

    TRecordedErrors FErrors;
};

void TestFieldsModel::initTestCase()
{
    StartRecordingApplication(FErrors);
    QCOMPARE(Application->FormatSettings().DecimalSeparator, u'.');
}

void TestFieldsModel::cleanupTestCase()
{
    StopApplication();
}

std::optional<std::pair<std::size_t, QString>> TestFieldsModel::Run(const std::vector<TStep> &Steps)
{
    FErrors.clear();
    const std::unique_ptr<TForm1> form = ShowConverterWindow();
    if (!form)
        return std::pair<std::size_t, QString>{0, QStringLiteral("the window never became active")};
    TRun run(*form, FErrors);
    for (std::size_t i = 0; i < Steps.size(); ++i) {
        const QString fault = run.Step(Steps[i]);
        if (!fault.isEmpty())
            return std::pair{i, fault};
    }
    return std::nullopt;
}

void TestFieldsModel::everyWayIntoAFieldKeepsThePromise()
{
    const quint32 runs = EnvironmentNumber("CALORIMO_MODEL_RUNS", 400);
    const quint32 firstSeed = EnvironmentNumber("CALORIMO_MODEL_SEED", 22);
    for (quint32 n = 0; n < runs; ++n) {
        const quint32 seed = firstSeed + n;
        std::vector<TStep> steps = RandomSequence(seed, 30);
        auto failure = Run(steps);
        if (!failure)
            continue;

        // The shortest sequence that still fails: the steps up to the
        // failing one, then every piece whose removal keeps it failing.
        steps.resize(failure->first + 1);
        for (std::size_t chunk = std::max<std::size_t>(steps.size() / 2, 1); chunk >= 1; chunk /= 2) {
            for (std::size_t at = 0; at + chunk <= steps.size() && steps.size() > 1;) {
                std::vector<TStep> shorter = steps;
                shorter.erase(shorter.begin() + qsizetype(at), shorter.begin() + qsizetype(at + chunk));
                if (auto again = Run(shorter)) {
                    shorter.resize(again->first + 1);
                    steps = std::move(shorter);
                    failure = again;
                } else {
                    at += chunk;
                }
            }
            if (chunk == 1)
                break;
        }
        QFAIL(qPrintable(QStringLiteral("seed %1 (CALORIMO_MODEL_SEED=%1 CALORIMO_MODEL_RUNS=1): after\n%2\n%3")
                             .arg(seed)
                             .arg(Describe(steps), failure->second)));
    }
}

QTEST_MAIN(TestFieldsModel)
#include "tst_fieldsmodel.moc"
