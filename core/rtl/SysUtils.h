#pragma once

// The run-time library's basics: UTF-16 text and the exception classes that
// every failure of the program is reported with.

#include <exception>
#include <string>

using UnicodeString = std::u16string;

// UTF-16 <-> UTF-8, for what() and diagnostics; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const UnicodeString &text);
UnicodeString Utf8ToUtf16(const std::string &text);

class Exception : public std::exception
{
public:
    explicit Exception(UnicodeString message);

    const UnicodeString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FWhat.c_str(); }

private:
    UnicodeString FMessage;
    std::string FWhat;
};

// Raised by the text conversions (number, integer and colour texts).
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EMathError : public Exception
{
public:
    using Exception::Exception;
};

class EOverflow : public EMathError
{
public:
    EOverflow() : EMathError(u"Floating point overflow") {}
};

class EZeroDivide : public EMathError
{
public:
    EZeroDivide() : EMathError(u"Floating point division by zero") {}
};

class EInvalidOp : public EMathError
{
public:
    EInvalidOp() : EMathError(u"Invalid floating point operation") {}
};

// A control asked to do something its state does not allow
// ("Control 'X' has no parent window").
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

// Text of the user's (a pasted field) as a message of the program quotes it:
// exactly as it is, unless it holds characters that would break the
// sentence around it onto another line or turn it round. Then each control
// character is shown as a symbol (U+0000 to U+001F and U+007F as their
// pictures, U+2400 to U+241F and U+2421: a newline shows as U+240A), and so
// is each other character that breaks a line (U+0080 to U+009F, U+2028,
// U+2029) or opens or closes a directional isolate (U+2066 to U+2069),
// as "<U+XXXX>"; and a text that holds a right-to-left letter or any other
// directional formatting character is isolated (U+2068 before it, U+2069
// after it), so that it is laid out on its own inside the sentence.
UnicodeString QuotedText(const UnicodeString &text);

// The text the error box shows for an exception's message: the message, with
// one '.' appended when it is not empty and its last character is above '.'
// (U+002E). "abc" -> "abc."; "Done." / "Hi!" / "(x)" / "a " stay as they are.
UnicodeString ErrorBoxText(const UnicodeString &message);

// The application title made from the program file's path: the file name
// without its directory, cut at its first '.', every character after the
// first in lower case ("C:\\x\\MyCONV.Tool.exe" -> "Myconv").
UnicodeString TitleFromFileName(const UnicodeString &path);
