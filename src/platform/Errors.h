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

// What a failed database operation ran into, as far as the program tells causes apart. None: the
// error is the program's own (a missing field, a closed data set), not the database's.
enum class DbFault
{
    None,
    Other,           // the database refused the statement for a reason of its own
    Busy,            // another program or user holds a lock on the database
    NotADatabase,    // the file is no database
    Damaged,         // the database file is damaged
    ReadOnly,        // the database or its folder cannot be written
    CannotOpen,      // the database file cannot be opened
    MissingTable,    // a table the statement names does not exist
    DuplicateColumn, // a column to be added exists already
    ForeignKey,      // a reference to another record is broken
    NoAnswer,        // the server cannot be reached or stopped answering
    MissingValue,    // a field that must have a value is empty
    DuplicateKey,    // the value of a field that must be unique is taken by another record
    DiskFull,        // the database's disk (or the server's) has no room left
    UnknownDatabase, // the server has no database of that name
    NotAServer,      // something other than a database server answers at the address
};

// A failed database or data-set operation. The text is the driver's (or our own) message,
// meant for the user as it stands.
class DbError : public UserError
{
public:
    explicit DbError(const QString& text, int number = 0, DbFault fault = DbFault::None,
                     const QString& detail = QString())
        : UserError(text), m_number(number), m_fault(fault), m_detail(detail)
    {
    }
    // Error number in the sense of the connect-complete events; 0 where none applies.
    int number() const { return m_number; }
    DbFault fault() const { return m_fault; }
    // The driver's own text, where the error came from the driver.
    QString detail() const { return m_detail; }
    // The database gave no answer to the statement itself: it is locked, unreadable or out of reach,
    // so that the next statement cannot fare better.
    bool databaseUnavailable() const
    {
        switch (m_fault) {
        case DbFault::Busy:
        case DbFault::NotADatabase:
        case DbFault::Damaged:
        case DbFault::ReadOnly:
        case DbFault::CannotOpen:
        case DbFault::NoAnswer:
            return true;
        default:
            return false;
        }
    }

private:
    int m_number;
    DbFault m_fault;
    QString m_detail;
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
