#pragma once

// The converter window: two lowered panels, Celsius and Fahrenheit, each with
// its caption and number field, and the About button below them. The fields'
// events run the converter's field rules.

#include "Classes.h"
#include "FieldRulesFwd.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <span>

class QFrame;
class QLabel;
class QPushButton;
class TConverterVoice;
class TFieldInput;
class TzelEdit;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The controls of the layout; the window owns them for its whole life.
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button1 = nullptr;
    TzelEdit *Edit1 = nullptr;
    TzelEdit *Edit2 = nullptr;

    // The event handlers. Each works on its own field and ignores Sender; they
    // may throw (the conversion error, the floating-point overflow), which the
    // bindings hand to the application's error box.
    void Edit1KeyPress(QObject *Sender, char16_t &Key);
    void Edit2KeyPress(QObject *Sender, char16_t &Key);
    void Edit1KeyUp(QObject *Sender, int &Key, TShiftState Shift);
    void Edit2KeyUp(QObject *Sender, int &Key, TShiftState Shift);
    void Button1Click(QObject *Sender);
    void Edit1Exit(QObject *Sender);
    void Edit2Exit(QObject *Sender);

private:
    void BindEvents();
    void Convert(TScale Field, std::span<const std::size_t> Typed);

    std::unique_ptr<Ui::TForm1> ui;
    // What the user did to each field since its last conversion; the rules
    // read and write the fields through them.
    std::unique_ptr<TFieldInput> FCelsiusInput;
    std::unique_ptr<TFieldInput> FFahrenheitInput;
    // Says what the rules write, to a screen reader.
    std::unique_ptr<TConverterVoice> FVoice;
    std::unique_ptr<TConverterRules> FRules;
};

// The one converter window of the program, made by Application->CreateForm.
extern TForm1 *Form1;
