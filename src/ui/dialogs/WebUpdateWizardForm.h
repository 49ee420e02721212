/*
 * Declares the wizard's captions as a struct of strings set at their declarations, and the form
 * struct with pointers to the widgets its setupUi creates. The pointers are null until setupUi
 * runs; the widgets belong to the dialog through their Qt parents. The captions are held by value,
 * so each form reads its own copy, both in setupUi and in the wizard's steps.
 */
#pragma once

#include <QString>

class QDialog;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

// The update wizard's texts, as the user sees them.
struct WebUpdateWizardGerman
{
    // The welcome page's heading.
    QString Welcome = QStringLiteral("Versionsprüfung starten");
    QString StartButton = QStringLiteral("Start");
    QString NextButton = QStringLiteral("Folgende");
    QString ExitButton = QStringLiteral("Verlassen");
    QString RestartButton = QStringLiteral("Neustart");
    QString CancelButton = QStringLiteral("Löschen");
    // Shown on the download page after a failure and as the first line of the failure prompt.
    QString FailedDownload = QStringLiteral("Failed to download updates");
    QString GetUpdateButton = QStringLiteral("Update");
    QString NewVersionFound = QStringLiteral("Neue Version gefunden");
    QString NewVersion = QStringLiteral("Neue Version");
    // The version page's result line when the offer has no files; the next one when it has.
    QString NoNewVersionAvail = QStringLiteral("Keine neue Version vorhanden.");
    QString NewVersionAvail = QStringLiteral("Neue Version vorhanden.");
    QString CurrentVersion = QStringLiteral("Aktuelle Version");
    QString NoFilesFound = QStringLiteral("Keine Dateien auf dem Server vorhanden");
    QString NoUpdateOnServer = QStringLiteral("kein update vorhanden auf Server ...");
    QString CannotConnect = QStringLiteral("Konnte kein Anschluß am Update Server machen oder");
    QString WhatsNew = QStringLiteral("Neues im Update");
    QString License = QStringLiteral("Lizenzvereinbarung");
    QString AcceptLicense = QStringLiteral("Ich nehme an");
    QString NotAcceptLicense = QStringLiteral("Ich nehme nicht an");
    // The heading over the list of the update's files.
    QString ComponentsAvail = QStringLiteral("Bestandteile des Updates");
    QString DownloadingFiles = QStringLiteral("Lade neue Programmversion herunter");
    // Stands beside the name of the file being fetched; the next one beside the total bar.
    QString CurrentProgress = QStringLiteral("Download Datei");
    QString TotalProgress = QStringLiteral("Update-Fortschritt");
    QString UpdateComplete = QStringLiteral("Update komplett ...");
    QString RestartInfo = QStringLiteral("Neustart der Anwendung erforderlich");
    QString WhatsNewPopup = QStringLiteral("View in Notepad");
    QString LicensePopup = QStringLiteral("View in Notepad");
};

// The update wizard's components: one page per step, and the buttons of the steps below them.
struct WebUpdateWizardForm
{
    // Read by setupUi and by the wizard's Execute and failed.
    WebUpdateWizardGerman WebUpdateWizardGerman1;

    // Holds the pages as children, in step order.
    QStackedWidget* Pages = nullptr;

    QWidget* PageWelcome = nullptr;
    QLabel* LabelWelcome = nullptr;

    QWidget* PageVersion = nullptr;
    QLabel* LabelNewVersionFound = nullptr;
    QLabel* LabelCurrentVersion = nullptr; // the installed version
    QLabel* LabelNewVersion = nullptr;     // the version offered
    QLabel* LabelVersionResult = nullptr;

    QWidget* PageWhatsNew = nullptr;
    QPlainTextEdit* MemoWhatsNew = nullptr;

    QWidget* PageComponents = nullptr;
    QListWidget* ListComponents = nullptr;

    QWidget* PageDownload = nullptr;
    QLabel* LabelDownloading = nullptr; // the failure, when one ends the download
    QLabel* LabelFile = nullptr;        // the file being fetched
    QProgressBar* ProgressCurrent = nullptr;
    QProgressBar* ProgressTotal = nullptr;

    QWidget* PageComplete = nullptr;
    QLabel* LabelUpdateComplete = nullptr;
    QLabel* LabelRestartInfo = nullptr;

    // Of the first five, showStep keeps at most one visible; Exit stays visible but is enabled
    // only during the download.
    QPushButton* ButtonStart = nullptr;
    QPushButton* ButtonNext = nullptr;
    QPushButton* ButtonGetUpdate = nullptr;
    QPushButton* ButtonRestart = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonExit = nullptr;

    void setupUi(QDialog* dialog);
};
