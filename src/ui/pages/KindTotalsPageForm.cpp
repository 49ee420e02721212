/*
 * Builds the totals-per-kind page's components in two steps. setupUi lays out the title above a
 * stretch. setupDataUi later puts the toolbar under the title and puts the read-only grid where
 * the stretch was. setupUi must run first, because setupDataUi works on the layout it creates.
 */
#include "KindTotalsPageForm.h"

#include "FormParts.h"

#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::ColumnDef;
using FormParts::toolButton;

// Field, width in characters, title; the grid only reads.
constexpr ColumnDef TotalColumns[] = {
    {"Palettenart_Referenz", 10, "Ref.LG", true},
    {"Palettenart", 50, "Leergutart", true},
    {"Geliefert", 10, "Ausgang", true},
    {"Zurueck", 10, "Eingang", true},
    {"Saldo", 10, "Saldo", true},
};
} // namespace

QList<GridColumn> KindTotalsPageForm::defaultColumns()
{
    return FormParts::gridColumns(TotalColumns);
}

void KindTotalsPageForm::setupUi(QWidget* page)
{
    m_layout = new QVBoxLayout(page);
    m_layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelSummenLeergutart",
                                      "Zusammenfassung nach Leergutarten (unabhängig vom Kunden)");
    m_layout->addWidget(LabelTitle);
    // Holds the empty space below the title until the grid arrives; setupDataUi removes it as the
    // layout's last item.
    m_layout->addStretch(1);
}

void KindTotalsPageForm::setupDataUi(QWidget* page, TDM2& dm)
{
    AdvToolBar6 = FormParts::browseNavigator(page, "AdvToolBar6", dm.sourceleergut);
    AdvToolBar6->addSeparator();
    AdvToolBarButton24 = toolButton(AdvToolBar6, "AdvToolBarButton24", "Hilfe", "zur Hilfe zu diesem Formular");
    AdvToolBar6->addSeparator();
    speedbutton3 = toolButton(AdvToolBar6, "speedbutton3", "Excel", "Bericht in Excel exportieren");
    btnberichtdrucken5 = toolButton(AdvToolBar6, "btnberichtdrucken5", "Drucken", "Bericht drucken");
    btnberichtsvorschau5 = toolButton(AdvToolBar6, "btnberichtsvorschau5", "Vorschau", "Berichtsvorschau öffnen");
    btnberichtsbearbeitung5 =
        toolButton(AdvToolBar6, "btnberichtsbearbeitung5", "Layout", "Berichtslayout im FastReport anpassen");
    btnberichtsversand5 = toolButton(AdvToolBar6, "btnberichtsversand5", "E-Mail", "Bericht per Email versenden");
    btnberichtsexport5 = toolButton(AdvToolBar6, "btnberichtsexport5", "PDF", "Bericht als PDF aufbereiten");
    // Index 1 is right below the title at index 0, and above the stretch.
    m_layout->insertWidget(1, AdvToolBar6);

    wwDBGrid6 = FormParts::pageGrid(page, "wwDBGrid6", dm.sourceleergut, defaultColumns());
    // Fits the read-only columns: no key or click starts an edit.
    wwDBGrid6->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid6->setCellHintsEnabled(false);
    // The last item is still the stretch from setupUi. takeAt hands it over and delete frees it,
    // so the grid takes its place with stretch factor 1. The page calls this only through
    // attachData, which runs createDataComponents once.
    delete m_layout->takeAt(m_layout->count() - 1);
    m_layout->addWidget(wwDBGrid6, 1);
}
