#pragma once

// What the Orca screen reader said, read from its debug log as
// tools/with-screen-reader writes it (CALORIMO_SPEECH_LOG), line by line while
// Orca speaks. Each "SPEECH OUTPUT: '...'" line is one utterance, in order; a
// key's echo ("3 ", "tab ") is an utterance like any other.
//
//   TSpokenLog Spoken;
//   QVERIFY2(Spoken.Open(), Spoken.Why());
//   const qsizetype From = Spoken.Count();
//   ... keys ...
//   QVERIFY2(Spoken.WaitFor(From, "98.6 Fahrenheit"), Spoken.Why());
//
// Waits are for what Orca says, never for a fixed time.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>

class TSpokenLog
{
public:
    // How long Orca may take to say something on a loaded machine.
    static constexpr int Patience = 20000;

    bool Open()
    {
        const QString path = qEnvironmentVariable("CALORIMO_SPEECH_LOG");
        if (path.isEmpty()) {
            FWhy = "CALORIMO_SPEECH_LOG is not set: run the test through tools/with-screen-reader";
            return false;
        }
        FFile.setFileName(path);
        if (!FFile.open(QIODevice::ReadOnly)) {
            FWhy = ("cannot read Orca's log " + path + ": " + FFile.errorString()).toLocal8Bit();
            return false;
        }
        Read();
        return true;
    }

    // Everything said so far, and its number.
    const QStringList &All()
    {
        Read();
        return FSaid;
    }
    qsizetype Count() { return All().size(); }
    QStringList Since(qsizetype From) { return All().mid(From); }

    // Waits until Condition holds of what was said since From.
    bool WaitFor(qsizetype From, const std::function<bool(const QStringList &)> &Condition,
                 const QString &Expectation)
    {
        if (QTest::qWaitFor([&] { return Condition(Since(From)); }, Patience))
            return true;
        FWhy = QStringLiteral("Orca did not say %1 within %2 s; it said: %3")
                   .arg(Expectation)
                   .arg(Patience / 1000)
                   .arg(Quoted(Since(From)))
                   .toLocal8Bit();
        return false;
    }
    // Waits until an utterance since From holds Text.
    bool WaitFor(qsizetype From, const QString &Text)
    {
        return WaitFor(
            From, [&Text](const QStringList &Said) { return Holding(Said, Text) > 0; },
            QLatin1Char('"') + Text + QLatin1Char('"'));
    }

    // How many of the utterances hold Text.
    static qsizetype Holding(const QStringList &Said, const QString &Text)
    {
        return std::count_if(Said.begin(), Said.end(), [&Text](const QString &U) { return U.contains(Text); });
    }
    static QString Quoted(const QStringList &Said)
    {
        return Said.isEmpty() ? QStringLiteral("nothing")
                              : QLatin1Char('"') + Said.join(QStringLiteral("\" / \"")) + QLatin1Char('"');
    }

    void Fail(const QString &Text) { FWhy = Text.toLocal8Bit(); }
    const char *Why() const { return FWhy.constData(); }

private:
    // New whole lines only: Orca may be halfway through one.
    void Read()
    {
        FPending += FFile.readAll();
        const qsizetype end = FPending.lastIndexOf('\n');
        if (end < 0)
            return;
        const QList<QByteArray> lines = FPending.left(end).split('\n');
        FPending.remove(0, end + 1);
        // The text between the quotes, then Orca's voice settings: a dict
        // ({'established': False}), the same in a list, or after a blank for
        // a key's echo.
        static const QRegularExpression utterance(QStringLiteral(R"(SPEECH OUTPUT: '(.*)' ?(\{.*\}|\[.*\])$)"));
        for (const QByteArray &line : lines) {
            const QRegularExpressionMatch match = utterance.match(QString::fromUtf8(line));
            if (match.hasMatch())
                FSaid << match.captured(1).trimmed();
        }
    }

    QFile FFile;
    QByteArray FPending;
    QStringList FSaid;
    QByteArray FWhy;
};
