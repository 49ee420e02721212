#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Every message box and question of the program goes through here, so that tests can read the
// texts and answer the questions.
class Prompt
{
public:
    virtual ~Prompt() = default;
    virtual void message(const QString& text) = 0;
    // A failure: shown as an error box. By default a plain message.
    virtual void error(const QString& text) { message(text); }
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // A Yes/No question before a step that destroys data: No is the default answer, so that
    // Enter or a blank typed ahead does not say Yes.
    virtual bool confirmDefaultNo(const QString& text) { return confirm(text); }

    // The prompt in force. Until the UI installs its own, messages go to the log stream and
    // questions are answered No.
    static Prompt& current();
    // Installs a prompt (not owned); nullptr restores the default.
    static void install(Prompt* prompt);
};

// Runs an operation the user asked for; nothing it throws gets further. Its error is shown
// through the prompt and written to the log (see showCaughtError), the silent abort shows
// nothing; false when it failed either way.
bool showErrors(const std::function<void()>& operation);

// Shows and logs the exception being handled, as an error; only inside a catch block. The text of a
// DbError (or any UserError) is shown as it stands, any other exception as "Unerwarteter Fehler: "
// and its text.
void showCaughtError() noexcept;

// A prompt that records every text and answers questions from a queue (default No).
class RecordingPrompt : public Prompt
{
public:
    void message(const QString& text) override { messages << text; }
    // Errors are messages too, and noted once more as errors.
    void error(const QString& text) override
    {
        messages << text;
        errors << text;
    }
    bool confirm(const QString& text) override
    {
        questions << text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Questions whose default is No are noted once more as such.
    bool confirmDefaultNo(const QString& text) override
    {
        questionsDefaultNo << text;
        return confirm(text);
    }

    QStringList messages;
    QStringList errors;
    QStringList questions;
    QStringList questionsDefaultNo;
    QList<bool> answers;
};

// Installs a prompt for the life of a scope.
class ScopedPrompt
{
public:
    explicit ScopedPrompt(Prompt* prompt) { Prompt::install(prompt); }
    ~ScopedPrompt() { Prompt::install(nullptr); }
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;
};
