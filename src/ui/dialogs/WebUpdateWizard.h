#pragma once

#include "WebUpdateWizardForm.h"
#include "services/UpdateInstaller.h"

#include <QDialog>

class UpdateCheck;

// The update wizard ("TavroUpdate"): once a check has found a newer version, it runs every step by
// itself, without waiting for the user: the versions, what is new, the files of the update, their
// download, the installing and the start of the new program. Only the download can be cancelled.
class WebUpdateWizard : public QDialog, public WebUpdateWizardForm
{
    Q_OBJECT
public:
    // `WebUpdate` holds the offer that its NewVersionAvailable() found; the other two as for
    // UpdateInstaller.
    WebUpdateWizard(const UpdateCheck& WebUpdate, const QString& programFolder, const QString& executablePath,
                    QWidget* parent);

    UpdateInstaller& installer() { return m_installer; }

    // True when the new program was started: this one is to end then. A failure is said through
    // the prompt, and the installed program stays as it was.
    bool Execute();

public slots:
    // Closing the window or Escape while the files are fetched cancels; otherwise the wizard is
    // busy for an instant only and closes itself.
    void reject() override;

private:
    // Shows a step's page with the button that leads on from it.
    void showStep(QWidget* page, QPushButton* button);
    void showProgress(int file, qint64 received, qint64 total);
    bool failed();

    const UpdateCheck& m_check;
    UpdateInstaller m_installer;
    bool m_downloading = false;
};
