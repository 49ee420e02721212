#pragma once

#include "TBestandsbewegungenForm.h"
#include "ui/ProgramParts.h"

#include <QDialog>
#include <functional>

// The own-stock dialog ("Bestandsbewertung"): lists and edits the own-stock movements of one kind
// that the caller has put into the data module's queryBestandsBewegungen.
class TBestandsbewegungen : public QDialog, public TBestandsbewegungenForm
{
    Q_OBJECT
public:
    // `parts` hold the data module; they outlive the dialog.
    TBestandsbewegungen(ProgramParts& parts, QWidget* parent);

    // Shows the dialog modally, centred on the window of its parent, until it is closed.
    void showModal();
    // Replaces the modal showing, for tests: the hook gets the dialog, shown, and closes it.
    using ShowHook = std::function<void(TBestandsbewegungen&)>;
    static void setShowHook(ShowHook hook);

    void FormCreate();
    void AdvToolBarButton2Click();
    void AdvToolBarButton12Click();

public slots:
    // Every way of closing: a pending movement is saved first; one that cannot be saved is given
    // up only on the user's word.
    void reject() override;

private:
    void bindEvents();

    ProgramParts& m_parts;
    TDM2& m_dm;
};
