#include "ConverterAccessibility.h"

#include "FieldRules.h"
#include "Unit1.h"
#include "windowing/LineEditAccessible.h"
#include "zelEdit.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLineEdit>

namespace {

// A number field: its description is what its partner holds, read when
// asked, so that it never lags behind and is never announced (Qt's bridge
// would announce a changed description as the object, not its text).
class TFieldAccessible final : public TLineEditAccessible
{
public:
    explicit TFieldAccessible(TzelEdit *Field)
        : TLineEditAccessible(Field)
    {
    }

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Description)
            if (const QLineEdit *partner = Partner())
                return PartnerDescription(*partner);
        return TLineEditAccessible::text(Kind);
    }

private:
    const QLineEdit *Partner() const
    {
        const auto *window = qobject_cast<const TForm1 *>(widget()->window());
        if (!window || !window->Edit1 || !window->Edit2)
            return nullptr;
        return widget() == window->Edit1 ? window->Edit2 : window->Edit1;
    }
};

// What the voice says, as a notification that the window holds and nobody
// sees: its name the field's rewritten text or the result, its description
// the result after a rewrite (Orca says the two with a pause between).
class TNoticeAccessible final : public QAccessibleObject
{
public:
    TNoticeAccessible(QObject *Notice, QWidget &Window)
        : QAccessibleObject(Notice)
        , FWindow(&Window)
    {
    }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FWindow); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
    QString text(QAccessible::Text Kind) const override
    {
        switch (Kind) {
        case QAccessible::Name: return FName;
        case QAccessible::Description: return FDescription;
        default: return {};
        }
    }

    void Say(const QString &Name, const QString &Description)
    {
        FName = Name;
        FDescription = Description;
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

private:
    QWidget *FWindow;
    QString FName;
    QString FDescription;
};

QAccessibleInterface *ConverterInterface(const QString &, QObject *Object)
{
    // A plain top-level QWidget would read as a filler, and its title unsaid.
    if (auto *window = qobject_cast<TForm1 *>(Object); window && window->isWindow())
        return new QAccessibleWidget(window, QAccessible::Window);
    // A QFrame reads as a frame, the role of a window: a screen reader would
    // take each panel for the window, and review no further than its edge.
    if (auto *panel = qobject_cast<QFrame *>(Object);
        panel && panel->metaObject() == &QFrame::staticMetaObject && qobject_cast<TForm1 *>(panel->parent()))
        return new QAccessibleWidget(panel, QAccessible::Grouping);
    if (auto *field = qobject_cast<TzelEdit *>(Object); field && qobject_cast<TForm1 *>(field->window()))
        return new TFieldAccessible(field);
    return nullptr;
}

} // namespace

void InstallConverterAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ConverterInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString PartnerDescription(const QLineEdit &Partner)
{
    // The partner's name is its scale; the reader says it after the value.
    return Partner.text() + QLatin1Char(' ') + Partner.accessibleName();
}

// A field as the rules read and write it, through its input; every write is
// noted.
class TConverterVoice::TVoicedText final : public TFieldText
{
public:
    TVoicedText(TConverterVoice &Voice, const QLineEdit &Field, TFieldText &Input)
        : FVoice(Voice)
        , FField(Field)
        , FInput(Input)
    {
    }

    UnicodeString GetText() const override { return FInput.GetText(); }
    void SetText(const UnicodeString &Text) override
    {
        FInput.SetText(Text);
        FVoice.Written(FField);
    }

private:
    TConverterVoice &FVoice;
    const QLineEdit &FField;
    TFieldText &FInput;
};

TConverterVoice::TConverterVoice(QWidget &Window, const QLineEdit &Celsius, TFieldText &CelsiusInput,
                                 const QLineEdit &Fahrenheit, TFieldText &FahrenheitInput)
    : FCelsiusField(Celsius)
    , FFahrenheitField(Fahrenheit)
    , FCelsius(std::make_unique<TVoicedText>(*this, Celsius, CelsiusInput))
    , FFahrenheit(std::make_unique<TVoicedText>(*this, Fahrenheit, FahrenheitInput))
{
    auto *notice = new TNoticeAccessible(&FNotice, Window);
    QAccessible::registerAccessibleInterface(notice);
    FNoticeInterface = notice;
}

// The notification's interface goes with FNotice, which Qt's registry
// watches.
TConverterVoice::~TConverterVoice() = default;

TFieldText &TConverterVoice::Celsius()
{
    return *FCelsius;
}

TFieldText &TConverterVoice::Fahrenheit()
{
    return *FFahrenheit;
}

void TConverterVoice::Filtered(const QLineEdit &Field, char16_t Typed, char16_t Key)
{
    if (Key != Typed && Key != u'\0')
        FReplacedIn = &Field;
}

void TConverterVoice::Written(const QLineEdit &Field)
{
    if (!FWritten.contains(&Field))
        FWritten << &Field;
}

TConverterVoice::TConversion::TConversion(TConverterVoice &Voice, const QLineEdit &Field)
    : FVoice(Voice)
    , FField(Field)
{
    // What an exit or the start wrote is none of this conversion's.
    FVoice.FWritten.clear();
}

TConverterVoice::TConversion::~TConversion()
{
    FVoice.Say(FField);
}

// The field's text first if a rule or the filter made it, then the
// partner's new value; nothing if nothing was written.
void TConverterVoice::Say(const QLineEdit &Field)
{
    const QLineEdit &partner = &Field == &FCelsiusField ? FFahrenheitField : FCelsiusField;
    const bool rewritten = FWritten.contains(&Field) || FReplacedIn == &Field;
    const QString result = FWritten.contains(&partner) ? PartnerDescription(partner) : QString();
    FReplacedIn = nullptr;
    FWritten.clear();
    auto *notice = static_cast<TNoticeAccessible *>(FNoticeInterface);
    if (rewritten)
        notice->Say(Field.text(), result);
    else if (!result.isEmpty())
        notice->Say(result, QString());
}
