#include "FieldInput.h"

#include "Forms.h"
#include "Keyboard.h"
#include "zelEdit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// Posted after a change of the user's that no key release announces; at
// most one is ever waiting.
QEvent::Type ChangeWithoutKey()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

TFieldInput::TFieldInput(TzelEdit &Field, TKeyboard &Keyboard)
    : FField(Field)
    , FKeyboard(Keyboard)
    , FTextBefore(Field.text())
    , FShown(Field.text())
{
    connect(&Field, &QLineEdit::textChanged, this, &TFieldInput::TextChanged);
    // The character the filter let through goes in, or the edit refuses it.
    connect(&Field, &QLineEdit::inputRejected, this, [this] { FComing = u'\0'; });
    Field.installEventFilter(this);
}

UnicodeString TFieldInput::GetText() const
{
    return FField.Text();
}

void TFieldInput::SetText(const UnicodeString &Text)
{
    const QScopedValueRollback writing(FWriting, true);
    FField.SetText(Text);
}

void TFieldInput::KeyPress(char16_t Key)
{
    FComing = Key;
}

void TFieldInput::KeyUp()
{
    if (FKeyboard.WentDownIn(&FField))
        Convert();
}

// The one way into the live conversion. Afterwards the keys still down, and
// the next ones, start from what it left, whether it went through or not.
void TFieldInput::Convert()
{
    const auto rebase = qScopeGuard([this] { Rebase(); });
    // A copy: the rule's writes change what is typed while it reads it.
    const std::vector<std::size_t> typed = FTyped;
    if (OnConvert)
        OnConvert(typed);
}

void TFieldInput::Rebase()
{
    FTextBefore = FField.text();
    FTyped.clear();
}

// What every change of the text means.
void TFieldInput::TextChanged()
{
    const QString text = FField.text();
    const qsizetype caret = FField.cursorPosition();
    // A text written whole (a rule's, or QLineEdit::setText, which leaves no
    // undo step) holds nothing typed.
    if (FWriting || !FField.isUndoAvailable())
        FTyped.clear();
    else
        Follow(FShown, text, caret);
    // The character the filter let through, if the edit put it before the
    // caret.
    const char16_t coming = std::exchange(FComing, u'\0');
    if (coming != u'\0' && text != FShown && caret >= 1 && text.at(caret - 1) == QChar(coming))
        FTyped.push_back(std::size_t(caret - 1));
    FShown = text;
    // The keys that go down next start from here; a change made while keys
    // are down in the field (the minus rule's rewrite among them) leaves
    // their start as it was.
    if (FKeyboard.KeysDownIn(&FField).isEmpty())
        FTextBefore = text;
    // A rule's write converts nothing, and a key's own edit converts at the
    // key's release (or as the focus leaves, if the key is still down then).
    if (FWriting || FKeyboard.PressUnderWayIn(&FField))
        return;
    // After the event that made the change has been handled to the end (a
    // drop still selects what it inserted, a paste still moves the caret),
    // and once for several changes in a row.
    QCoreApplication::removePostedEvents(this, ChangeWithoutKey());
    QCoreApplication::postEvent(this, new QEvent(ChangeWithoutKey()));
}

bool TFieldInput::event(QEvent *Event)
{
    if (Event->type() != ChangeWithoutKey())
        return QObject::event(Event);
    GuardedEvent([this] { Convert(); });
    return true;
}

// Whatever takes the focus (Tab, a click, another window, a popup menu), the
// keys still down in the field end here, before the field's own focus loss:
// their release will land elsewhere, and what they typed converts before
// anything else happens to the field.
bool TFieldInput::eventFilter(QObject *, QEvent *Event)
{
    if (Event->type() == QEvent::FocusOut)
        FinishKeysDown();
    return false;
}

void TFieldInput::FinishKeysDown()
{
    const QList<int> keys = FKeyboard.TakeKeysDownIn(&FField);
    // Keys that changed nothing (the Shift of Shift+Tab) end unheard, as if
    // they had gone down elsewhere: leaving a field converts nothing, and
    // what they typed and took back again is no longer typed.
    if (FField.text() == FTextBefore) {
        Rebase();
        return;
    }
    if (!keys.isEmpty())
        GuardedEvent([this] { Convert(); });
}

void TFieldInput::Follow(const QString &Old, const QString &New, qsizetype Caret)
{
    // The edit is what lies between the start and the end the two share. An
    // edit ends at the caret, and what follows the caret is what it left as
    // it was: anchored there, deleting one of two equal characters takes out
    // the one the caret stood after (the typed '-' of 1E--5, not the
    // exponent's sign beside it).
    const qsizetype shorter = std::min(Old.size(), New.size());
    const qsizetype afterCaret = std::clamp<qsizetype>(New.size() - Caret, 0, shorter);
    qsizetype tail = 0;
    while (tail < afterCaret && Old[Old.size() - 1 - tail] == New[New.size() - 1 - tail])
        ++tail;
    qsizetype head = 0;
    while (head < shorter - tail && Old[head] == New[head])
        ++head;
    const auto from = std::size_t(head);
    const auto oldEnd = std::size_t(Old.size() - tail);
    const auto newEnd = std::size_t(New.size() - tail);
    std::erase_if(FTyped, [&](std::size_t at) { return at >= from && at < oldEnd; });
    for (std::size_t &at : FTyped)
        if (at >= oldEnd)
            at = at - oldEnd + newEnd;
}
