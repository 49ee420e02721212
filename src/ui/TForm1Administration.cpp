// The main window's administration actions: the network settings dialog, and the repair and the
// backup of the embedded database.

#include "TForm1.h"

#include "data/DatabaseAdministration.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "dialogs/TNetzwerkeinstellungen.h"
#include "pages/StartPage.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/ProgramFileDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

namespace {

const QString RepairQuestion = QStringLiteral("Möchten Sie jetzt eine Datenbankreparatur durchführen (Es dürfen keine "
                                              "anderen Benutzer mit der Datenbank verbunden sein.)?");
const QString BackupQuestion = QStringLiteral(
    "Sie möchten eine Kopie der Datenbank erstellen? Bitte denken Sie an die wichtigen externen Sicherungen");

// The status bar's database panel, repainted at each step.
class DatabasePanel : public AdministrationView
{
public:
    explicit DatabasePanel(QLabel* panel) : m_panel(panel) {}
    void showDatabaseStatus(const QString& text) override
    {
        m_panel->setText(text);
        m_panel->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel* m_panel;
};

} // namespace

void TForm1::bindAdministrationActions()
{
    connectGuarded(ActNetzwerkeinstellungen, &QAction::triggered, this, [this] { ActNetzwerkeinstellungenExecute(); });
    connectGuarded(ActDatenbankreparatur, &QAction::triggered, this, [this] { ActDatenbankreparaturExecute(); });
    connectGuarded(ActDatenbanksicherung, &QAction::triggered, this, [this] { ActDatenbanksicherungExecute(); });
}

void TForm1::ActNetzwerkeinstellungenExecute()
{
    if (!DM2)
        return;
    showErrors([this] { datenbanktrennen(); }); // closed all the same; the error is said
    PageControl1->setCurrentWidget(AdvStart);
    showErrors([this] {
        TNetzwerkeinstellungen dialog(programParts(), this);
        if (m_networkDialogHook)
            m_networkDialogHook(dialog);
        else
            dialog.exec();
    });
    // At once, not through the timer: the new settings take effect without a restart.
    Timer1Timer();
}

void TForm1::ActDatenbankreparaturExecute()
{
    if (!DM2 || !DatabaseChecker)
        return;
    if (!Prompt::current().confirm(RepairQuestion))
        return;
    DatabasePanel panel(PanelDatenbank);
    DatabaseAdministration administration(*DM2, *DatabaseChecker, panel);
    QString file;
    if (!showErrors([&] { file = administration.databaseFile(); }))
        return; // still connected: nothing was touched
    PageControl1->setCurrentWidget(AdvStart);
    showErrors([this] { datenbanktrennen(); });
    showErrors([&] { administration.repair(file); });
    // Whatever the outcome: a repair that ended early must not leave the program without its book.
    Timer1Timer();
}

void TForm1::ActDatenbanksicherungExecute()
{
    // The start-up sequence runs again once the timer's interval has passed, in every case.
    const auto rearm = qScopeGuard([this] { Timer1->start(); });
    if (!DM2 || !DatabaseChecker)
        return;
    if (!Prompt::current().confirm(BackupQuestion))
        return;
    PageControl1->setCurrentWidget(AdvStart);
    DatabasePanel panel(PanelDatenbank);
    DatabaseAdministration administration(*DM2, *DatabaseChecker, panel);
    showErrors([&] {
        const QString file = administration.databaseFile();
        showErrors([this] { datenbanktrennen(); });
        const QString target = chooseBackupFile(ExePath + QStringLiteral("Datenkopie.mdb"));
        if (!target.isEmpty())
            administration.backup(file, target);
    });
}

QString TForm1::chooseBackupFile(const QString& proposedPath)
{
    if (m_backupFileHook)
        return m_backupFileHook(proposedPath);
    QFileDialog dialog(this, QStringLiteral("Datenbanksicherung"), ExePath);
    dialog.setObjectName(QStringLiteral("SaveDialog2"));
    ProgramFileDialog::prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(TNetzwerkeinstellungenForm::databaseFileFilters());
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    dialog.selectFile(proposedPath);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
