#include "GlobalsScope.h"

#include "services/ProgramIni.h"
#include "services/TGF.h"

#include <QTemporaryDir>
#include <QtTest>

class TestGlobalsScope : public QObject
{
    Q_OBJECT

private slots:
    // What a test sets through a scope and what the code under test changes behind it are both as
    // they were once the scope ends; a scope inside another gives back the outer one's values.
    void everythingGoesBackWhenTheScopeEnds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + QLatin1Char('/');
        const QString exePath = ExePath, logDir = LogDir, logFile = LogFileName, reportsDir = ReportsDir;
        const QString user = WindowsUser, lastDay = BerichtsWerte[2];
        const int fontSize = FontSize;
        const bool outlook = EmailPerOutlook;
        ProgramIni* const iniFile = IniFile;
        {
            GlobalsScope outer;
            outer.set(ExePath, folder).set(LogDir, folder);
            outer.set(FontSize, 12).set(FontSize, 14); // twice: the first value is not what comes back
            outer.set(BerichtsWerte[2], QStringLiteral("31.12.2025"));
            {
                GlobalsScope inner;
                inner.set(FontSize, 8).set(WindowsUser, QStringLiteral("anna")).set(BerichtsWerte, {});
                ProgramIni ini(folder + ProgramIni::fileName());
                QVERIFY(ini.setMailMsOutlook(!outlook));
                inner.set(IniFile, &ini);
                // The services module's creation and a log entry change globals of their own.
                TGF gf;
                TGF::writelogentry(QStringLiteral("Eintrag"));
                QCOMPARE(ReportsDir, folder + QStringLiteral("EigeneBerichte/"));
                QCOMPARE(EmailPerOutlook, !outlook);
                QVERIFY(LogFileName.startsWith(folder));
                QCOMPARE(FontSize, 8);
                QCOMPARE(BerichtsWerte[2], QString());
            }
            QCOMPARE(FontSize, 14);
            QCOMPARE(BerichtsWerte[2], QStringLiteral("31.12.2025"));
            QCOMPARE(ExePath, folder);
            QCOMPARE(WindowsUser, user);
            QCOMPARE(IniFile, iniFile);
            QCOMPARE(ReportsDir, reportsDir);
            QCOMPARE(EmailPerOutlook, outlook);
            QCOMPARE(LogFileName, logFile);
        }
        QCOMPARE(FontSize, fontSize);
        QCOMPARE(BerichtsWerte[2], lastDay);
        QCOMPARE(ExePath, exePath);
        QCOMPARE(LogDir, logDir);
    }
};

QTEST_MAIN(TestGlobalsScope)
#include "tst_globalsscope.moc"
