// The report "Einzelbewegungen" over a large period: preparing the pages and writing them as PDF
// page by page, as the PDF export does, with the data sets opened as the movements page opens them.
// When LibreOffice is installed, the same rows as a CSV table are converted to PDF by it too.
// Usage: bench_report [movements]   Writes bench_report.pdf here. Last line:
// "pages P seconds S libreoffice L ratio R" (R = S / L; "-" for L and R without LibreOffice).

#include "BenchFixture.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/ReportEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// Sixty customers numbered 10001 to 10060, each given one movement per kind in 2024, so the
// carried-forward query finds 60 × 5 = 300 groups.
constexpr int Customers = 60;
constexpr int Kinds = 5;

// Movements written straight through SQLite: building the book is not what is measured. Every
// customer and kind has one movement in 2024, carried forward into the period, the year 2025.
void fillBook(const QString& file, int count)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // All inserts run in one transaction, so SQLite commits once instead of once per row, and
    // filling the book stays a small part of the run.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "INSERT INTO sysdat (NameK, Nachname, Namenzeile2, Strasse, Postleitzahl, Ort, Absenderzeile) VALUES "
                 "('xxx', 'Getränke Weißbräu GmbH', 'Leergutverwaltung', 'Hauptstraße 5', '80331', 'München', "
                 "'Getränke Weißbräu GmbH · Hauptstraße 5 · 80331 München')",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Each customer number is 10000 plus c, and it matches what add binds as Kundennummer, so
    // every movement joins to a customer.
    sqlite3_prepare_v2(db, "INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (?, ?)", -1, &st, nullptr);
    for (int c = 1; c <= Customers; ++c) {
        const QByteArray name = QStringLiteral("Kunde %1 Bäckerei").arg(10000 + c).toUtf8();
        sqlite3_bind_int(st, 1, 10000 + c);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert) VALUES (?, ?, 10)",
                       -1, &st, nullptr);
    for (int k = 1; k <= Kinds; ++k) {
        const QByteArray name = QStringLiteral("Leergutart %1").arg(k).toUtf8();
        sqlite3_bind_int(st, 1, k);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, zurück, "
                       "Buchungssaldo, Belegnummer, Bemerkung, ErstelltAm, Tausch) VALUES (?,?,?,?,?,?,?,?,?,0)",
                       -1, &st, nullptr);
    // Buchungssaldo is stored as out minus back. The remark is set on every fifth i, which
    // includes all the 2024 rows (i = 0). ErstelltAm repeats the movement date.
    auto add = [&](int customer, int kind, QDate day, double out, double back, int i) {
        const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
        const QByteArray document = QStringLiteral("LS %1").arg(4000 + i).toLatin1();
        sqlite3_bind_double(st, 1, 10000 + customer);
        sqlite3_bind_double(st, 2, kind);
        sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, out);
        sqlite3_bind_double(st, 5, back);
        sqlite3_bind_double(st, 6, out - back);
        sqlite3_bind_text(st, 7, document.constData(), -1, SQLITE_TRANSIENT);
        if (i % 5 == 0)
            sqlite3_bind_text(st, 8, "Rückgabe über Fahrer", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 8);
        sqlite3_bind_text(st, 9, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    // These 300 rows come before the period and feed only the sums carried forward. For example,
    // kind 3 delivers 60 and gets 5 back, a balance of 55.
    for (int c = 1; c <= Customers; ++c)
        for (int k = 1; k <= Kinds; ++k)
            add(c, k, QDate(2024, 12, 1), 20 * k, 5, 0);
    // The customer cycles every movement, and the kind moves on every 60 movements and repeats
    // after 300. For example, i = 61 gives customer 2, kind 2, 2025-03-03, 10 delivered, 6
    // returned, and "LS 4062". Because i % 365 stays within 0..364, every one of these movements
    // falls in 2025.
    for (int i = 0; i < count; ++i)
        add(i % Customers + 1, i / Customers % Kinds + 1, QDate(2025, 1, 1).addDays(i % 365), i % 17, i % 11, i + 1);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The layout as the build puts it into the program folder, else from the sources.
QString layoutPath()
{
    // This path is resolved from the executable's folder, not from the working directory.
    const QString built = QDir(QCoreApplication::applicationDirPath())
                              .absoluteFilePath(QStringLiteral("../program/Einzelbewegungen.fr3"));
    if (QFileInfo::exists(built))
        return built;
    // __FILE__ points at this source file, so the fallback is the reports folder beside the bench
    // folder.
    return QFileInfo(QStringLiteral(__FILE__))
        .dir()
        .absoluteFilePath(QStringLiteral("../reports/Einzelbewegungen.fr3"));
}

// The report's rows as a semicolon-separated table.
QByteArray csvOf(DataSet& movements)
{
    // The field order matches the header's column order. Kind and date are written as the data set
    // displays them, not as stored.
    const char* fields[] = {"Kundennummer", "Palettenart_Referenz", "Datum", "Belegnummer", "Bemerkung", "geliefert",
                            "zurück",       "Buchungssaldo"};
    QByteArray csv = "Kunde;Leergutart;Datum;Beleg-Nr.;Bemerkung;Ausgang;Eingang;Saldo\n";
    QList<Field*> columns;
    for (const char* f : fields)
        columns << movements.fieldByName(QString::fromUtf8(f));
    for (int row = 0; row < movements.recordCount(); ++row) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c)
                csv += ';';
            csv += movements.displayTextAt(row, columns[c]).toUtf8();
        }
        csv += '\n';
    }
    return csv;
}

// Seconds LibreOffice takes to turn the rows into a PDF, its start included; 0 without it.
double libreOfficeSeconds(DataSet& movements)
{
    // Searches PATH. When soffice is missing, the benchmark prints "-" instead of a ratio.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return 0;
    QTemporaryDir dir;
    // Writes the CSV into the temporary folder and converts it there with a profile inside that
    // folder. It counts as success only with exit code 0 and a PDF named after the CSV's base
    // name. The wait is capped at 600000 ms.
    const auto convert = [&](const QString& name, const QByteArray& csv) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
            return false;
        file.close();
        QProcess office;
        office.start(soffice,
                     {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                      QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,76,1"),
                      QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(),
                      file.fileName()});
        return office.waitForFinished(600000) && office.exitCode() == 0 &&
               QFileInfo::exists(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf")));
    };
    // Its first start sets up a profile, which no later start does again.
    if (!convert(QStringLiteral("warm.csv"), "a;b\n1;2\n"))
        return 0;
    // The CSV is built before the timer starts, so only LibreOffice's start and conversion are
    // measured.
    const QByteArray csv = csvOf(movements);
    QElapsedTimer t;
    t.start();
    if (!convert(QStringLiteral("bewegungen.csv"), csv))
        return 0;
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    prepareBenchProcess();
    QApplication app(argc, argv);
    const int count = benchCount(argc, argv, 10000);
    BenchBook book;
    const QString& file = book.file;
    TDM2& dm = book.dm;
    fillBook(file, count);
    // The connection opens only after fillBook has committed and closed its own SQLite handle.
    dm.ADOConnection1->open();

    // The movements page for the year 2025, all customers and kinds.
    QElapsedTimer t;
    // This first measurement covers opening the company, customer, kind and movement data sets, as
    // the movements page does.
    t.start();
    for (DataSet* ds : {dm.tablesysdat, dm.tablekunden, dm.tablePalettenarten})
        ds->open();
    // The dates go into the SQL as quoted literals in the stored text form. fillBook writes every
    // date at 00:00:00, so movements on 2025-12-31 still meet datum <= to.
    const QString from = QStringLiteral("'2025-01-01 00:00:00'"), to = QStringLiteral("'2025-12-31 00:00:00'");
    // Sums per customer and kind of everything before the period. In this book that is only the
    // 300 rows from 2024.
    dm.querySaldoVortrag->setSql(
        {QStringLiteral("SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                        "Sum(LeergutBewegungen.geliefert) AS Summegeliefert, Sum(LeergutBewegungen.zurück) AS "
                        "Summezurueck, Sum(LeergutBewegungen.Buchungssaldo) AS Saldovortrag, Kunden.Kundenname, "
                        "Palettenarten.Palettenart, Kunden.Email"),
         QStringLiteral("FROM LeergutBewegungen INNER JOIN Kunden ON Kunden.Kundennummer = "
                        "LeergutBewegungen.Kundennummer INNER JOIN Palettenarten ON "
                        "Palettenarten.Palettenart_Referenz = LeergutBewegungen.Palettenart_Referenz"),
         QStringLiteral("WHERE datum <") + from,
         QStringLiteral("GROUP BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                        "Kunden.Kundenname, Palettenarten.Palettenart, Kunden.Email")});
    dm.querySaldoVortrag->open();
    // The order by customer, kind and date is the order the report's rows are read in.
    dm.tablebewegungen->setSql({QStringLiteral("Select * from LeergutBewegungen"),
                                QStringLiteral("WHERE datum >=%1 and datum <=%2").arg(from, to),
                                QStringLiteral("ORDER BY Kundennummer, Palettenart_Referenz, Datum")});
    dm.tablebewegungen->open();
    const double opened = t.nsecsElapsed() / 1e9;

    // What the PDF button of the page does: the company record and the movements bound.
    ReportEngine engine;
    // Slot 0 holds the company record from sysdat, and slot 1 holds the movements.
    engine.setDataSet(0, dm.tablesysdat);
    engine.setDataSet(1, dm.tablebewegungen);
    // Supplies the period's first and last day as text for the two report variables. The handler
    // returns false for any other name.
    engine.setVariableHandler([](const QString& name, QVariant* value) {
        if (name == QLatin1String("berichtsvariable01"))
            *value = QStringLiteral("01.01.2025");
        else if (name == QLatin1String("berichtsvariable02"))
            *value = QStringLiteral("31.12.2025");
        else
            return false;
        return true;
    });
    // An empty string means the layout loaded.
    const QString error = engine.load(layoutPath());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The timer restarts, so "prepared and written" leaves out opening the data sets and loading
    // the layout.
    t.restart();
    Report::PdfFile pdf;
    if (!pdf.open(QStringLiteral("bench_report.pdf"))) {
        std::fprintf(stderr, "%s\n", qPrintable(pdf.errorString()));
        return 1;
    }
    // Each page goes to the PDF as soon as it is prepared. prepare returns the number of pages.
    const int pages = engine.prepare([&pdf](Report::Page&& page) { pdf.addPage(page); });
    // The file is complete only after finish, which also gets the report's title.
    if (!pdf.finish(engine.title())) {
        std::fprintf(stderr, "%s\n", qPrintable(pdf.errorString()));
        return 1;
    }
    const double total = t.nsecsElapsed() / 1e9;
    rusage usage{};
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    getrusage(RUSAGE_SELF, &usage);

    std::printf("movements %d (%d in the period)\ndata sets opened %.2f s\nprepared and written %.2f s (%lld bytes), "
                "peak memory %ld MiB\n",
                count, dm.tablebewegungen->recordCount(), opened, total,
                QFileInfo(QStringLiteral("bench_report.pdf")).size(), usage.ru_maxrss / 1024);
    // Runs after the report so that it cannot affect the report's timing, and reads the same
    // movement rows.
    const double office = libreOfficeSeconds(*dm.tablebewegungen);
    // A result of 0 covers both no LibreOffice and a failed conversion. A ratio above 1 means the
    // report took longer than LibreOffice did.
    if (office > 0)
        std::printf("pages %d seconds %.2f libreoffice %.2f ratio %.2f\n", pages, total, office, total / office);
    else
        std::printf("pages %d seconds %.2f libreoffice - ratio -\n", pages, total);
    return 0;
}
