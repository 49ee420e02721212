/*
 * Repairs and backs up the embedded SQLite database file. repair clears the last run's paths,
 * removes leftovers, takes a safety copy, then locks and compacts the file through
 * SqliteCompaction. Afterwards it reports any damage or salvage, and reopens the main connection
 * on the file to run the structure check. backup refuses to copy a file onto itself, removes
 * leftovers, then copies. Progress goes to the view's status panel; every failure is told through
 * Prompt.
 */
#include "DatabaseAdministration.h"

#include "Globals.h"
#include "TDM2.h"
#include "TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>

DatabaseAdministration::DatabaseAdministration(TDM2& dm, TDatabaseChecker& checker, AdministrationView& view)
    : m_dm(dm), m_checker(checker), m_view(view)
{
}

QString DatabaseAdministration::databaseFile()
{
    // The settings row is opened only when it is not open yet.
    DataSet& row = *m_dm.tablelocalsysdat;
    if (!row.isActive())
        row.open();
    const QString path = row.fieldByName(QStringLiteral("Datenbankpfad"))->asString().trimmed();
    if (path.isEmpty())
        throw DbError(QStringLiteral("In den Datenbankeinstellungen dieses Arbeitsplatzes ist keine Datenbankdatei "
                                     "angegeben--->Administration/Netzwerkeinstellungen bearbeiten"));
    return fullPath(path);
}

QString DatabaseAdministration::fullPath(const QString& datenbankpfad)
{
    // A relative path is resolved against the program folder and cleaned of "." and "..". An
    // absolute path stays as it is, apart from the cleaning.
    return QDir::cleanPath(QDir(ExePath).absoluteFilePath(datenbankpfad));
}

void DatabaseAdministration::removeLeftovers(const QString& databaseFile, const QString& folder)
{
    // The three folders searched are the program folder, the database's folder (an empty entry
    // when no file is given) and the extra folder. Each removed file is logged.
    const QStringList folders{ExePath, databaseFile.isEmpty() ? QString() : QFileInfo(databaseFile).absolutePath(),
                              folder};
    for (const QString& file : SqliteMaintenance::removeLeftovers(folders))
        Log::write(QStringLiteral("Übrig gebliebene Datei entfernt: ") + file);
}

QString DatabaseAdministration::safetyCopyName(const QTime& time)
{
    // Hour and minute are added, not joined: 14:30 gives "tavrorep44.mdb".
    return QStringLiteral("tavrorep%1.mdb").arg(time.hour() + time.minute());
}

QString DatabaseAdministration::preRepairName(const QTime& time)
{
    // No zero padding is used: 9:05:07 gives "VorRep957.mdb".
    return QStringLiteral("VorRep%1%2%3.mdb").arg(time.hour()).arg(time.minute()).arg(time.second());
}

QString DatabaseAdministration::salvageReport(const QList<SalvagedTable>& tables)
{
    const auto line = [](const QString& what, const SalvagedTable& table) {
        // A negative lost count means the count is not known.
        const QString lost = table.lost < 0 ? QStringLiteral("eine unbekannte Zahl") : QString::number(table.lost);
        return QStringLiteral("%1: %2 gerettet, %3 verloren").arg(what).arg(table.recovered).arg(lost);
    };
    // A table missing from the salvage counts as nothing recovered and an unknown number lost, so
    // the three main lines always appear.
    const auto find = [&tables](const QString& name) {
        for (const SalvagedTable& table : tables)
            if (table.name.compare(name, Qt::CaseInsensitive) == 0)
                return table;
        return SalvagedTable{name, 0, -1};
    };
    QStringList lines{line(QStringLiteral("Bewegungen"), find(QStringLiteral("LeergutBewegungen"))),
                      line(QStringLiteral("Kunden"), find(QStringLiteral("Kunden"))),
                      line(QStringLiteral("Leergutarten"), find(QStringLiteral("Palettenarten")))};
    // The other tables only where they lost rows.
    const QStringList named{QStringLiteral("leergutbewegungen"), QStringLiteral("kunden"),
                            QStringLiteral("palettenarten")};
    for (const SalvagedTable& table : tables) {
        // Names are compared in lower case. A lost count of -1 (unknown) also lists the table.
        if (table.lost != 0 && !named.contains(table.name.toLower()))
            lines << line(QStringLiteral("Tabelle \"%1\"").arg(table.name), table);
    }
    return lines.join(QLatin1Char('\n'));
}

bool DatabaseAdministration::repair(const QString& databaseFile)
{
    // The paths are cleared first, so an early return leaves the getters empty instead of naming
    // the previous run's files.
    m_safetyCopy.clear();
    m_preRepairFile.clear();
    m_view.showDatabaseStatus(QStringLiteral("Datenbank wurde getrennt"));
    removeLeftovers(databaseFile);
    // One moment names every file of the run.
    const QTime time = Clock::now().time();

    QString error;
    // A failed safety copy does not stop the repair; it is only logged.
    m_safetyCopy = SqliteMaintenance::copyToFreeName(databaseFile, ExePath + safetyCopyName(time), &error);
    if (!m_safetyCopy.isEmpty())
        m_view.showDatabaseStatus(QStringLiteral("Sicherungskopie wurde erstellt"));
    else
        Log::write(QStringLiteral("Datenbankreparatur ohne Sicherungskopie: ") + error);

    // Used as "return impossible(…)": shows the reason and yields false.
    const auto impossible = [&databaseFile](const QString& reason) {
        Prompt::current().message(
            QStringLiteral("Die Datenbankreparatur ist leider nicht möglich; die Datenbank \"%1\" "
                           "ist unverändert.\n\n%2")
                .arg(databaseFile, reason));
        return false;
    };
    SqliteCompaction compaction(databaseFile);
    compaction.setStructure(TDatabaseChecker::scriptStatements(false));
    // Shows a status when salvaging begins, then forwards every stage to the public onStage hook,
    // if one is set.
    compaction.onStage = [this](SqliteCompaction::Stage stage) {
        if (stage == SqliteCompaction::Stage::Salvaging)
            m_view.showDatabaseStatus(QStringLiteral(
                "Datenbank ist beschädigt: die lesbaren Daten werden in eine neue Datenbank übernommen"));
        if (onStage)
            onStage(stage);
    };
    // When the file is not held exclusively, the compaction's own text is shown alone. Every other
    // failure is wrapped in the "nicht möglich" message.
    if (!compaction.lock()) {
        if (compaction.failure() == SqliteCompaction::Failure::NotExclusive) {
            Prompt::current().message(compaction.error());
            return false;
        }
        return impossible(compaction.error());
    }
    m_view.showDatabaseStatus(QStringLiteral("Datenbank wird geprüft und komprimiert"));
    const QString folder = QFileInfo(databaseFile).absolutePath() + QLatin1Char('/');
    // The work is done in databaseFile plus ".reparatur". The original stays in its folder under
    // the pre-repair name.
    if (!compaction.compact(databaseFile + QStringLiteral(".reparatur"), folder + preRepairName(time))) {
        if (compaction.failure() == SqliteCompaction::Failure::NotExclusive) {
            Prompt::current().message(compaction.error());
            return false;
        }
        return impossible(compaction.error());
    }
    // keptAs gives the name actually used, which may differ from preRepairName when that name was
    // taken.
    m_preRepairFile = compaction.keptAs();
    const QList<SalvagedTable> salvaged = compaction.salvaged();
    m_view.showDatabaseStatus(salvaged.isEmpty() ? QStringLiteral("Datenbank wurde geprüft und komprimiert")
                                                 : QStringLiteral("Die lesbaren Daten wurden übernommen und geprüft"));
    m_view.showDatabaseStatus(QStringLiteral("Datenbankreparatur erfolgreich ausgeführt"));
    // Only a check result of exactly one line "ok" counts as undamaged. Otherwise at most five
    // findings are shown.
    if (compaction.originalCheck() != QStringList{QStringLiteral("ok")}) {
        // Not silent: what could not be read is only in the file kept from before.
        QStringList found = compaction.originalCheck().mid(0, 5);
        const QString report = salvaged.isEmpty() ? QString() : salvageReport(salvaged) + QStringLiteral("\n\n");
        Prompt::current().message(
            QStringLiteral("Die Datenbank \"%1\" war beschädigt. Die reparierte Datenbank enthält alles, was sich "
                           "lesen ließ; der Stand vor der Reparatur ist als \"%2\" erhalten.\n\n%3Befund der "
                           "Prüfung:\n%4")
                .arg(databaseFile, m_preRepairFile, report, found.join(QLatin1Char('\n'))));
    }

    m_view.showDatabaseStatus(QStringLiteral("Datenbankcheck wird aufgerufen"));
    // Reopens the main connection on the repaired file as SQLite, with createFile false so a
    // missing file is not replaced by an empty one. The structure check runs on it, and the
    // connection is closed again.
    Connection& main = *m_dm.ADOConnection1;
    main.close();
    ConnectionSettings settings = main.settings();
    settings.engine = Engine::Sqlite;
    settings.file = databaseFile;
    settings.createFile = false;
    main.setSettings(settings);
    main.setShareMode(Connection::ShareMode::DenyNone);
    main.open();
    m_checker.datenbankcheck();
    main.close();
    m_view.showDatabaseStatus(QStringLiteral("Datenbankcheck komplett abgeschlossen"));
    return true;
}

bool DatabaseAdministration::backup(const QString& databaseFile, const QString& target)
{
    const QFileInfo source(databaseFile);
    const QFileInfo copy(target);
    // Canonical paths are compared only when both files exist, because a missing file has an empty
    // canonical path. Different spellings of the same file are caught as well.
    if (copy.exists() && source.exists() && copy.canonicalFilePath() == source.canonicalFilePath()) {
        Prompt::current().message(
            QStringLiteral("Die Datenbank \"%1\" kann nicht auf sich selbst kopiert werden; bitte einen anderen "
                           "Dateinamen wählen.")
                .arg(databaseFile));
        return false;
    }
    // Leftovers are also removed in the target's folder.
    removeLeftovers(databaseFile, copy.absolutePath());
    QString error;
    if (!SqliteMaintenance::copyDatabase(databaseFile, target, &error)) {
        Prompt::current().message(
            QStringLiteral("Die Datenbank konnte nicht nach \"%1\" kopiert werden.\n\n%2").arg(target, error));
        return false;
    }
    Prompt::current().message(QStringLiteral("Die Datei wurde wie folgt kopiert:") + target);
    return true;
}
