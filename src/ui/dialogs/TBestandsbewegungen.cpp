/*
 * Shows the own-stock movements the caller has loaded, with the kind's name, a navigator toolbar
 * and the grid built by the form part. Every close goes through reject, which first saves a
 * pending grid edit and asks before throwing away one that cannot be saved. A static hook lets
 * showModal hand the shown dialog to a test instead of running the modal loop.
 */
#include "TBestandsbewegungen.h"

#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "services/TGF.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

// One hook shared by every dialog of this class; empty until setShowHook, and while empty
// showModal runs exec.
TBestandsbewegungen::ShowHook& hook()
{
    static TBestandsbewegungen::ShowHook h;
    return h;
}

const QString DiscardQuestion =
    QStringLiteral("Die Bestandsbewegung konnte nicht gespeichert werden.\n"
                   "Soll sie verworfen und das Fenster geschlossen werden? (Nein: zurück zur Eingabe)");

} // namespace

TBestandsbewegungen::TBestandsbewegungen(ProgramParts& parts, QWidget* parent)
    : QDialog(parent), m_parts(parts), m_dm(*parts.dm)
{
    setupUi(this, m_dm);
    // While the kinds table is closed the name field stays empty.
    if (m_dm.tablePalettenarten->isActive())
        wwDBEdit1->setText(m_dm.tablePalettenarten->fieldByName(QStringLiteral("Palettenart"))->asString());
    // Translation comes after the widgets exist and are wired.
    bindEvents();
    FormCreate();
}

void TBestandsbewegungen::bindEvents()
{
    connectGuarded(AdvToolBarButton2, &QToolButton::clicked, this, [this] { AdvToolBarButton2Click(); });
    connectGuarded(AdvToolBarButton12, &QToolButton::clicked, this, [this] { AdvToolBarButton12Click(); });
    // A title click leaves the movements in date order; the corner button sizes the columns.
    connectGuarded(wwDBGrid2, &DataGrid::cornerButtonClicked, this, [this] { TGF::wwgridautosize(wwDBGrid2); });
    wwDBGrid2->setCreateHintWindow([](HintLook& look) {
        look.background = QColor(0xEB, 0xEB, 0xEB);
        look.wordWrap = true;
        look.maxHeight = 400;
    });
}

void TBestandsbewegungen::FormCreate()
{
    TGF::translation(this);
}

void TBestandsbewegungen::showModal()
{
    // Moves by the difference of the two centres, so the dialog sits centred on the owner's
    // top-level window.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->geometry().center() - rect().center());
    if (hook()) {
        show();
        hook()(*this);
        return;
    }
    exec();
}

void TBestandsbewegungen::setShowHook(ShowHook h)
{
    hook() = std::move(h);
}

void TBestandsbewegungen::AdvToolBarButton2Click()
{
    if (m_parts.gf)
        m_parts.gf->hilfeaufruf(QStringLiteral("Bestandsbewertung.htm"));
}

void TBestandsbewegungen::AdvToolBarButton12Click()
{
    // QDialog turns a close into reject, so the save check there runs for this button too.
    close();
}

void TBestandsbewegungen::reject()
{
    DataSet* stock = m_dm.queryBestandsBewegungen;
    // When commitEdits fails, postPending is not called; either failure leads to the question.
    if (!DataGrid::commitEdits(stock) || !wwDBGrid2->postPending()) {
        if (!Prompt::current().confirm(DiscardQuestion))
            return;
        // After Yes both the grid's edits and the data set's own edit state are dropped, and an
        // error from the cancel is reported.
        DataGrid::cancelEdits(stock);
        showErrors([stock] {
            if (stock->isEditing())
                stock->cancel();
        });
    }
    QDialog::reject();
}
