#include "zelEdit.h"

#include "Forms.h"
#include "QtColors.h"
#include "QtStrings.h"
#include "RedoCaret.h"
#include "Refusal.h"
#include "windowing/Windowing.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPalette>
#include <QScopedValueRollback>
#include <QValidator>

#include <limits>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// focusNextPrevChild is protected; the using-declaration makes it nameable
// here, and the pointer still calls the owner's own override.
struct TFocusNavigation : QWidget
{
    using QWidget::focusNextPrevChild;
};

double RelativeLuminance(const QColor &color)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
           + 0.0722 * linear(color.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The theme's text colour when it reads well on the background, else black or
// white, whichever reads better: a dark theme's white text would vanish on a
// sky-blue field.
QColor ReadableTextOn(const QColor &background, const QColor &themeText)
{
    if (Contrast(background, themeText) >= 4.5)
        return themeText;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return Contrast(background, black) >= Contrast(background, white) ? black : white;
}

// The resolve bits of the roles that Color owns.
QPalette::ResolveMask ColorRoles()
{
    QPalette probe;
    probe.setResolveMask(0);
    probe.setColor(QPalette::Base, Qt::white);
    probe.setColor(QPalette::Active, QPalette::Text, Qt::black);
    probe.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
    return probe.resolveMask();
}

// Whether an edit command can be bound to the key press at all. Every
// binding of the commands below holds Ctrl, Alt or Meta, except a few on keys
// that type nothing: Shift+Insert pastes and Shift+Delete cuts, and the
// Undo, Copy, Paste and Cut keys of Sun keyboards arrive as F14, F16, F18 and
// F20; the keyboards' own Copy, Cut, Paste, Undo and Redo keys are let through
// as well, for a theme that binds them. Each matches() asks the theme for its
// whole list of bindings, too much for every digit typed.
bool MayBeEditCommand(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (event->key()) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_F14:
    case Qt::Key_F16:
    case Qt::Key_F18:
    case Qt::Key_F20:
    case Qt::Key_Copy:
    case Qt::Key_Cut:
    case Qt::Key_Paste:
    case Qt::Key_Undo:
    case Qt::Key_Redo:
        return true;
    default:
        return false;
    }
}

bool IsEditCommand(const QKeyEvent *event)
{
    if (!MayBeEditCommand(event))
        return false;
    static constexpr QKeySequence::StandardKey commands[] = {
        QKeySequence::Copy, QKeySequence::Cut,  QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
    };
    return std::any_of(std::begin(commands), std::end(commands),
                       [event](QKeySequence::StandardKey command) { return event->matches(command); });
}

// The characters a key press types, as the keyboard would deliver them. Qt
// does not always put the control characters into text(), so Backspace,
// Enter, Escape and Ctrl+letter are derived from the key.
QString TypedText(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace: return QString(QChar(u'\b'));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(u'\r'));
    case Qt::Key_Escape: return QString(QChar(u'\x1b'));
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};
    default: break;
    }
    const Qt::KeyboardModifiers chord
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == Qt::ControlModifier) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QString(QChar(char16_t(event->key() - Qt::Key_A + 1)));
        // Ctrl with anything else is a shortcut, not typing.
        return {};
    }
    QString text = event->text();
    text.remove(QChar(u'\x7f'));
    return text;
}

// A key event that types `text` the way the keyboard would.
QKeyEvent TypingEvent(const QString &text)
{
    if (text.size() == 1) {
        switch (text.front().unicode()) {
        case u'\b': return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, text);
        case u'\r': return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, text);
        case u'\x1b': return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, text);
        default:
            if (text.front().unicode() >= 1 && text.front().unicode() <= 26)
                return QKeyEvent(QEvent::KeyPress, Qt::Key_A + text.front().unicode() - 1,
                                 Qt::ControlModifier, text);
        }
    }
    return QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, text);
}

// Whether Shorter is Longer with some characters deleted: what Backspace,
// Delete and their Undo and Redo can make of a written text.
bool IsShortenedFrom(const QString &Shorter, const QString &Longer)
{
    qsizetype at = 0;
    for (const QChar c : Longer)
        if (at < Shorter.size() && Shorter[at] == c)
            ++at;
    return at == Shorter.size();
}

} // namespace

// QLineEdit asks its validator about the text that every edit leaves and
// takes back an edit refused as Invalid, whole; a write through setText is
// never taken back, so a write must never be refused. It also asks at other
// times (hasAcceptableInput() on focus loss and Enter): the answer only asks.
class TzelEdit::TLimit : public QValidator
{
public:
    explicit TLimit(TzelEdit &Field)
        : QValidator(&Field)
        , FField(Field)
    {
    }

    State validate(QString &input, int &) const override
    {
        return FField.Admits(input) ? Acceptable : Invalid;
    }

private:
    const TzelEdit &FField;
};

TzelEdit::TzelEdit(QWidget *parent)
    : QLineEdit(parent)
    , FColor(clWindow)
    , FOwner(parent ? parent->window() : nullptr)
{
    FColorOnEnter = FColor;
    // The limit is checked on the whole text an edit leaves, where QLineEdit
    // would cut a paste to what fits and convert a value ten times too small.
    setValidator(new TLimit(*this));
    // QLineEdit's own limit starts at 32767 and cuts a longer paste before
    // the validator refuses it, each telling of its refusal: one paste beeped
    // twice. This limit alone refuses; a limit set on the base still holds.
    QLineEdit::setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isUndoAvailable())
            FWritten = text();
    });
    // A typed character that does not fit is dropped silently, as the edit's
    // own limit does; a paste or drop that does not fit is refused aloud.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (!FTyping)
            RefuseEdit();
    });
    // The field selects all as it gains the focus (focusInEvent).
    UseSelectOnFocusWorkarounds(this);
}

void TzelEdit::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment || Value > taCenter)
        return;
    FAlignment = Value;
    ApplyAlignment();
}

void TzelEdit::ApplyAlignment()
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    switch (FAlignment) {
    case taLeftJustify: horizontal = Qt::AlignLeft; break;
    case taRightJustify: horizontal = Qt::AlignRight; break;
    case taCenter: horizontal = Qt::AlignHCenter; break;
    }
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
}

void TzelEdit::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    ApplyColors();
}

// Idempotent: the palette change that setPalette causes comes back here and
// finds nothing to do.
void TzelEdit::ApplyColors()
{
    // Resolve against the palette the field would have without its own
    // colour, or a second resolve would read back the colour set last time.
    QPalette natural = QApplication::palette(this);
    if (!isWindow())
        if (const QWidget *container = parentWidget())
            natural = container->palette().resolve(natural);

    static const QPalette::ResolveMask roles = ColorRoles();
    QPalette next = palette();
    if (FColor == clWindow) {
        // The theme's own pair: leave both roles to the palette so that they
        // follow it without help.
        if ((next.resolveMask() & roles) == 0)
            return;
        next.setResolveMask(next.resolveMask() & ~roles);
    } else {
        const QColor background = ResolveColor(FColor, natural);
        const QColor text = ReadableTextOn(background, natural.color(QPalette::Active, QPalette::Text));
        if ((next.resolveMask() & roles) == roles && next.color(QPalette::Base) == background
            && next.color(QPalette::Active, QPalette::Text) == text)
            return;
        next.setColor(QPalette::Base, background);
        next.setColor(QPalette::Active, QPalette::Text, text);
        next.setColor(QPalette::Inactive, QPalette::Text, text);
    }
    setPalette(next);
}

UnicodeString TzelEdit::Text() const
{
    return ToUnicodeString(text());
}

void TzelEdit::SetText(const UnicodeString &Value)
{
    FWritten = ToQString(Value);
    setText(FWritten);
}

// A text set whole (SetText, QLineEdit::setText) leaves no undo step and is
// never taken back, so it is never refused.
bool TzelEdit::Admits(const QString &Edited) const
{
    return !isUndoAvailable() || Edited.size() <= FMaxLength || IsShortenedFrom(Edited, FWritten);
}

void TzelEdit::RefuseEdit()
{
    ShowRefusal(this, QStringLiteral("Too long to paste here: the field takes at most %1 characters.")
                          .arg(FMaxLength));
}

void TzelEdit::DoEnter()
{
    FOldBackColor = FColor;
    SetColor(FColorOnEnter);
    if (OnEnter)
        GuardedEvent([this] { OnEnter(this); });
}

void TzelEdit::DoExit()
{
    SetColor(FOldBackColor);
    if (OnExit)
        GuardedEvent([this] { OnExit(this); });
}

void TzelEdit::KeyPress(char16_t &Key)
{
    if (OnKeyPress) {
        // A handler that fails ends the key's handling: nothing is typed.
        char16_t handled = std::exchange(Key, u'\0');
        GuardedEvent([this, &handled, &Key] {
            OnKeyPress(this, handled);
            Key = handled;
        });
    }
    if (!FTabOnEnter || !qobject_cast<QWidget *>(FOwner) || Key != u'\r')
        return;
    PostFocusMove(FTyping && FTyping->ShiftDown);
}

void TzelEdit::KeyUp(int &Key, TShiftState Shift)
{
    if (OnKeyUp)
        GuardedEvent([this, &Key, Shift] { OnKeyUp(this, Key, Shift); });
}

void TzelEdit::PostFocusMove(bool Backward)
{
    QWidget *owner = qobject_cast<QWidget *>(FOwner);
    bool (QWidget::*move)(bool) = &TFocusNavigation::focusNextPrevChild;
    // Queued with the owner as context: the current key is handled to the end
    // first, and a request to an owner that is gone is dropped.
    QMetaObject::invokeMethod(
        owner, [owner, move, Backward] { (owner->*move)(!Backward); }, Qt::QueuedConnection);
}

// A focus gain enters the field, unless it comes back from another window or
// a popup menu within the focus it has.
void TzelEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (FFocus)
        return;
    // QLineEdit selects only on Tab; the first field of a window that opens
    // is entered too. The mouse's press comes next and decides.
    const bool byMouse = event->reason() == Qt::MouseFocusReason;
    FFocus = byMouse ? TFocusMouse::PressDue : TFocusMouse::None;
    if (!byMouse)
        selectAll();
    DoEnter();
}

// Only a move to another control of the window leaves the field.
void TzelEdit::focusOutEvent(QFocusEvent *event)
{
    if (FFocus)
        FFocus = TFocusMouse::None;
    QLineEdit::focusOutEvent(event);
    if (!FFocus || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason)
        return;
    FFocus.reset();
    DoExit();
}

// A key press: what it types passes KeyPress first, one character at a time.
void TzelEdit::keyPressEvent(QKeyEvent *event)
{
    KeepCaretInText(*this);
    const QString typed = IsEditCommand(event) ? QString() : TypedText(event);
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (typed.size() == 1) {
        const QScopedValueRollback<std::optional<TTyping>> typing(FTyping, TTyping{shift});
        char16_t key = typed.front().unicode();
        KeyPress(key);
        event->accept();
        if (key == typed.front().unicode())
            QLineEdit::keyPressEvent(event);
        else if (key != u'\0')
            event->setAccepted(Insert(key));
        return;
    }
    // Several characters in one key event: each is checked against the text
    // as it stands when it goes in, so that 1.. brings one separator.
    for (const QChar c : typed)
        event->setAccepted(TypeCharacter(c.unicode(), shift));
}

bool TzelEdit::TypeCharacter(char16_t Key, bool ShiftDown)
{
    const QScopedValueRollback<std::optional<TTyping>> typing(FTyping, TTyping{ShiftDown});
    KeyPress(Key);
    return Key == u'\0' || Insert(Key);
}

bool TzelEdit::Insert(char16_t Key)
{
    QKeyEvent replay = TypingEvent(QString(QChar(Key)));
    QLineEdit::keyPressEvent(&replay);
    return replay.isAccepted();
}

// An input method's commit is typing too: each of its characters passes
// KeyPress as a key's would. What the event holds besides (the text being
// composed, a replacement) goes to the edit first. No key release follows.
void TzelEdit::inputMethodEvent(QInputMethodEvent *event)
{
    KeepCaretInText(*this);
    const QString committed = event->commitString();
    if (committed.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    rest.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&rest);
    for (const QChar c : committed)
        TypeCharacter(c.unicode(), false);
    event->accept();
}

void TzelEdit::keyReleaseEvent(QKeyEvent *event)
{
    // A platform that reports a held key as releases and presses marks the
    // releases in between: the key is still down.
    if (!event->isAutoRepeat()) {
        int key = event->key();
        KeyUp(key, event->modifiers());
    }
    QLineEdit::keyReleaseEvent(event);
}

void TzelEdit::mousePressEvent(QMouseEvent *event)
{
    // Focus by the right or the middle button selects all, as focus by the
    // keyboard does; only a left click puts the caret where it lands.
    if (FFocus && std::exchange(*FFocus, TFocusMouse::None) == TFocusMouse::PressDue
        && event->button() != Qt::LeftButton) {
        selectAll();
        if (event->button() == Qt::MiddleButton) {
            FFocus = TFocusMouse::PasteOverAll;
            event->accept();
            return;
        }
    }
    QLineEdit::mousePressEvent(event);
}

void TzelEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // Where the window system has a primary selection, the middle click that
    // brought the focus pastes it over the text it selected, as Shift+Insert
    // would after Tab; QLineEdit would drop the selection and paste at its
    // end (100 and -40 would give 100-40).
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && FFocus
        && std::exchange(*FFocus, TFocusMouse::None) == TFocusMouse::PasteOverAll
        && clipboard->supportsSelection() && !isReadOnly()) {
        // With nothing to paste, the text stays as it was, all selected.
        const QString pasted = clipboard->text(QClipboard::Selection);
        if (!pasted.isEmpty())
            insert(pasted);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TzelEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ApplyColors();
    QLineEdit::changeEvent(event);
}
