#include "GroupedBalancesPageForm.h"

#include "FormParts.h"
#include "KeyFilter.h"

#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/GridDelegates.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::ColumnDef;
using FormParts::label;
using FormParts::pushButton;
using FormParts::text;
using FormParts::toolButton;

// Field, width in characters, title; the grid only reads.
constexpr ColumnDef BalanceColumns[] = {
    {"Kundennummer", 10, "Kundennummer", true},
    {"Kundenname", 20, "Kundenname", true},
    {"Palettenart_Referenz", 10, "Ref.LG", true},
    {"Palettenart", 25, "Leergutart", true},
    {"zuletzt", 10, "zuletzt", true},
    {"SummeGeliefert", 10, "SU.Ausgang", true},
    {"SummeZurueck", 10, "SU.Eingang", true},
    {"Saldo", 10, "Saldo", true},
    {"LeergutWert", 10, "LeergutWert", true},
    {"Betrag", 10, "Betrag", true},
    {"Email", 50, "Email", true},
    {"ZusatzInfo1", 50, "ZusatzInfo1", true},
    {"ZusatzInfo2", 50, "ZusatzInfo2", true},
    {"ZusatzInfo3", 50, "ZusatzInfo3", true},
    {"ZusatzInfo4", 50, "ZusatzInfo4", true},
    {"ZusatzInfo5", 50, "ZusatzInfo5", true},
};
} // namespace

QList<GridColumn> GroupedBalancesPageForm::defaultColumns()
{
    return FormParts::gridColumns(BalanceColumns);
}

void GroupedBalancesPageForm::setupUi(QWidget* page)
{
    m_layout = new QVBoxLayout(page);
    m_layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelBewegungSummen", "Bewegungen gruppiert");
    m_layout->addWidget(LabelTitle);

    Panel12 = new QWidget(page);
    Panel12->setObjectName(text("Panel12"));
    m_filters = new QGridLayout(Panel12);
    m_filters->setContentsMargins(0, 0, 0, 0);
    lblkunde = label(Panel12, "*", "lblkunde");
    Button2 = pushButton(Panel12, "Button2", "alle", "alle Kunden wählen");
    lblpalette = label(Panel12, "*", "lblpalette");
    Button3 = pushButton(Panel12, "Button3", "alle", "alle Leergutarten wählen");
    wwCheckBox1 = new QCheckBox(text("nur mit Saldo <> 0"), Panel12);
    wwCheckBox1->setObjectName(text("wwCheckBox1"));
    pickdatumvon11 = new GridDateEdit(Panel12);
    pickdatumvon11->setObjectName(text("pickdatumvon11"));
    pickdatumbis11 = new GridDateEdit(Panel12);
    pickdatumbis11->setObjectName(text("pickdatumbis11"));
    Button1 = pushButton(Panel12, "Button1", "Anzeige aktualisieren");

    // Columns: caption, drop-down, key, "alle" | caption, date | button. The drop-downs come with
    // the data.
    m_filters->addWidget(label(Panel12, "Kundenauswahl:"), 0, 0);
    m_filters->addWidget(lblkunde, 0, 2);
    m_filters->addWidget(Button2, 0, 3);
    m_filters->addWidget(label(Panel12, "Datum von:"), 0, 4);
    m_filters->addWidget(pickdatumvon11, 0, 5);
    m_filters->addWidget(Button1, 0, 6);
    m_filters->addWidget(label(Panel12, "Leergutart:"), 1, 0);
    m_filters->addWidget(lblpalette, 1, 2);
    m_filters->addWidget(Button3, 1, 3);
    m_filters->addWidget(label(Panel12, "Datum bis:"), 1, 4);
    m_filters->addWidget(pickdatumbis11, 1, 5);
    m_filters->addWidget(wwCheckBox1, 1, 6);
    m_filters->setColumnStretch(1, 1);
    m_filters->setColumnMinimumWidth(2, 40);
    m_filters->setColumnStretch(7, 1);
    m_layout->addWidget(Panel12);
    m_layout->addStretch(1);
}

void GroupedBalancesPageForm::setupDataUi(QWidget* page)
{
    AdvToolBar5 = FormParts::browseNavigator(page, "AdvToolBar5", DM2->SourceSummen);
    AdvToolBar5->addSeparator();
    AdvToolBarButton23 = toolButton(AdvToolBar5, "AdvToolBarButton23", "Hilfe", "zur Hilfe zu diesem Formular");
    AdvToolBar5->addSeparator();
    speedbutton2 = toolButton(AdvToolBar5, "speedbutton2", "Excel", "Bericht in Excel exportieren");
    btnberichtdrucken4 = toolButton(AdvToolBar5, "btnberichtdrucken4", "Drucken", "Bericht drucken");
    btnberichtsvorschau4 = toolButton(AdvToolBar5, "btnberichtsvorschau4", "Vorschau", "Berichtsvorschau öffnen");
    btnberichtsbearbeitung4 =
        toolButton(AdvToolBar5, "btnberichtsbearbeitung4", "Layout", "Berichtslayout im FastReport anpassen");
    btnberichtsversand4 = toolButton(AdvToolBar5, "btnberichtsversand4", "E-Mail", "Bericht per Email versenden");
    btnberichtsexport4 = toolButton(AdvToolBar5, "btnberichtsexport4", "PDF", "Bericht als PDF aufbereiten");
    m_layout->insertWidget(1, AdvToolBar5);

    wwDBLookupCombo1 = KeyFilter::customerCombo(Panel12, "wwDBLookupCombo1");
    m_filters->addWidget(wwDBLookupCombo1, 0, 1);
    wwDBLookupCombo2 = KeyFilter::kindCombo(Panel12, "wwDBLookupCombo2");
    m_filters->addWidget(wwDBLookupCombo2, 1, 1);
    QWidget::setTabOrder(wwDBLookupCombo1, Button2);
    QWidget::setTabOrder(Button2, wwDBLookupCombo2);
    QWidget::setTabOrder(wwDBLookupCombo2, Button3);
    QWidget::setTabOrder(Button3, pickdatumvon11);
    QWidget::setTabOrder(pickdatumvon11, pickdatumbis11);
    QWidget::setTabOrder(pickdatumbis11, Button1);

    wwDBGrid4 = FormParts::pageGrid(page, "wwDBGrid4", DM2->SourceSummen, defaultColumns());
    wwDBGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvPopupMenu3 = new QMenu(wwDBGrid4);
    AdvPopupMenu3->setObjectName(text("AdvPopupMenu3"));
    Details1 = AdvPopupMenu3->addAction(text("Details..."));
    Details1->setObjectName(text("Details1"));
    wwDBGrid4->setContextMenuPolicy(Qt::CustomContextMenu);
    delete m_layout->takeAt(m_layout->count() - 1);
    m_layout->addWidget(wwDBGrid4, 1);
}
