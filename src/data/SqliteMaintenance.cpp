#include "SqliteMaintenance.h"

#include "SqliteFile.h"
#include "platform/FileLocks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using namespace SqliteFile;

// How long a copy waits for a writer to finish, and the lock of a repair for a reader.
constexpr int CopyBusyWaitMs = 10000;
constexpr int LockBusyWaitMs = 2000;
constexpr int MaxNumber = 10000;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString messageOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// What reading a database file ran into, for the user.
QString readError(const QString& file, int rc, const QString& detail)
{
    QString text;
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        text = QStringLiteral("Die Datei \"%1\" ist keine Datenbank oder sie ist verschlüsselt.").arg(file);
        break;
    case SQLITE_CORRUPT:
        text = QStringLiteral("Die Datenbankdatei \"%1\" ist beschädigt.").arg(file);
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral("Die Datenbankdatei \"%1\" ist gerade gesperrt: ein anderes Programm oder ein anderer "
                              "Arbeitsplatz schreibt in sie. Bitte es später erneut versuchen.")
                   .arg(file);
        break;
    default:
        text = QStringLiteral("Die Datenbankdatei \"%1\" kann nicht gelesen werden.").arg(file);
    }
    return text + DriverDetail + detail;
}

bool syncPath(const QString& path, bool folder)
{
    const int fd = ::open(encoded(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDWR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A rename is on disk only once its folder is.
void syncFolderOf(const QString& path)
{
    syncPath(QFileInfo(path).absolutePath(), true);
}

// The journal first: one without its database is never taken for a file being written.
void removeFile(const QString& path)
{
    for (const char* companion : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(companion));
    QFile::remove(path);
}

// Removes the work file at path with its journal when no process writes it any more.
bool removeAbandoned(const QString& path)
{
    WorkFileLock held;
    if (!held.takeOver(path))
        return false;
    removeFile(path);
    return true;
}

// Makes the work file at path and holds it; one of that name that a process which has ended left
// behind is removed first.
bool createWorkFile(WorkFileLock& held, const QString& path)
{
    if (held.create(path))
        return true;
    return errno == EEXIST && removeAbandoned(path) && held.create(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

enum class Move
{
    Moved,
    Taken,
    Failed
};

// Renames from to `to` unless `to` exists, in one step.
Move moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Move::Moved;
    if (errno == EEXIST)
        return Move::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Move::Failed;
    // A file system without it: a link refuses a taken name just as well.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Move::Moved;
    }
    return errno == EEXIST ? Move::Taken : Move::Failed;
}

// A name beside path for a file being written, this process's own; held while it is written.
QString workingName(const QString& path)
{
    return path + QStringLiteral(".kopie-%1").arg(QCoreApplication::applicationPid());
}

// The online backup of the open source into a new file at temp, synced to disk and held by held.
bool backupInto(sqlite3* source, WorkFileLock& held, const QString& temp, const QString& target, QString* error)
{
    if (!createWorkFile(held, temp)) {
        *error = QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden: %2").arg(target, systemError());
        return false;
    }
    Database copy;
    if (copy.open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
        *error = QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden.").arg(target) + DriverDetail +
                 copy.openError();
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source, "main");
    if (!backup) {
        *error = QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden.").arg(target) + DriverDetail +
                 messageOf(copy.handle());
        return false;
    }
    // One step copies all pages under one read lock: a consistent state. A writer that holds the
    // file is waited for.
    const QDeadlineTimer deadline(CopyBusyWaitMs);
    int rc;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired())
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired()));
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString detail = QString::fromUtf8(sqlite3_errstr(rc));
        *error =
            (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || damaged(rc))
                ? readError(QString::fromUtf8(sqlite3_db_filename(source, "main")), rc, detail)
                : QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden.").arg(target) + DriverDetail + detail;
        copy.close();
        removeFile(temp);
        return false;
    }
    copy.close();
    if (!syncPath(temp, false)) {
        *error = QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden: %2").arg(target, systemError());
        removeFile(temp);
        return false;
    }
    return true;
}

// Opens the database at source and writes its online backup to temp, held by held.
bool writeCopy(const QString& source, WorkFileLock& held, const QString& temp, const QString& target, QString* error)
{
    if (!QFileInfo(source).isFile()) {
        *error = QStringLiteral("Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(source);
        return false;
    }
    Database db;
    // Writable where it can be, so that a journal left by a writer that died is rolled back.
    int rc = db.open(source, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK)
        rc = db.open(source, SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK) {
        *error = readError(source, rc, db.openError());
        return false;
    }
    sqlite3_busy_timeout(db.handle(), CopyBusyWaitMs);
    QString detail;
    rc = query(db.handle(), QStringLiteral("SELECT count(*) FROM sqlite_master"), nullptr, &detail);
    if (rc != SQLITE_DONE) {
        *error = readError(source, sqlite3_extended_errcode(db.handle()), detail);
        return false;
    }
    return backupInto(db.handle(), held, temp, target, error);
}

// Every table, index, view and trigger by kind and name.
QStringList schemaObjects(sqlite3* db, bool* ok)
{
    QStringList objects;
    *ok = query(db, QStringLiteral("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"), &objects, nullptr) ==
          SQLITE_DONE;
    return objects;
}

// The rows of every table, counted in the table itself: a damaged index must not decide.
QMap<QString, QString> rowCounts(sqlite3* db, const QStringList& objects, bool* ok)
{
    QMap<QString, QString> counts;
    *ok = true;
    for (const QString& object : objects) {
        if (!object.startsWith(QLatin1String("table ")))
            continue;
        const QString table = object.mid(6);
        QStringList rows;
        if (query(db, QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED").arg(quoted(table)), &rows, nullptr) !=
                SQLITE_DONE ||
            rows.size() != 1) {
            *ok = false;
            return {};
        }
        counts.insert(table, rows.first());
    }
    return counts;
}

QString checkSummary(const QStringList& lines)
{
    const qsizetype shown = 5;
    QString text = lines.mid(0, shown).join(QLatin1Char('\n'));
    if (lines.size() > shown)
        text += QStringLiteral("\n… (%1 Meldungen)").arg(lines.size());
    return text;
}

} // namespace

namespace SqliteMaintenance {

QString numberedName(const QString& path, int number)
{
    if (number <= 0)
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString numbered = dot > 0 ? name.left(dot) + QStringLiteral("_%1").arg(number) + name.mid(dot)
                                     : name + QStringLiteral("_%1").arg(number);
    return path.left(path.size() - name.size()) + numbered;
}

bool copyDatabase(const QString& source, const QString& target, QString* error)
{
    const QString temp = workingName(target);
    WorkFileLock held;
    if (!writeCopy(source, held, temp, target, error))
        return false;
    if (::rename(encoded(temp).constData(), encoded(target).constData()) != 0) {
        *error = QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden: %2").arg(target, systemError());
        removeFile(temp);
        return false;
    }
    syncFolderOf(target);
    return true;
}

QString copyToFreeName(const QString& source, const QString& target, QString* error)
{
    const QString temp = workingName(target);
    WorkFileLock held;
    if (!writeCopy(source, held, temp, target, error))
        return {};
    for (int number = 0; number < MaxNumber; ++number) {
        const QString name = numberedName(target, number);
        const Move move = moveNoReplace(temp, name);
        if (move == Move::Moved) {
            syncFolderOf(name);
            return name;
        }
        if (move == Move::Failed) {
            *error = QStringLiteral("Die Kopie \"%1\" kann nicht geschrieben werden: %2").arg(name, systemError());
            break;
        }
    }
    if (error->isEmpty())
        *error = QStringLiteral("Für die Kopie \"%1\" ist kein freier Name mehr zu finden.").arg(target);
    removeFile(temp);
    return {};
}

QStringList removeLeftovers(const QStringList& folders)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+\\.(?:kopie-\\d+|reparatur))(-journal|-wal|-shm)?$"));
    QStringList removed;
    QStringList seen;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (seen.contains(path))
            continue;
        seen << path;
        const QDir dir(path);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (!match.hasMatch())
                continue;
            const QString file = dir.filePath(match.captured(1));
            if (match.captured(2).isEmpty()) {
                if (removeAbandoned(file))
                    removed << file;
            } else if (!QFileInfo::exists(file) && QFile::remove(dir.filePath(name))) {
                removed << dir.filePath(name);
            }
        }
    }
    return removed;
}

QStringList integrityCheck(const QString& path, QString* error)
{
    Database db;
    const int rc = db.open(path, SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK) {
        *error = readError(path, rc, db.openError());
        return {};
    }
    sqlite3_busy_timeout(db.handle(), CopyBusyWaitMs);
    QStringList lines;
    QString detail;
    if (query(db.handle(), QStringLiteral("PRAGMA integrity_check"), &lines, &detail) != SQLITE_DONE) {
        *error = readError(path, sqlite3_extended_errcode(db.handle()), detail);
        return {};
    }
    return lines;
}

} // namespace SqliteMaintenance

SqliteCompaction::SqliteCompaction(const QString& databaseFile) : m_file(databaseFile) {}

SqliteCompaction::~SqliteCompaction()
{
    release();
}

void SqliteCompaction::release()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool SqliteCompaction::fail(Failure failure, const QString& error)
{
    m_failure = failure;
    m_error = error;
    release();
    return false;
}

void SqliteCompaction::stage(Stage reached)
{
    if (onStage)
        onStage(reached);
}

namespace {

QString exclusiveText(const QList<qint64>& holders)
{
    QString text = QStringLiteral("Sie haben keinen exklusiven Zugriff auf die Datenbank, alle anderen Benutzer "
                                  "müssen die Datenbank verlassen.");
    QStringList names;
    for (const qint64 pid : holders) {
        if (pid == QCoreApplication::applicationPid()) {
            names << QStringLiteral("dieses Programm selbst");
            continue;
        }
        const QString program = FileLocks::programName(pid);
        names << QStringLiteral("das Programm \"%1\" (Prozess %2)")
                     .arg(program.isEmpty() ? QStringLiteral("?") : program)
                     .arg(pid);
    }
    if (!names.isEmpty())
        text += QStringLiteral("\n\nGeöffnet hat sie: %1.").arg(names.join(QStringLiteral(", ")));
    return text;
}

} // namespace

bool SqliteCompaction::lock()
{
    if (m_db)
        return true;
    m_failure = Failure::None;
    m_error.clear();
    if (!QFileInfo(m_file).isFile())
        return fail(Failure::Missing, QStringLiteral("Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(m_file));
    // Checked before the file is opened here: this program's other connections count as well.
    // SQLite locks only while a statement runs, and a connection that sits idle would go on
    // writing into the original once the copy has taken its name.
    const QList<qint64> holders = FileLocks::openers(m_file);
    if (!holders.isEmpty())
        return fail(Failure::NotExclusive, exclusiveText(holders));

    int rc = sqlite3_open_v2(encoded(m_file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return fail(Failure::NotADatabase, readError(m_file, rc, m_db ? messageOf(m_db) : QString()));
    sqlite3_busy_timeout(m_db, LockBusyWaitMs);
    // The lock, once taken, is kept until the connection closes.
    QString detail;
    rc = exec(m_db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &detail);
    if (rc == SQLITE_DONE)
        rc = exec(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &detail);
    if (rc == SQLITE_DONE)
        rc = exec(m_db, QStringLiteral("BEGIN EXCLUSIVE"), &detail);
    if (rc == SQLITE_DONE)
        rc = exec(m_db, QStringLiteral("COMMIT"), &detail);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(m_db);
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            return fail(Failure::NotExclusive, exclusiveText({}));
        return fail(Failure::NotADatabase, readError(m_file, code, detail));
    }
    stage(Stage::Locked);
    return true;
}

bool SqliteCompaction::keepOriginal(const QString& keepPath)
{
    // A second name for the same file: the original itself, not a copy of it.
    const QByteArray source = encoded(m_file);
    for (int number = 0; number < MaxNumber; ++number) {
        const QString name = SqliteMaintenance::numberedName(keepPath, number);
        if (::link(source.constData(), encoded(name).constData()) == 0) {
            m_keptAs = name;
            syncFolderOf(name);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // A file system without links: a copy through this connection, which holds the file.
    const QString temp = workingName(keepPath);
    WorkFileLock held;
    QString error;
    if (!backupInto(m_db, held, temp, keepPath, &error))
        return fail(Failure::CopyFailed, error);
    for (int number = 0; number < MaxNumber; ++number) {
        const QString name = SqliteMaintenance::numberedName(keepPath, number);
        const Move move = moveNoReplace(temp, name);
        if (move == Move::Moved) {
            m_keptAs = name;
            syncFolderOf(name);
            return true;
        }
        if (move == Move::Failed)
            break;
    }
    removeFile(temp);
    return fail(Failure::CopyFailed,
                QStringLiteral("Die Datei \"%1\" für den Stand vor der Reparatur kann nicht angelegt werden: %2")
                    .arg(keepPath, systemError()));
}

bool SqliteCompaction::compact(const QString& copyPath, const QString& keepPath)
{
    if (!lock())
        return false;
    m_keptAs.clear();
    // A copy left by a run that was interrupted; with the file held no other run is writing it.
    removeFile(copyPath);
    // Held while it is written, so that nobody else takes it for a leftover.
    WorkFileLock held;
    if (!createWorkFile(held, copyPath))
        return fail(Failure::CopyFailed,
                    QStringLiteral("Die komprimierte Kopie \"%1\" kann nicht geschrieben werden: %2")
                        .arg(copyPath, systemError()));

    QString detail;
    m_originalCheck.clear();
    m_salvaged.clear();
    if (query(m_db, QStringLiteral("PRAGMA integrity_check"), &m_originalCheck, &detail) != SQLITE_DONE)
        m_originalCheck = QStringList{detail};
    bool objectsKnown = false;
    const QStringList objects = schemaObjects(m_db, &objectsKnown);
    // A compaction reads every page and stops at the first that is damaged.
    const bool salvage = m_originalCheck != QStringList{QStringLiteral("ok")} && !m_structure.isEmpty();
    bool countsKnown = false;
    QMap<QString, QString> counts;
    if (salvage) {
        stage(Stage::Salvaging);
        SqliteSalvage salvaging(m_db, m_structure);
        const bool written = salvaging.write(copyPath, &detail);
        m_salvaged = salvaging.tables();
        if (!written) {
            removeFile(copyPath);
            return fail(Failure::CopyFailed, detail);
        }
        // The copy holds what was read, and a table of the file that it lacks is a fault.
        for (const SalvagedTable& table : std::as_const(m_salvaged))
            counts.insert(table.name, QString::number(table.recovered));
        countsKnown = true;
    } else {
        counts = rowCounts(m_db, objects, &countsKnown);
        if (query(m_db, QStringLiteral("VACUUM INTO ?"), nullptr, &detail, copyPath) != SQLITE_DONE) {
            removeFile(copyPath);
            const int code = sqlite3_extended_errcode(m_db);
            if (damaged(code))
                return fail(Failure::CopyFailed, readError(m_file, code, detail));
            return fail(Failure::CopyFailed,
                        QStringLiteral("Die komprimierte Kopie \"%1\" kann nicht geschrieben werden.").arg(copyPath) +
                            DriverDetail + detail);
        }
    }
    // Neither VACUUM INTO nor the salvage syncs the file.
    if (!syncPath(copyPath, false)) {
        const QString error = systemError();
        removeFile(copyPath);
        return fail(
            Failure::CopyFailed,
            QStringLiteral("Die komprimierte Kopie \"%1\" kann nicht geschrieben werden: %2").arg(copyPath, error));
    }
    stage(Stage::CopyWritten);

    QString problem;
    {
        const QString failedCheck = (salvage ? QStringLiteral("Die gerettete Kopie \"%1\" hat die Prüfung nicht "
                                                              "bestanden: ")
                                             : QStringLiteral("Die komprimierte Kopie \"%1\" hat die Prüfung nicht "
                                                              "bestanden: "))
                                        .arg(copyPath);
        Database copy;
        QStringList check;
        bool copyObjectsKnown = false;
        if (copy.open(copyPath, SQLITE_OPEN_READONLY) != SQLITE_OK) {
            problem = failedCheck + copy.openError();
        } else if (query(copy.handle(), QStringLiteral("PRAGMA integrity_check"), &check, &detail) != SQLITE_DONE) {
            problem = failedCheck + detail;
        } else if (check != QStringList{QStringLiteral("ok")}) {
            problem = failedCheck + checkSummary(check);
        } else {
            const QStringList copyObjects = schemaObjects(copy.handle(), &copyObjectsKnown);
            // A salvaged copy has the current structure: all that the file had, and what it lacked.
            const bool objectsKept = salvage ? std::all_of(objects.cbegin(), objects.cend(),
                                                           [&copyObjects](const QString& object) {
                                                               return copyObjects.contains(object, Qt::CaseInsensitive);
                                                           })
                                             : copyObjects == objects;
            if (!copyObjectsKnown || (objectsKnown && !objectsKept)) {
                problem = failedCheck + QStringLiteral("sie enthält nicht dieselben Tabellen, Indizes und Sichten.");
            } else if (countsKnown) {
                bool copyCountsKnown = false;
                const QMap<QString, QString> copyCounts = rowCounts(copy.handle(), copyObjects, &copyCountsKnown);
                // The structure may spell a table of the file in another case.
                const auto countIn = [&copyCounts](const QString& table) {
                    for (auto it = copyCounts.constBegin(); it != copyCounts.constEnd(); ++it)
                        if (it.key().compare(table, Qt::CaseInsensitive) == 0)
                            return it.value();
                    return QStringLiteral("?");
                };
                for (auto it = counts.constBegin(); it != counts.constEnd() && problem.isEmpty(); ++it) {
                    const QString copyCount = countIn(it.key());
                    if (!copyCountsKnown || copyCount != it.value())
                        problem = failedCheck + QStringLiteral("die Tabelle \"%1\" hat %2 statt %3 Datensätze.")
                                                    .arg(it.key(), copyCount, it.value());
                }
            }
        }
    }
    if (!problem.isEmpty()) {
        removeFile(copyPath);
        return fail(Failure::CheckFailed, problem);
    }
    stage(Stage::CopyChecked);

    if (!keepPath.isEmpty() && !keepOriginal(keepPath)) {
        removeFile(copyPath);
        return false;
    }
    stage(Stage::OriginalKept);

    const auto undo = [&] {
        removeFile(copyPath);
        if (!m_keptAs.isEmpty())
            QFile::remove(m_keptAs);
        m_keptAs.clear();
    };
    // Whoever opened the file since it was taken would write on into the original.
    QList<qint64> others = FileLocks::openers(m_file);
    others.removeAll(QCoreApplication::applicationPid());
    if (!others.isEmpty()) {
        undo();
        return fail(Failure::NotExclusive, exclusiveText(others));
    }
    if (::rename(encoded(copyPath).constData(), encoded(m_file).constData()) != 0) {
        const QString error = systemError();
        undo();
        return fail(Failure::ReplaceFailed,
                    QStringLiteral("Die reparierte Datenbank kann nicht an die Stelle von \"%1\" treten: %2")
                        .arg(m_file, error));
    }
    syncFolderOf(m_file);
    stage(Stage::Replaced);
    release();
    return true;
}
