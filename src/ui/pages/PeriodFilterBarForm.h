#pragma once

#include <QList>

class GridDateEdit;
class LookupCombo;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class TDM2;

// The object names of a filter bar's components; each page names its own.
struct PeriodFilterNames
{
    const char* panel;
    const char* customerCombo;
    const char* customerKey;
    const char* customerAll;
    const char* customerAllHint;
    const char* kindCombo;
    const char* kindKey;
    const char* kindAll;
    const char* kindAllHint;
    const char* fromPicker;
    const char* toPicker;
    const char* refreshButton;
};

// The components of a balance page's filter bar, in two rows: customer and kind, each a drop-down,
// the key beside it and "alle"; the first and the last day of the period; the refresh button. A
// page adds its own control at the end of the second row and a note below both. Where the bar is
// too narrow for the refresh button and the page's control beside the filters, they go into a row
// of their own below them, so that neither is squeezed below its caption.
struct PeriodFilterBarForm
{
    LookupCombo* customerCombo = nullptr;
    QLabel* customerKey = nullptr;
    QPushButton* customerAll = nullptr;
    LookupCombo* kindCombo = nullptr;
    QLabel* kindKey = nullptr;
    QPushButton* kindAll = nullptr;
    GridDateEdit* fromPicker = nullptr;
    GridDateEdit* toPicker = nullptr;
    QPushButton* refreshButton = nullptr;

    // The parts that need no data.
    void setupUi(QWidget* bar, const PeriodFilterNames& names);
    // The drop-downs over the data module's customers and kinds, first in the tab order.
    void setupDataUi(QWidget* bar, TDM2& dm);

    void addToSecondRow(QWidget* control);
    void addNote(QWidget* note);
    // Places the refresh button and the page's control for a bar of this width.
    void arrangeControls(int width);

private:
    // The width the bar needs with the refresh button and the page's control beside the filters.
    int widthBeside() const;
    void placeControls();

    PeriodFilterNames m_names{};
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_controls; // the refresh button, the page's control
    bool m_beside = true;
};
