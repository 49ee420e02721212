/*
 * Turns the filter bar form into a widget that asks its page for refreshes and reads the filter
 * for it. attachData, which needs the drop-downs from setupDataUi, wraps both drop-downs in
 * KeyFilters and connects every source of refreshRequested. readFilter reads the dates, records
 * the period in the shared ReportValues, checks both keys against the database and fills the
 * filter's keys. Resize, font and layout events hand the width to arrangeControls.
 */
#include "PeriodFilterBar.h"

#include "data/TDM2.h"
#include "platform/DataSet.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/GridDelegates.h"
#include "platform/gui/LookupCombo.h"
#include "services/ReportRequest.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QPushButton>

namespace {

// Runs `picked` when a day was picked in the picker's calendar (typing a date does not).
void onCalendarPick(GridDateEdit* picker, QObject* context, std::function<void()> picked)
{
    // Queued: the picker takes the day and closes its calendar first. A click picks a day, so does
    // Enter in the calendar.
    QCalendarWidget* calendar = picker->calendarWidget();
    connectGuarded(calendar, &QCalendarWidget::clicked, context, picked, Qt::QueuedConnection);
    connectGuarded(calendar, &QCalendarWidget::activated, context, std::move(picked), Qt::QueuedConnection);
}

} // namespace

PeriodFilterBar::PeriodFilterBar(const PeriodFilterNames& names, QWidget* parent) : QWidget(parent)
{
    // Only the data-free parts exist now; customerCombo and kindCombo stay null until setupDataUi.
    setupUi(this, names);
}

void PeriodFilterBar::resizeEvent(QResizeEvent* event)
{
    // arrangeControls re-places the buttons only when the side they belong on changes, so frequent
    // resizes cost little.
    arrangeControls(width());
    QWidget::resizeEvent(event);
}

bool PeriodFilterBar::event(QEvent* event)
{
    // A new font or new contents change what the filters need beside the buttons.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange)
        arrangeControls(width());
    return QWidget::event(event);
}

void PeriodFilterBar::attachData(TDM2& dm, ReportValues& reportValues)
{
    m_dm = &dm;
    m_reportValues = &reportValues;
    // Needs customerCombo and kindCombo to exist, which is why this follows setupDataUi.
    m_customer = new KeyFilter(customerCombo, customerKey, customerAll, QStringLiteral("Kundenname"), this);
    m_kind = new KeyFilter(kindCombo, kindKey, kindAll, QStringLiteral("Palettenart_Referenz"), this);

    const auto refresh = [this] { emit refreshRequested(); };
    // "alle" keeps the address of the customer chosen before.
    connectGuarded(m_customer, &KeyFilter::chosen, this, [this](const QVariant& key) {
        // Runs before the refresh request, so a report started after that refresh already uses the
        // new address; a null key changes nothing.
        mailToCustomer(key);
        emit refreshRequested();
    });
    connectGuarded(m_kind, &KeyFilter::chosen, this, refresh);
    connectGuarded(refreshButton, &QPushButton::clicked, this, refresh);
    for (GridDateEdit* picker : {fromPicker, toPicker}) {
        onCalendarPick(picker, this, refresh);
        // Both pickers get the same calendar refresh and Enter behaviour.
        enterMovesOn(picker);
    }
}

bool PeriodFilterBar::readFilter(BalanceSql::Filter& filter)
{
    // The to-date is read only when the from-date could be read; on false the filter may be partly
    // filled.
    if (!fromPicker->readDate(filter.from) || !toPicker->readDate(filter.to))
        return false;
    // Written before the key check, so the period survives a vanished customer or kind.
    m_reportValues->periodFrom = ReportValues::dayText(filter.from);
    m_reportValues->periodTo = ReportValues::dayText(filter.to);
    // May throw on a database error, in which case the filter's keys stay unset.
    if (!filterKeysExist())
        return false;
    // A null key means "alle" and filters on nothing.
    filter.customer = m_customer->key();
    filter.kind = m_kind->key();
    return true;
}

void PeriodFilterBar::showAllWhenEmpty()
{
    m_customer->showAllWhenEmpty();
    m_kind->showAllWhenEmpty();
}

void PeriodFilterBar::showPair(const BalancePair& pair)
{
    m_customer->setKey(pair.customer, pair.customerName);
    m_kind->setKey(pair.kind, pair.kindName);
    // Taken from the pair even when empty, replacing any address chosen before.
    m_reportValues->mailRecipient = pair.customerEmail;
}

bool PeriodFilterBar::filterKeysExist()
{
    Connection& connection = *m_dm->ADOConnection1;
    const QVariant customer = m_customer->key();
    // A null key is "alle" and needs no check; the customer is checked first, so when both are
    // gone only the customer is named.
    if (!customer.isNull() && !BalanceSql::returnsRow(connection, BalanceSql::customerExists(customer))) {
        Prompt::current().message(QStringLiteral("Den Kunden %1 gibt es nicht mehr. Bitte wählen Sie einen anderen "
                                                 "Kunden oder „alle“.")
                                      .arg(KeyFilter::keyText(customer)));
        return false;
    }
    const QVariant kind = m_kind->key();
    if (!kind.isNull() && !BalanceSql::returnsRow(connection, BalanceSql::kindExists(kind))) {
        Prompt::current().message(QStringLiteral("Die Leergutart %1 gibt es nicht mehr. Bitte wählen Sie eine andere "
                                                 "Leergutart oder „alle“.")
                                      .arg(KeyFilter::keyText(kind)));
        return false;
    }
    return true;
}

void PeriodFilterBar::mailToCustomer(const QVariant& customer)
{
    DataSet* customers = m_dm->tablekunden;
    // A null customer or one not found in the customer table gives -1 and leaves the recipient as
    // it was.
    const int row = customer.isNull() ? -1 : customers->lookupRow({QStringLiteral("Kundennummer")}, {customer});
    if (row >= 0)
        m_reportValues->mailRecipient =
            customers->storedValue(row, customers->findField(QStringLiteral("Email"))).toString();
}
