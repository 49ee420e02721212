// Walks a query of movements once through a bare QSqlQuery and once through a DataSet (open,
// then first..eof reading every field), on the same file in the same run.
// Usage: bench_dataset [rows]   Last line: "ratio R" (data set time / bare time).

#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Each entry is a column name and its SQL type. buildFixture creates the table from this list and
// binds one value per entry in this order, and dataSetWalk derives its field types from the same
// types, so adding a column here needs a matching bind below.
const char* const Columns[][2] = {{"Kundennummer", "REAL"},   {"Palettenart_Referenz", "REAL"},
                                  {"Datum", "DATETIME"},      {"geliefert", "REAL"},
                                  {"zurück", "REAL"},         {"Buchungssaldo", "REAL"},
                                  {"ErstelltAm", "DATETIME"}, {"ErstelltBenutzer", "TEXT"},
                                  {"Bemerkung", "TEXT"},      {"Jahr", "INTEGER"},
                                  {"Monat", "INTEGER"},       {"KW", "INTEGER"},
                                  {"Tausch", "INTEGER"}};

void buildFixture(Connection& conn, int rows)
{
    // ID comes first and is filled by SQLite, so the insert names only the Columns entries, with
    // one "?" each.
    QStringList defs{QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT")};
    QStringList names, marks;
    for (const auto& c : Columns) {
        defs << QStringLiteral("%1 %2").arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
        names << QString::fromUtf8(c[0]);
        marks << QStringLiteral("?");
    }
    conn.execute(QStringLiteral("CREATE TABLE LeergutBewegungen (%1)").arg(defs.join(QStringLiteral(", "))));
    QSqlDatabase db = conn.database();
    // Without this transaction each exec would commit on its own, making the fixture far slower to
    // build.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO LeergutBewegungen (%1) VALUES (%2)")
                  .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    const QDateTime start(QDate(2015, 1, 1), QTime(0, 0));
    for (int i = 0; i < rows; ++i) {
        // Dates cycle over 3650 days, so row 3650 gets 2015-01-01 again, like row 0. Equal dates
        // are ordered by ID DESC in Select.
        const QDateTime day = start.addDays(i % 3650);
        const double out = i % 17, back = i % 11;
        q.addBindValue(double(i % 500 + 1));
        q.addBindValue(double(i % 12 + 1));
        q.addBindValue(SqlDialect::dateTimeText(day));
        q.addBindValue(out);
        q.addBindValue(back);
        q.addBindValue(out - back);
        // ErstelltAm is the day plus 3600 + i % 7200 seconds. For example, i = 10 gives 01:00:10.
        q.addBindValue(SqlDialect::dateTimeText(day.addSecs(3600 + i % 7200)));
        q.addBindValue(QStringLiteral("benutzer%1").arg(i % 5));
        // Only every fourth row gets a remark, and the others bind a null. This means both walks
        // also read nulls.
        q.addBindValue(i % 4 ? QVariant() : QVariant(QStringLiteral("Bemerkung %1").arg(i)));
        q.addBindValue(day.date().year());
        q.addBindValue(day.date().month());
        q.addBindValue(day.date().weekNumber());
        q.addBindValue(i % 2);
        q.exec();
    }
    db.commit();
}

const QString Select = QStringLiteral("Select * from LeergutBewegungen order by Datum DESC, ID DESC");

// The time covers exec through the last row. Only values the driver returns as Double are summed,
// giving a checksum that main compares with the data set walk's.
double bareWalk(Connection& conn, double* checksum)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(conn.database());
    // Forward-only lets the driver drop rows already read instead of caching them.
    q.setForwardOnly(true);
    q.exec(Select);
    const int n = q.record().count();
    double sum = 0;
    while (q.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            if (v.metaType().id() == QMetaType::Double)
                sum += v.toDouble();
        }
    }
    *checksum = sum;
    // Converts nanoseconds to milliseconds.
    return t.nsecsElapsed() / 1e6;
}

double dataSetWalk(Connection& conn, double* checksum)
{
    QElapsedTimer t;
    t.start();
    // Construction, field definitions and open are all inside the timing, so the whole layer's
    // cost is measured, not just the loop.
    DataSet ds(&conn, QStringLiteral("tablebewegungenNeu"));
    ds.sql() << Select;
    ds.addField(QStringLiteral("ID"), FieldType::AutoInc);
    for (const auto& c : Columns) {
        const QByteArray type = c[1];
        // REAL maps to Float, DATETIME to DateTime and INTEGER to Integer; TEXT falls through to
        // String, which alone gets size 50.
        const FieldType ft = type == "REAL"       ? FieldType::Float
                             : type == "DATETIME" ? FieldType::DateTime
                             : type == "INTEGER"  ? FieldType::Integer
                                                  : FieldType::String;
        ds.addField(QString::fromUtf8(c[0]), ft, ft == FieldType::String ? 50 : 0);
    }
    ds.open();
    const QList<Field*> fields = ds.fields();
    double sum = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        for (Field* f : fields) {
            const QVariant v = f->value();
            // This uses the same Double-only rule as bareWalk, so the checksums agree only when
            // both paths yield the same values with the same types.
            if (v.metaType().id() == QMetaType::Double)
                sum += v.toDouble();
        }
    }
    *checksum = sum;
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZone(); // as the program does at start
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes toInt return 0, which leaves the table empty.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    Connection conn;
    ConnectionSettings settings;
    settings.file = dir.filePath(QStringLiteral("bench.db"));
    conn.setSettings(settings);
    conn.open();
    buildFixture(conn, rows);

    // Best of three each, alternating, so that caches treat both alike.
    double bare = 1e300, layer = 1e300, sumBare = 0, sumLayer = 0;
    for (int i = 0; i < 3; ++i) {
        // Each keeps its fastest time. The checksum is overwritten by every call.
        bare = std::min(bare, bareWalk(conn, &sumBare));
        layer = std::min(layer, dataSetWalk(conn, &sumLayer));
    }
    std::printf("rows %d\nbare QSqlQuery walk %.1f ms\ndata set open and walk %.1f ms\nchecksums %.0f %.0f\n", rows,
                bare, layer, sumBare, sumLayer);
    std::printf("ratio %.2f\n", layer / bare);
    // The exit code is 1 when the checksums differ, so a run whose two walks read different values
    // fails.
    return sumBare == sumLayer ? 0 : 1;
}
