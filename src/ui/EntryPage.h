#pragma once

#include "platform/gui/DataGrid.h"

#include <QObject>

class DataNavigator;
class TGF;
class FilterDialog;
class QLabel;
class QToolButton;
class QWidget;

// The entry page: movements booked one by one in a grid over the latest movements of the data
// module's entry list, with pickers for customer, kind and carrier, the data-set buttons, the
// duplicate, the switch between the latest 25 and all movements and the filter dialog.
class EntryPage : public QObject
{
    Q_OBJECT
public:
    // Builds the page's controls into `page` (AdvErfassung). The data module must exist.
    explicit EntryPage(QWidget* page);

    QLabel* LabelTitle = nullptr;
    DataNavigator* AdvToolBar2 = nullptr;
    QToolButton* AdvToolBarButton27 = nullptr;
    QToolButton* btnduplizieren = nullptr;
    QToolButton* Button14 = nullptr;
    QToolButton* btnberichtsbearbeitung = nullptr;
    QToolButton* btnberichtsvorschau = nullptr;
    QToolButton* btnberichtdrucken = nullptr;
    QToolButton* btndruckkopie = nullptr;
    QToolButton* speedbutton4 = nullptr;
    QToolButton* AdvToolBarButton20 = nullptr;
    DataGrid* wwDBGrid3 = nullptr;
    FilterDialog* wwFilterDialog1 = nullptr;

    // The grid's columns as shipped, before a stored layout is applied.
    static QList<GridColumn> defaultColumns();

    // The duplicate of the current entry row, unposted.
    void ActduplizierenExecute();
    // Switches between the latest 25 and all movements.
    void Button14Click();
    void AdvToolBarButton27Click();
    void AdvToolBarButton20Click();
    // The grid as a spreadsheet in the program folder.
    void speedbutton4Click();
    // The entry voucher: layout, preview, print, print as a copy.
    void btnberichtsbearbeitungClick();
    void btnberichtsvorschauClick();
    void btnberichtdruckenClick();
    void btndruckkopieClick();
    // Inserts a new row into the entry list (the movements page books here).
    void insertRow();

    void lookupKundeEnter();
    void lookupPalettenartEnter();
    void lookupSpediteurEnter();
    void lookupSpediteurExit();
    // A typed value that is not in the list is refused with a message.
    bool lookupKundeNotInList(const QString& newValue);
    bool lookupPalettenartNotInList(const QString& newValue);

    // The grid's own handlers.
    void wwDBGrid3TitleButtonClick(const QString& fieldName);
    void wwDBGrid3CalcTitleImage(Field* field, int& imageIndex);
    void wwDBGrid3IButtonClick();
    void wwDBGrid3UpdateFooter();
    void wwDBGrid3CreateHintWindow(HintLook& look);

private:
    void createComponents(QWidget* page);
    // Fills the report parameters of the entry voucher and runs one report routine.
    void runVoucher(void (TGF::*routine)());
    void bindEvents();
};
