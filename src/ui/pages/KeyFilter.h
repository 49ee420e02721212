#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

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
