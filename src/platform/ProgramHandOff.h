#pragma once

#include <QString>
#include <QStringList>

// Starts a program that passes something on to the desktop (a file to the program for its kind, a
// mail to the mail client) and waits for the hand-off, without letting the user act on the program
// meanwhile. Some such programs only return when what they started closes: one still running after
// the wait has taken it, runs on by itself and is cleaned up when it ends.
class ProgramHandOff
{
public:
    enum class Outcome
    {
        NotStarted,
        Exited,
        Crashed,
        StillRunning
    };
    // The program's error output: dropped, or kept for the caller once the program has ended.
    enum class ErrorOutput
    {
        Discard,
        Keep
    };

    struct Result
    {
        Outcome outcome = Outcome::NotStarted;
        int exitCode = 0; // when exited
        QString errorOutput;

        // Exited with 0, or still busy with what it was given.
        bool handedOver() const
        {
            return outcome == Outcome::StillRunning || (outcome == Outcome::Exited && exitCode == 0);
        }
    };

    static Result run(const QString& program, const QStringList& arguments, int waitMs, ErrorOutput errorOutput);
};
