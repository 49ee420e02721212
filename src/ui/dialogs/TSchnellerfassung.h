#pragma once

#include "TSchnellerfassungForm.h"
#include "data/QuickEntryPass.h"
#include "ui/ProgramParts.h"

#include <QDialog>
#include <functional>
#include <memory>

class GridLayoutIni;

// The quick entry ("Schnellerfassung"): books, for one customer and date, one movement per kind in
// a single pass. While choosing, the pickers and "Datensätze anlegen" are shown; while a pass is
// open (recording), the customer and date as labels and "Erfassung beenden - Daten speichern". The
// data module's entry list belongs to the dialog from its showing to its end. The date of a pass is
// the first report value of the reports that follow.
class TSchnellerfassung : public QDialog, public TSchnellerfassungForm
{
    Q_OBJECT
public:
    // `parts` hold the data module; they outlive the dialog.
    TSchnellerfassung(ProgramParts& parts, QWidget* parent);
    ~TSchnellerfassung() override;

    // Shows the dialog modally until it is closed.
    void showModal();
    // Replaces the modal showing, for tests: the hook gets the dialog, shown, and closes it.
    using ShowHook = std::function<void(TSchnellerfassung&)>;
    static void setShowHook(ShowHook hook);

    bool isRecording() const { return m_pass.isOpen(); }
    const QuickEntryPass& pass() const { return m_pass; }

    void FormCreate();
    void FormShow();
    // Closing ends an open pass first; false when the window is to stay open.
    bool FormCloseQuery();
    void picknameBeforeDropDown();
    // Opens a pass for the customer and date chosen; nothing without a customer or with a date more
    // than 5000 days back.
    void Button1Click();
    // Ends the pass: the rows left at 0/0 go, the typed ones stay.
    void Button2Click();
    void AdvToolBarButton2Click();
    void AdvToolBarButton12Click();

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void reject() override;

private:
    void bindEvents();
    void showRecording(bool recording);
    // Saves the row being typed; false when it cannot be saved (the reason has been said).
    bool savePendingRow();
    bool endPass();

    ProgramParts& m_parts;
    TDM2& m_dm;
    QuickEntryPass m_pass;
    std::unique_ptr<GridLayoutIni> m_layouts;
    bool m_closed = false;
};
