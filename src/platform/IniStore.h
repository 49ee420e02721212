#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// An INI file read and written the way Windows does it, because the settings files were written
// by hand and by the Windows program and QSettings would rewrite them in its own dialect:
// - section and key names match without regard to case (umlauts included);
// - names and values are read trimmed; a value wrapped in a pair of matching quotes loses them;
//   everything after the first "=" is the value, ";" and further "=" included;
// - the first of two sections or keys of the same name is the one that counts;
// - comments, blank lines and the order of sections and keys stay as they are;
// - the file is read as UTF-8, bytes that are not valid UTF-8 as Windows-1252 (the older files
//   were written in the ANSI code page), and written as UTF-8 with CR LF line ends.
//
// There is no cache: every call reads the file, every write rewrites it at once. Several objects
// on one file (and a user editing it) therefore never undo each other's changes.
//
// A write that cannot reach the disk (read-only folder or file, missing folder) returns false and
// leaves the reason in lastError(); it never throws, so a caller such as a close handler can
// report it and go on. Reads of a missing or unreadable file give the defaults.
class IniStore
{
public:
    using KeyValues = QList<QPair<QString, QString>>;

    explicit IniStore(const QString& fileName);

    QString fileName() const { return m_fileName; }
    // The reason the last failed write failed, for a message to the user; empty after a success.
    QString lastError() const { return m_lastError; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else, an overflow included, gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // A number: non-zero is true. Anything that is not a number gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // Short date format dd.MM.yyyy (one-digit day and month accepted); otherwise the default.
    QDate readDate(const QString& section, const QString& key, const QDate& defaultValue) const;

    // A line break in a value becomes a blank. A key that is empty or holds "=", or that would
    // read back as a comment or a section, and a section name holding "]", are refused.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    // Written as "1" or "0".
    bool writeBool(const QString& section, const QString& key, bool value);
    bool writeDate(const QString& section, const QString& key, const QDate& value);

    // Replaces all lines of a section by the given keys in one write, in place (the section is
    // added at the end when missing). An empty list leaves the section empty.
    bool writeSection(const QString& section, const KeyValues& values);
    // Removes the section with its header and every line in it.
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSections() const;
    // Key names in file order, as written.
    QStringList readSection(const QString& section) const;
    // Keys with their values in file order.
    KeyValues readSectionValues(const QString& section) const;

    static QString dateFormat() { return QStringLiteral("dd.MM.yyyy"); }

private:
    struct Document;

    Document load() const;
    bool save(const Document& document);
    bool checkNames(const QString& section, const QString& key);

    QString m_fileName;
    QString m_lastError;
};
