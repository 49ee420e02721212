#include "TestSupport.h"
#include "platform/gui/ProgramFileDialog.h"

#include <QAbstractProxyModel>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramFileDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    // The file list writes the date of a file and its size in the program's locale, whatever the
    // system's is.
    void datesAndSizesInTheProgramsLocale()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Sicherung.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(1536, 'x')) == 1536);
        file.close();
        QVERIFY(file.open(QIODevice::Append)); // written: now the time may be set
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 5), QTime(14, 30)), QFileDevice::FileModificationTime));
        file.close();

        QFileDialog dialog(nullptr, QStringLiteral("Datenbank wählen"), folder.path());
        ProgramFileDialog::prepare(dialog);
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        const QAbstractProxyModel* list = dialog.proxyModel();
        QVERIFY(list);
        auto* files = qobject_cast<QFileSystemModel*>(list->sourceModel());
        QVERIFY(files);
        const QModelIndex row = list->mapFromSource(files->index(path));
        QCOMPARE(row.siblingAtColumn(3).data().toString(), QStringLiteral("05.12.26 14:30"));
        QCOMPARE(row.siblingAtColumn(1).data().toString(), QStringLiteral("1,50 KiB"));
        QCOMPARE(row.siblingAtColumn(0).data().toString(), QStringLiteral("Sicherung.db"));
    }

    // A window of its own, the dialog takes the font of the window it opens over.
    void fontOfItsOwner()
    {
        QWidget owner;
        QFont font = owner.font();
        font.setPointSizeF(15);
        owner.setFont(font);
        QFileDialog dialog(&owner);
        ProgramFileDialog::prepare(dialog);
        QCOMPARE(dialog.font().pointSizeF(), 15.0);
        QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("treeView"))->font().pointSizeF(), 15.0);
    }
};

QTEST_MAIN(TestProgramFileDialog)
#include "tst_programfiledialog.moc"
