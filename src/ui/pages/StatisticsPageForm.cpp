#include "StatisticsPageForm.h"

#include "FormParts.h"

#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/FilterDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::text;
using FormParts::toolButton;

// A group of radio buttons, the first one checked; the ids are the item indexes.
QGroupBox* radioGroup(QWidget* page, const char* name, const char* caption, std::initializer_list<const char*> items,
                      QButtonGroup*& buttons)
{
    // A group box holding one radio button per item in a vertical layout; the QButtonGroup is
    // handed back through the reference parameter.
    auto* box = new QGroupBox(text(caption), page);
    box->setObjectName(text(name));
    auto* layout = new QVBoxLayout(box);
    buttons = new QButtonGroup(box);
    // The button group's name is the box's name plus "Items", e.g. "wwRadioGroup1Items".
    buttons->setObjectName(text(name) + QStringLiteral("Items"));
    int id = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(text(item), box);
        button->setObjectName(QStringLiteral("%1Item%2").arg(text(name)).arg(id));
        // Ids count from 0 in the order of the items, so checkedId() is the item's index.
        buttons->addButton(button, id++);
        layout->addWidget(button);
    }
    // With no items, button(0) would be null; each call here passes four.
    buttons->button(0)->setChecked(true);
    return box;
}
} // namespace

void StatisticsPageForm::setupUi(QWidget* page)
{
    // Kept as a member because setupDataUi inserts into this layout later.
    m_layout = new QVBoxLayout(page);
    m_layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelKontenabschluss", "Sonstige Statistik");
    m_layout->addWidget(LabelTitle);
    auto* choices = new QHBoxLayout;
    wwRadioGroup1 = radioGroup(page, "wwRadioGroup1", "Zusammenfassung nach", {"Jahr", "Monat", "Kalenderwoche", "Tag"},
                               wwRadioGroup1Items);
    wwRadioGroup2 = radioGroup(page, "wwRadioGroup2", "gruppiert nach",
                               {"pro Kunde und pro Leergutart", "pro Leergutart", "pro Leergutart pro Kennzeichen",
                                "pro Kennzeichen pro Leergutart"},
                               wwRadioGroup2Items);
    choices->addWidget(wwRadioGroup1);
    choices->addWidget(wwRadioGroup2);
    choices->addStretch(1);
    m_layout->addLayout(choices);
    // Holds the grid's place until setupDataUi removes it again.
    m_layout->addStretch(1);
}

void StatisticsPageForm::setupDataUi(QWidget* page, TDM2& dm)
{
    AdvToolBar7 = FormParts::browseNavigator(page, "AdvToolBar7", dm.sourceStatistik);
    AdvToolBar7->addSeparator();
    AdvToolBarButton32 = toolButton(AdvToolBar7, "AdvToolBarButton32", "Filter", "Filterdialg einsetzen");
    AdvToolBarButton32->setCheckable(true);
    btnexportexcel3 = toolButton(AdvToolBar7, "btnexportexcel3", "Excel", "Bericht in Excel exportieren");
    AdvToolBar7->addSeparator();
    AdvToolBarButton25 = toolButton(AdvToolBar7, "AdvToolBarButton25", "Hilfe", "zur Hilfe zu diesem Formular");
    // Index 1 puts the toolbar just below the title.
    m_layout->insertWidget(1, AdvToolBar7);

    // No columns of its own: they are built from each result.
    wwDBGrid7 = FormParts::pageGrid(page, "wwDBGrid7", dm.sourceStatistik, {});
    // Sums of many rows: nothing to write back to.
    wwDBGrid7->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Removes and deletes the stretch that setupUi added last, so the grid below takes that space
    // instead.
    delete m_layout->takeAt(m_layout->count() - 1);
    m_layout->addWidget(wwDBGrid7, 1);

    // The dialog filters the same data source the grid shows.
    wwFilterDialog2 = new FilterDialog(dm.sourceStatistik, page);
    wwFilterDialog2->setObjectName(text("wwFilterDialog2"));
    wwFilterDialog2->setWindowTitle(text("Filter"));
}
