#include "Unit1.h"

#include "ui_Unit1.h"

#include "Buttons.h"
#include "ConverterAccessibility.h"
#include "FieldInput.h"
#include "FieldRules.h"
#include "Fonts.h"
#include "Forms.h"
#include "UAbout.h"
#include "windowing/Windowing.h"
#include "zelEdit.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>

TForm1 *Form1 = nullptr;

namespace {

// A caption sized to its text and centred over its field. Measured here, not
// stored in the layout, because the substitute face is seldom as wide as the
// face the layout was made with.
void CentreOver(QLabel *Label, const QWidget *Field)
{
    const QSize size = Label->sizeHint();
    const int left = Field->x() + (Field->width() - size.width() + 1) / 2;
    Label->setGeometry(left, Label->y(), size.width(), size.height());
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    InstallConverterAccessibility();
    ui->setupUi(this);

    Panel1 = ui->Panel1;
    Label1 = ui->Label1;
    Panel2 = ui->Panel2;
    Label2 = ui->Label2;
    Button1 = ui->Button1;
    Edit1 = ui->Edit1;
    Edit2 = ui->Edit2;

    setFont(LayoutFont(QStringLiteral("Tahoma"), -11));
    const QFont fieldFont = LayoutFont(QStringLiteral("Tahoma"), -16);
    for (QWidget *control : std::initializer_list<QWidget *>{Label1, Label2, Edit1, Edit2})
        control->setFont(fieldFont);
    CentreOver(Label1, Edit1);
    CentreOver(Label2, Edit2);

    // A fixed frame: system menu, minimise and close, never maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    CentreWhenShown(this);
    // As large on a dense monitor as on an ordinary one, wherever it is moved.
    UseWindowWorkarounds(this);

    // The program's one keyboard tells where each key went down, and its
    // one settings record carries every re-read of the regional settings to
    // the rules.
    Q_ASSERT(Application);
    FCelsiusInput = std::make_unique<TFieldInput>(*Edit1, Application->Keyboard());
    FFahrenheitInput = std::make_unique<TFieldInput>(*Edit2, Application->Keyboard());
    // The rules write the fields through the screen reader's voice, which
    // says what they wrote.
    FVoice = std::make_unique<TConverterVoice>(*this, *Edit1, *FCelsiusInput, *Edit2, *FFahrenheitInput);
    FRules = std::make_unique<TConverterRules>(FVoice->Celsius(), FVoice->Fahrenheit(),
                                               Application->FormatSettings());
    // "0" and "32" from the layout agree already; a key that changes nothing
    // (Tab, Shift, an arrow) must not rewrite them.
    FRules->Settle();

    BindEvents();
}

TForm1::~TForm1() = default;

// Each binding ends with the window: once ~TForm1 has run, a field that a
// hiding window still moves the focus out of runs no rule.
void TForm1::BindEvents()
{
    Edit1->OnKeyPress = TKeyPressEvent(this, &TForm1::Edit1KeyPress);
    Edit2->OnKeyPress = TKeyPressEvent(this, &TForm1::Edit2KeyPress);
    Edit1->OnKeyUp = TKeyEvent(this, &TForm1::Edit1KeyUp);
    Edit2->OnKeyUp = TKeyEvent(this, &TForm1::Edit2KeyUp);
    Edit1->OnExit = TNotifyEvent(this, &TForm1::Edit1Exit);
    Edit2->OnExit = TNotifyEvent(this, &TForm1::Edit2Exit);
    // A key's release, an edit that no release follows and keys still down
    // when the focus leaves: the one way into the live conversion.
    FCelsiusInput->OnConvert = [this](std::span<const std::size_t> Typed) { Convert(TScale::Celsius, Typed); };
    FFahrenheitInput->OnConvert = [this](std::span<const std::size_t> Typed) {
        Convert(TScale::Fahrenheit, Typed);
    };
    // Whatever the handler raises goes to the application's error box.
    connect(Button1, &QPushButton::clicked, this,
            [this] { GuardedEvent([this] { Button1Click(Button1); }); });
    ClickOnPlainEnter(Button1, Application->Keyboard());
}

// The keystroke filter; the field's input learns what goes in.
void TForm1::Edit1KeyPress(QObject *, char16_t &Key)
{
    const char16_t typed = Key;
    FRules->KeyPress(TScale::Celsius, Key);
    FVoice->Filtered(*Edit1, typed, Key);
    FCelsiusInput->KeyPress(Key);
}

void TForm1::Edit2KeyPress(QObject *, char16_t &Key)
{
    const char16_t typed = Key;
    FRules->KeyPress(TScale::Fahrenheit, Key);
    FVoice->Filtered(*Edit2, typed, Key);
    FFahrenheitInput->KeyPress(Key);
}

// A release converts if its key went down in the field (the field's input
// asks the keyboard): the Enter that closed the error box or the About
// window, or a Tab from the other field, is no keystroke here.
void TForm1::Edit1KeyUp(QObject *, int &, TShiftState)
{
    FCelsiusInput->KeyUp();
}

void TForm1::Edit2KeyUp(QObject *, int &, TShiftState)
{
    FFahrenheitInput->KeyUp();
}

// The live conversion, however the field's text came about. The rules
// convert only a text that changed since they last converted it (or that
// failed): a key that changed nothing (an arrow, Shift) rewrites nothing.
void TForm1::Convert(TScale Field, std::span<const std::size_t> Typed)
{
    const TConverterVoice::TConversion said(*FVoice, Field == TScale::Celsius ? *Edit1 : *Edit2);
    FRules->KeyUp(Field, Typed);
}

void TForm1::Button1Click(QObject *)
{
    // Made for one showing and freed however the showing ends; over this
    // window (its parent) for placement and stacking.
    const auto formAbout = std::make_unique<TFormAbout>(this);
    formAbout->exec();
}

void TForm1::Edit1Exit(QObject *)
{
    FRules->Exit(TScale::Celsius);
}

void TForm1::Edit2Exit(QObject *)
{
    FRules->Exit(TScale::Fahrenheit);
}
