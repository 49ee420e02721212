/*
 * Runs the update steps in a fixed order from Execute, each one switched in by showStep, which
 * shows the step's page and button and then paints without handling user input. While
 * m_downloading is true the installer fetches the files and reports through showProgress, which
 * fills the two bars; Cancel, Exit and reject reach the installer's cancel in that window. A
 * failed download, install or restart goes through failed, which reports it and rejects the
 * dialog.
 */
#include "WebUpdateWizard.h"

#include "platform/Prompt.h"
#include "services/UpdateCheck.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

WebUpdateWizard::WebUpdateWizard(const UpdateCheck& WebUpdate, const QString& programFolder,
                                 const QString& executablePath, QWidget* parent)
    : QDialog(parent), m_check(WebUpdate), m_installer(programFolder, executablePath, WebUpdate.offer())
{
    // Must come first: every widget member used below is created by setupUi.
    setupUi(this);
    // While the files are fetched, the Cancel click must get through and nothing else.
    setWindowModality(Qt::ApplicationModal);
    m_installer.setUserInput(true);
    m_installer.setProgress([this](int file, qint64 received, qint64 total) { showProgress(file, received, total); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { m_installer.cancel(); });
    // Exit does no more than Cancel; the dialog ends only through done in Execute or failed.
    connect(ButtonExit, &QPushButton::clicked, this, [this] { m_installer.cancel(); });
}

void WebUpdateWizard::showStep(QWidget* page, QPushButton* button)
{
    Pages->setCurrentWidget(page);
    for (QPushButton* b : {ButtonStart, ButtonNext, ButtonGetUpdate, ButtonRestart, ButtonCancel}) {
        b->setVisible(b == button);
        // The wizard presses the buttons itself; only Cancel is the user's.
        b->setEnabled(b == ButtonCancel && m_downloading);
    }
    // Exit is usable exactly as long as Cancel is, while the files are fetched.
    ButtonExit->setEnabled(m_downloading);
    // Lets the new page and buttons paint at once; user input events are left out of this pass.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WebUpdateWizard::showProgress(int file, qint64 received, qint64 total)
{
    // `file` is an index into the offer; value() yields an empty name for an index outside the
    // list.
    const int files = static_cast<int>(m_check.offer().files.size());
    LabelFile->setText(m_check.offer().files.value(file).name);
    int percent = 0;
    if (total > 0) {
        // For example 30 of 120 bytes gives 25.
        percent = static_cast<int>(received * 100 / total);
        ProgressCurrent->setRange(0, 100);
        ProgressCurrent->setValue(percent);
    } else {
        // With no known size the bar shows as busy instead of a percentage.
        ProgressCurrent->setRange(0, 0);
    }
    // Every file counts the same: with 4 files, the file at index 1 at 50 % gives (100 + 50) / 4 =
    // 37.
    ProgressTotal->setValue(files > 0 ? (file * 100 + percent) / files : 0);
}

bool WebUpdateWizard::Execute()
{
    const UpdateCheck::Offer& offer = m_check.offer();
    show();
    showStep(PageWelcome, ButtonStart);

    LabelCurrentVersion->setText(m_check.currentVersion());
    LabelNewVersion->setText(offer.version);
    // An offer without files means nothing to install: the result is shown with no button, and
    // Execute ends with false.
    if (offer.files.isEmpty()) {
        LabelVersionResult->setText(WebUpdateWizardGerman1.NoNewVersionAvail);
        showStep(PageVersion, nullptr);
        done(Rejected);
        return false;
    }
    LabelVersionResult->setText(WebUpdateWizardGerman1.NewVersionAvail);
    showStep(PageVersion, ButtonNext);
    // The what's-new step is skipped when the offer has no text for it.
    if (!offer.whatsNew.isEmpty()) {
        MemoWhatsNew->setPlainText(offer.whatsNew);
        showStep(PageWhatsNew, ButtonNext);
    }
    for (const UpdateCheck::File& file : offer.files)
        ListComponents->addItem(file.name);
    showStep(PageComponents, ButtonGetUpdate);

    // Set before showStep so that the download page comes up with Cancel and Exit enabled.
    m_downloading = true;
    LabelFile->setText(offer.files.first().name);
    showStep(PageDownload, ButtonCancel);
    const bool fetched = m_installer.download();
    // Cleared before installing, so every later page has Cancel and Exit disabled.
    m_downloading = false;
    // Installing runs only after every file was fetched.
    if (!fetched || !m_installer.install())
        return failed();
    // Fills both bars, whatever the last progress report was.
    ProgressCurrent->setValue(100);
    ProgressTotal->setValue(100);
    showStep(PageComplete, ButtonRestart);
    if (!m_installer.restart())
        return failed();
    done(Accepted);
    return true;
}

bool WebUpdateWizard::failed()
{
    // The download page then shows the failure with no button.
    LabelDownloading->setText(WebUpdateWizardGerman1.FailedDownload);
    showStep(PageDownload, nullptr);
    QString text = WebUpdateWizardGerman1.FailedDownload + QStringLiteral("\n\n") + m_installer.error();
    // The note is added only when the installer says the installed program was left untouched.
    if (m_installer.intact())
        text += QStringLiteral("\n\nDie installierte Version bleibt unverändert.");
    Prompt::current().error(text);
    done(Rejected);
    return false;
}

// Replaces QDialog's closing: outside the download, Escape or closing the window does nothing.
void WebUpdateWizard::reject()
{
    if (m_downloading)
        m_installer.cancel();
}
