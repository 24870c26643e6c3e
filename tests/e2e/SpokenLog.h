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
//
// What one of Orca's commands said (Where Am I, say) is told apart from what
// Orca said of the program's events around it: Orca runs a command's handler
// once it has the key, between two lines of its log, and whatever the focus
// or a result made it say a moment earlier or later lies outside them.
//
//   const qsizetype Commands = Spoken.Commands();
//   ... KP_Enter ...
//   TSpokenLog::TCommand WhereAmI;
//   QVERIFY2(Spoken.WaitForCommand(Commands, "Where Am I", WhereAmI), Spoken.Why());

#include <QByteArray>
#include <QDeadlineTimer>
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
    // One command of Orca's, run by a key it took: its handler's description
    // ("Perform the basic Where Am I operation") and what it said, from
    // utterance Begin to End of the log.
    struct TCommand
    {
        QString Handler;
        qsizetype Begin = 0;
        qsizetype End = 0;
        bool Done = false;
        QStringList Said;
    };

    // How long Orca may write nothing to its log before a wait gives up on
    // it: Orca logs every event it handles, so a slow Orca on a loaded
    // machine keeps writing while it works through them, and a wait lasts as
    // long as it does, up to Endurance in all.
    static constexpr int Patience = 20000;
    static constexpr int Endurance = 120000;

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
    QStringList Between(qsizetype From, qsizetype To) { return All().mid(From, To - From); }
    // The commands Orca has begun so far.
    qsizetype Commands()
    {
        Read();
        return FCommands.size();
    }

    // Waits until a command begun after the first From ones, whose handler's
    // description holds Handler, has run to its end; Command is what it said.
    bool WaitForCommand(qsizetype From, const QString &Handler, TCommand &Command)
    {
        const auto done = [&] {
            Read();
            for (qsizetype i = From; i < FCommands.size(); ++i)
                if (FCommands[i].Done && FCommands[i].Handler.contains(Handler)) {
                    Command = FCommands[i];
                    Command.Said = FSaid.mid(Command.Begin, Command.End - Command.Begin);
                    return true;
                }
            return false;
        };
        if (Await(done))
            return true;
        QStringList begun;
        for (qsizetype i = From; i < FCommands.size(); ++i)
            begun << FCommands[i].Handler + (FCommands[i].Done ? QString() : QStringLiteral(" (running)"));
        FWhy = QStringLiteral("Orca ran no command \"%1\" to its end (%2); it began: %3; it said: %4")
                   .arg(Handler, FGaveUp)
                   .arg(begun.isEmpty() ? QStringLiteral("none") : begun.join(QStringLiteral(", ")))
                   .arg(Quoted(Since(FCommands.size() > From ? FCommands[From].Begin : FSaid.size())))
                   .toLocal8Bit();
        return false;
    }

    // Waits until Condition holds of what was said since From.
    bool WaitFor(qsizetype From, const std::function<bool(const QStringList &)> &Condition,
                 const QString &Expectation)
    {
        if (Await([&] { return Condition(Since(From)); }))
            return true;
        FWhy = QStringLiteral("Orca did not say %1 (%2); it said: %3")
                   .arg(Expectation, FGaveUp)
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
    // Waits until Done holds, while Orca keeps writing its log; FGaveUp says
    // why it stopped waiting.
    bool Await(const std::function<bool()> &Done)
    {
        QDeadlineTimer silence(Patience);
        const QDeadlineTimer end(Endurance);
        while (true) {
            const qint64 read = FRead;
            if (Done())
                return true;
            if (FRead != read)
                silence.setRemainingTime(Patience);
            if (silence.hasExpired()) {
                FGaveUp = QStringLiteral("it wrote nothing more to its log for %1 s, which ends: %2")
                              .arg(Patience / 1000)
                              .arg(FLast.join(QStringLiteral("\n  ")));
                return false;
            }
            if (end.hasExpired()) {
                FGaveUp = QStringLiteral("still busy after %1 s").arg(Endurance / 1000);
                return false;
            }
            QTest::qWait(10);
        }
    }

    // New whole lines only: Orca may be halfway through one.
    void Read()
    {
        const QByteArray more = FFile.readAll();
        FRead += more.size();
        FPending += more;
        const qsizetype end = FPending.lastIndexOf('\n');
        if (end < 0)
            return;
        const QList<QByteArray> lines = FPending.left(end).split('\n');
        FPending.remove(0, end + 1);
        // The text between the quotes, then Orca's voice settings: a dict
        // ({'established': False}), the same in a list, or after a blank for
        // a key's echo.
        static const QRegularExpression utterance(QStringLiteral(R"(SPEECH OUTPUT: '(.*)' ?(\{.*\}|\[.*\])$)"));
        // A key Orca took for a command: its handler runs between these.
        static const QRegularExpression begins(QStringLiteral(R"(^vvvvv CONSUME .* vvvvv$)"));
        static const QRegularExpression handler(QStringLiteral(R"(INFO: Handler is (.*)$)"));
        static const QRegularExpression ends(QStringLiteral(R"(^\^\^\^\^\^ CONSUME .* \^\^\^\^\^$)"));
        for (const QByteArray &bytes : lines) {
            const QString line = QString::fromUtf8(bytes);
            FLast << line;
            if (FLast.size() > 30)
                FLast.removeFirst();
            if (const QRegularExpressionMatch match = utterance.match(line); match.hasMatch()) {
                FSaid << match.captured(1).trimmed();
            } else if (begins.match(line).hasMatch()) {
                FCommands << TCommand{{}, FSaid.size(), FSaid.size(), false, {}};
                FInCommand = true;
            } else if (FInCommand) {
                if (const QRegularExpressionMatch match = handler.match(line); match.hasMatch()) {
                    FCommands.last().Handler = match.captured(1).trimmed();
                } else if (ends.match(line).hasMatch()) {
                    FCommands.last().End = FSaid.size();
                    FCommands.last().Done = true;
                    FInCommand = false;
                }
            }
        }
    }

    QFile FFile;
    QByteArray FPending;
    QStringList FSaid;
    QList<TCommand> FCommands;
    bool FInCommand = false;
    qint64 FRead = 0; // bytes of the log read so far
    QString FGaveUp;
    QStringList FLast; // the log's last lines, for a wait that gives up
    QByteArray FWhy;
};
