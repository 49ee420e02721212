#include "KeyFilter.h"

#include "data/BalanceSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/DataSet.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/GridDelegates.h"
#include "platform/gui/LookupCombo.h"
#include "services/ServicesGlobals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

KeyFilter::KeyFilter(LookupCombo* combo, QLabel* label, QAbstractButton* all, const QString& sortField, QObject* parent)
    : QObject(parent), m_combo(combo), m_label(label)
{
    connectGuarded(combo, &LookupCombo::aboutToShowList, this, [this, sortField] {
        if (DataSet* list = m_combo->lookup().listDataSet; list && list->isActive())
            list->setSort(sortField);
        m_combo->reload();
    });
    connectGuarded(combo, &LookupCombo::keyChosen, this, [this](const QVariant& key) {
        m_key = key;
        m_label->setText(keyText(key));
        emit chosen(key);
    });
    connectGuarded(all, &QAbstractButton::clicked, this, [this] {
        setAll();
        emit chosen(QVariant());
    });
    enterMovesOn(combo);
    m_label->setText(allKey());
}

LookupCombo* KeyFilter::customerCombo(QWidget* parent, const char* name)
{
    GridLookup lookup;
    lookup.listDataSet = DM2->tablekunden;
    lookup.listFields = {QStringLiteral("Kundenname"), QStringLiteral("Kundennummer"), QStringLiteral("Email")};
    lookup.listWidths = {30, 10, 50};
    lookup.keyField = QStringLiteral("Kundennummer");
    return filterCombo(lookup, parent, name);
}

LookupCombo* KeyFilter::kindCombo(QWidget* parent, const char* name)
{
    GridLookup lookup;
    lookup.listDataSet = DM2->tablePalettenarten;
    lookup.listFields = {QStringLiteral("Palettenart"), QStringLiteral("Palettenart_Referenz")};
    lookup.listWidths = {30, 10};
    lookup.keyField = QStringLiteral("Palettenart_Referenz");
    return filterCombo(lookup, parent, name);
}

LookupCombo* KeyFilter::filterCombo(const GridLookup& lookup, QWidget* parent, const char* name)
{
    auto* combo = new LookupCombo(lookup, parent);
    combo->setObjectName(QString::fromUtf8(name));
    // About thirty characters where the panel has room, fewer where a large font leaves none, so
    // that the buttons beside it keep their whole captions.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    combo->setSizePolicy(QSizePolicy::Expanding, combo->sizePolicy().verticalPolicy());
    combo->setMaximumWidth(combo->fontMetrics().averageCharWidth() * 30);
    return combo;
}

QString KeyFilter::keyText(const QVariant& key)
{
    if (key.isNull())
        return allKey();
    bool number = false;
    const double value = key.toDouble(&number);
    return number ? QString::number(value, 'g', 15) : key.toString();
}

void KeyFilter::setAll()
{
    m_key = QVariant();
    m_label->setText(allKey());
    m_combo->showText(allText());
}

void KeyFilter::setKey(const QVariant& key, const QString& name)
{
    m_key = key;
    m_label->setText(keyText(key));
    m_combo->reload();
    if (!m_combo->setKey(key))
        m_combo->showText(name);
}

void KeyFilter::showAllWhenEmpty()
{
    if (m_combo->currentText().isEmpty())
        setAll();
}

namespace {

class EnterMovesOn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Once, where the key arrives: an ignored key goes on to the parent as well. Tab goes to
            // the window, which moves the focus on; a date field would take it for its next part.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == QApplication::focusWidget())
                QCoreApplication::postEvent(static_cast<QWidget*>(watched)->window(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        }
        return false;
    }
};

} // namespace

void enterMovesOn(QWidget* widget)
{
    auto* filter = new EnterMovesOn(widget);
    widget->installEventFilter(filter);
    // The keys of an editable drop-down or a date field reach its line first.
    if (QLineEdit* line = widget->findChild<QLineEdit*>())
        line->installEventFilter(filter);
}

bool readPeriod(GridDateEdit* fromPicker, GridDateEdit* toPicker, QDate& from, QDate& to)
{
    for (const auto& [picker, day] : {std::pair{fromPicker, &from}, std::pair{toPicker, &to}}) {
        if (!picker->isTyped()) {
            *day = picker->date();
            continue;
        }
        *day = GridDateEdit::dateFromText(picker->typedText());
        if (!day->isValid()) {
            const QString typed = picker->typedText().trimmed();
            picker->forgetTyped();
            Prompt::current().message(QStringLiteral("„%1“ ist kein gültiges Datum.").arg(typed));
            return false;
        }
    }
    return true;
}

QString reportDate(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

bool filterKeysExist(const KeyFilter& customer, const KeyFilter& kind)
{
    Connection& connection = *DM2->ADOConnection1;
    if (!customer.key().isNull() && !BalanceSql::returnsRow(connection, BalanceSql::customerExists(customer.key()))) {
        Prompt::current().message(QStringLiteral("Den Kunden %1 gibt es nicht mehr. Bitte wählen Sie einen anderen "
                                                 "Kunden oder „alle“.")
                                      .arg(KeyFilter::keyText(customer.key())));
        return false;
    }
    if (!kind.key().isNull() && !BalanceSql::returnsRow(connection, BalanceSql::kindExists(kind.key()))) {
        Prompt::current().message(QStringLiteral("Die Leergutart %1 gibt es nicht mehr. Bitte wählen Sie eine andere "
                                                 "Leergutart oder „alle“.")
                                      .arg(KeyFilter::keyText(kind.key())));
        return false;
    }
    return true;
}

void mailToCustomer(const QVariant& customer)
{
    DataSet* customers = DM2->tablekunden;
    const int row = customer.isNull() ? -1 : customers->lookupRow({QStringLiteral("Kundennummer")}, {customer});
    if (row >= 0)
        MailEmpfaenger = customers->storedValue(row, customers->findField(QStringLiteral("Email"))).toString();
}

void onCalendarPick(GridDateEdit* picker, QObject* context, std::function<void()> picked)
{
    // Queued: the picker takes the day and closes its calendar first. A click picks a day, so does
    // Enter in the calendar.
    QCalendarWidget* calendar = picker->calendarWidget();
    connectGuarded(calendar, &QCalendarWidget::clicked, context, picked, Qt::QueuedConnection);
    connectGuarded(calendar, &QCalendarWidget::activated, context, std::move(picked), Qt::QueuedConnection);
}
