#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class DataSet;
struct GridLookup;
class GridDateEdit;
class LookupCombo;
class QAbstractButton;
class QLabel;
class QWidget;

// The filter of a balance page on one customer or one kind: the drop-down that shows the choice,
// the label beside it that shows the key ("*" for every one) and the button "alle". The key is
// the filter; only a row chosen from the list changes it, so a list opened and closed again
// leaves it as it was.
class KeyFilter : public QObject
{
    Q_OBJECT
public:
    // The drop-downs of the filters: customers by name with number and e-mail, kinds by name with
    // number; 20 rows.
    static LookupCombo* customerCombo(QWidget* parent, const char* name);
    static LookupCombo* kindCombo(QWidget* parent, const char* name);

    // `sortField` orders the list data set when the list drops down.
    KeyFilter(LookupCombo* combo, QLabel* label, QAbstractButton* all, const QString& sortField, QObject* parent);

    static QString allText() { return QStringLiteral("[ALLE]"); }
    static QString allKey() { return QStringLiteral("*"); }
    // "7" for 7, "7.5" for 7.5.
    static QString keyText(const QVariant& key);

    // Null while every customer (kind) counts.
    QVariant key() const { return m_key; }
    // Every one: "*" in the label, "[ALLE]" in the drop-down.
    void setAll();
    // Shows the key with its name, as chosen; the name stands even where the list does not show
    // the row.
    void setKey(const QVariant& key, const QString& name);
    // An empty drop-down shows "[ALLE]" and counts every one.
    void showAllWhenEmpty();

signals:
    // A row was chosen from the list (key set) or "alle" clicked (key null).
    void chosen(const QVariant& key);

private:
    static LookupCombo* filterCombo(const GridLookup& lookup, QWidget* parent, const char* name);

    QPointer<LookupCombo> m_combo;
    QPointer<QLabel> m_label;
    QVariant m_key;
};

// A customer and a kind with their names, as a balance row holds them.
struct BalancePair
{
    QVariant customer;
    QString customerName;
    QString customerEmail;
    QVariant kind;
    QString kindName;
};

// Enter in the widget moves the focus on as Tab does; the key itself is passed on.
void enterMovesOn(QWidget* widget);

// The two days of a period picker pair. A text typed into a picker that names no date is said
// (and forgotten, so that the picker stands for the date it shows again): false then.
bool readPeriod(GridDateEdit* fromPicker, GridDateEdit* toPicker, QDate& from, QDate& to);
// A day as the reports show the period: 01.01.2024.
QString reportDate(const QDate& day);
// Whether the chosen customer and kind are still there; says which is gone where one is. Throws
// DbError when the database cannot tell.
bool filterKeysExist(const KeyFilter& customer, const KeyFilter& kind);
// The next report mail goes to the customer's e-mail; nothing changes for no customer.
void mailToCustomer(const QVariant& customer);
// Runs `picked` when a day was picked in the picker's calendar (typing a date does not).
void onCalendarPick(GridDateEdit* picker, QObject* context, std::function<void()> picked);
