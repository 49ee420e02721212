#pragma once

#include "EntryPageForm.h"
#include "MainPage.h"

// The entry page: movements booked one by one in a grid over the latest movements of the data
// module's entry list, with pickers for customer, kind and carrier, the data-set buttons, the
// duplicate, the switch between the latest 25 and all movements and the filter dialog.
class EntryPage : public MainPage, public EntryPageForm
{
    Q_OBJECT
public:
    EntryPage(ProgramParts& parts, QWidget* parent);

    // Reopens the entry list with the statement it holds.
    void prepare() override;
    DataGrid* mainGrid() const override { return wwDBGrid3; }
    QList<std::pair<DataGrid*, QString>> layoutGrids() const override;

    // The duplicate of the current entry row, unposted.
    void ActduplizierenExecute();
    // Switches between the latest 25 and all movements.
    void Button14Click();
    void AdvToolBarButton27Click();
    void AdvToolBarButton20Click();
    // Inserts a new row into the entry list (the movements page books here), the cursor in its
    // first cell that can be typed into.
    void insertRow();
    // Saves a pending row of the entry list. False when it cannot be saved: the row stays
    // pending and the reason has been said.
    bool savePendingRow();
    // The pending row's values as one line, for the log when it has to be given up.
    QString pendingRowText() const;

    void lookupKundeEnter();
    void lookupPalettenartEnter();
    void lookupSpediteurEnter();
    void lookupSpediteurExit();
    // A typed value that is not in the list is refused with a message.
    bool lookupKundeNotInList(const QString& newValue);
    bool lookupPalettenartNotInList(const QString& newValue);

protected:
    void createDataComponents() override;

private:
    void bindEvents();
};
