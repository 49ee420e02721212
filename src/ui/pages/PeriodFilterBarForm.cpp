/*
 * Lays out a balance page's filter bar in a grid, in two steps. setupUi creates the captions, key
 * labels, "alle" buttons, date pickers and refresh button, and keeps the names. setupDataUi adds
 * the two lookup drop-downs in column 1 and sets the tab order. The refresh button and the page's
 * control are kept in m_controls. arrangeControls compares the bar's width with widthBeside and
 * re-places them only on a change. Beside the filters they stack in column 6; otherwise they sit
 * side by side in row 2. The note spans row 3.
 */
#include "PeriodFilterBarForm.h"

#include "FormParts.h"
#include "data/TDM2.h"
#include "platform/gui/GridDelegates.h"
#include "platform/gui/LookupCombo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>

namespace {
using FormParts::label;
using FormParts::pushButton;
using FormParts::text;

// Columns: caption, drop-down, key, "alle" | caption, date | the refresh button, the page's control.
// Rows: customer, kind, the refresh button and the page's control where they are not beside the
// filters, the note.
constexpr int ComboColumn = 1;
// Columns 0 to 5 hold caption, drop-down, key, "alle", date caption and date, so 6 is the first
// free column.
constexpr int ControlColumn = 6;
// One past ControlColumn; the extra column it names takes spare width together with the drop-down
// column.
constexpr int Columns = 7;
constexpr int ControlRow = 2;
constexpr int NoteRow = 3;

LookupCombo* filterCombo(const GridLookup& lookup, QWidget* parent, const char* name)
{
    auto* combo = new LookupCombo(lookup, parent);
    combo->setObjectName(text(name));
    // About thirty characters where the panel has room, fewer where a large font leaves none, so
    // that the buttons beside it keep their whole captions.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    combo->setSizePolicy(QSizePolicy::Expanding, combo->sizePolicy().verticalPolicy());
    // Expanding, but at most 30 average characters: at 7 px per character the drop-down grows to
    // 210 px and the rest goes to the stretching column on the right.
    combo->setMaximumWidth(combo->fontMetrics().averageCharWidth() * 30);
    return combo;
}

// Customers by name with number and e-mail; kinds by name with number; 20 rows.
LookupCombo* customerCombo(TDM2& dm, QWidget* parent, const char* name)
{
    GridLookup lookup;
    lookup.listDataSet = dm.tablekunden;
    lookup.listFields = {text("Kundenname"), text("Kundennummer"), text("Email")};
    // One width per list field, in the order of listFields.
    lookup.listWidths = {30, 10, 50};
    lookup.keyField = text("Kundennummer");
    return filterCombo(lookup, parent, name);
}

LookupCombo* kindCombo(TDM2& dm, QWidget* parent, const char* name)
{
    GridLookup lookup;
    lookup.listDataSet = dm.tablePalettenarten;
    lookup.listFields = {text("Palettenart"), text("Palettenart_Referenz")};
    lookup.listWidths = {30, 10};
    lookup.keyField = text("Palettenart_Referenz");
    return filterCombo(lookup, parent, name);
}
} // namespace

void PeriodFilterBarForm::setupUi(QWidget* bar, const PeriodFilterNames& names)
{
    // Kept because the drop-downs are created and named later, in setupDataUi.
    m_names = names;
    bar->setObjectName(text(names.panel));
    m_grid = new QGridLayout(bar);
    m_grid->setContentsMargins(0, 0, 0, 0);
    customerKey = label(bar, "*", names.customerKey);
    customerAll = pushButton(bar, names.customerAll, "alle", names.customerAllHint);
    kindKey = label(bar, "*", names.kindKey);
    kindAll = pushButton(bar, names.kindAll, "alle", names.kindAllHint);
    fromPicker = new GridDateEdit(bar);
    fromPicker->setObjectName(text(names.fromPicker));
    toPicker = new GridDateEdit(bar);
    toPicker->setObjectName(text(names.toPicker));
    refreshButton = pushButton(bar, names.refreshButton, "Anzeige aktualisieren");

    // The drop-downs come with the data.
    m_grid->addWidget(label(bar, "Kundenauswahl:"), 0, 0);
    m_grid->addWidget(customerKey, 0, 2);
    m_grid->addWidget(customerAll, 0, 3);
    m_grid->addWidget(label(bar, "Datum von:"), 0, 4);
    m_grid->addWidget(fromPicker, 0, 5);
    // The refresh button comes first, so it gets row 0 beside the filters or the left place in the
    // row below.
    m_controls << refreshButton;
    m_grid->addWidget(label(bar, "Leergutart:"), 1, 0);
    m_grid->addWidget(kindKey, 1, 2);
    m_grid->addWidget(kindAll, 1, 3);
    m_grid->addWidget(label(bar, "Datum bis:"), 1, 4);
    m_grid->addWidget(toPicker, 1, 5);
    m_grid->setColumnStretch(ComboColumn, 1);
    // Keeps 40 px for the key label even while it shows only "*".
    m_grid->setColumnMinimumWidth(2, 40);
    m_grid->setColumnStretch(Columns, 1);
    // m_beside starts true, so the controls start beside the filters until a width says otherwise.
    placeControls();
}

void PeriodFilterBarForm::setupDataUi(QWidget* bar, TDM2& dm)
{
    customerCombo = ::customerCombo(dm, bar, m_names.customerCombo);
    m_grid->addWidget(customerCombo, 0, ComboColumn);
    kindCombo = ::kindCombo(dm, bar, m_names.kindCombo);
    m_grid->addWidget(kindCombo, 1, ComboColumn);
    // The drop-downs are created last, so without this chain they would come last in the tab
    // order.
    QWidget::setTabOrder(customerCombo, customerAll);
    QWidget::setTabOrder(customerAll, kindCombo);
    QWidget::setTabOrder(kindCombo, kindAll);
    QWidget::setTabOrder(kindAll, fromPicker);
    QWidget::setTabOrder(fromPicker, toPicker);
    QWidget::setTabOrder(toPicker, refreshButton);
}

void PeriodFilterBarForm::addToSecondRow(QWidget* control)
{
    m_controls << control;
    // Re-places every control so the new one joins the current arrangement.
    placeControls();
}

void PeriodFilterBarForm::addNote(QWidget* note)
{
    // Spans all seven columns under the filters and any control row.
    m_grid->addWidget(note, NoteRow, 0, 1, Columns);
}

void PeriodFilterBarForm::arrangeControls(int width)
{
    const bool beside = width >= widthBeside();
    // Re-adding widgets on each resize would raise new layout requests; returning on no change
    // avoids that.
    if (beside == m_beside)
        return;
    m_beside = beside;
    placeControls();
}

int PeriodFilterBarForm::widthBeside() const
{
    // A negative spacing counts as none.
    const int spacing = qMax(m_grid->horizontalSpacing(), 0);
    int width = 0;
    // Sums, for columns 0 to 5, the widest minimum width in the two filter rows plus one spacing:
    // widths 80, 100, 40, 50, 70 and 110 with spacing 6 give 486.
    for (int column = 0; column < ControlColumn; ++column) {
        int columnWidth = m_grid->columnMinimumWidth(column);
        for (int row = 0; row < ControlRow; ++row) {
            if (QLayoutItem* item = m_grid->itemAtPosition(row, column))
                columnWidth = qMax(columnWidth, item->minimumSize().width());
        }
        width += columnWidth + spacing;
    }
    int controls = 0;
    for (QWidget* control : m_controls)
        controls = qMax(controls, qMax(control->minimumSizeHint().width(), control->minimumWidth()));
    const QMargins margins = m_grid->contentsMargins();
    return width + controls + margins.left() + margins.right();
}

void PeriodFilterBarForm::placeControls()
{
    for (QWidget* control : std::as_const(m_controls))
        m_grid->removeWidget(control);
    if (m_beside) {
        for (int row = 0; row < m_controls.size(); ++row)
            m_grid->addWidget(m_controls[row], row, ControlColumn);
        return;
    }
    // Side by side under the filters, each as wide as its caption.
    if (!m_controls.isEmpty())
        m_grid->addWidget(m_controls[0], ControlRow, 0, 1, 2, Qt::AlignLeft);
    if (m_controls.size() > 1)
        m_grid->addWidget(m_controls[1], ControlRow, 2, 1, ControlColumn - 2, Qt::AlignLeft);
}
