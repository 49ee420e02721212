#pragma once

#include "KeyFilter.h"
#include "PeriodFilterBarForm.h"
#include "data/BalanceSql.h"

#include <QWidget>

struct ReportValues;

// The filter bar of the balance pages: one customer or every one, one kind or every one, and the
// period. A choice from a list, "alle", the refresh button and a day picked in a calendar ask the
// page for a refresh; Enter moves on as Tab does. What the bar reads last is what the reports that
// follow show: the period of the last refresh and the address of the customer chosen last.
class PeriodFilterBar : public QWidget, public PeriodFilterBarForm
{
    Q_OBJECT
public:
    PeriodFilterBar(const PeriodFilterNames& names, QWidget* parent);

    // Wires the bar once the page's form has built its drop-downs (setupDataUi); called once.
    void attachData(TDM2& dm, ReportValues& reportValues);

    // The filter as the bar shows it. False, said, when a typed day names no date or the chosen
    // customer or kind is gone; a period that could be read is left for the reports all the same.
    // Throws DbError when the database cannot tell.
    bool readFilter(BalanceSql::Filter& filter);
    // An empty drop-down shows "[ALLE]" and counts every one.
    void showAllWhenEmpty();
    // The customer and kind of a balance row, by their names; the next report mail goes to the
    // customer's address.
    void showPair(const BalancePair& pair);

signals:
    void refreshRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Whether the chosen customer and kind are still there; says which is gone where one is.
    bool filterKeysExist();
    // The next report mail goes to the customer's e-mail; nothing changes for no customer.
    void mailToCustomer(const QVariant& customer);

    TDM2* m_dm = nullptr;
    ReportValues* m_reportValues = nullptr;
    KeyFilter* m_customer = nullptr;
    KeyFilter* m_kind = nullptr;
};
