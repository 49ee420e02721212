#pragma once

#include <QString>
#include <stdexcept>

// A failure whose text is meant for the user as it stands: the error display shows it without
// further words.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A failed database or data-set operation. The text is the driver's (or our own) message,
// meant for the user as it stands.
class DbError : public UserError
{
public:
    explicit DbError(const QString& text, int number = 0) : UserError(text), m_number(number) {}
    // Error number in the sense of the connect-complete events; 0 where none applies.
    int number() const { return m_number; }

private:
    int m_number;
};

// The silent abort: refuses an operation without a further message. Callers that show errors
// catch it and show nothing.
class AbortError : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Error numbers handed to connect-complete handlers.
namespace ErrorNumber {
constexpr int Ok = 0;
constexpr int Fail = static_cast<int>(0x80004005u); // E_FAIL: held elsewhere or not reachable
constexpr int Unexpected = static_cast<int>(0x8000FFFFu);
} // namespace ErrorNumber
