#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class DataSet;
class TDM2;

// One pass of the quick entry: for one customer and date, one new movement per kind in the data
// module's entry list (tablebewegungenNeu), in which the user types the quantities. Its end deletes
// every movement of the customer still at 0/0: the pass's untouched rows, and those that a pass cut
// off or ended elsewhere left, whatever their date and whoever booked them.
class QuickEntryPass
{
public:
    explicit QuickEntryPass(TDM2& dm) : m_dm(dm) {}
    ~QuickEntryPass();
    QuickEntryPass(const QuickEntryPass&) = delete;
    QuickEntryPass& operator=(const QuickEntryPass&) = delete;

    bool isOpen() const { return m_open; }
    QVariant customer() const { return m_customer; }
    QDate date() const { return m_date; }
    // The IDs of the rows the pass appended, in kind order.
    const QList<qint64>& rowIds() const { return m_ids; }

    // Opens the pass: the entry list holds the customer's movements of the date created from now
    // on, and gets one row per kind that the balances show, in key order, with the date, the
    // remark and the document number. All rows or none: on an error (UserError, DbError, or the
    // silent AbortError of a refusing posting rule) nothing was appended and the list is closed.
    void open(const QVariant& customer, const QDate& date, const QString& remark, const QString& document);

    // Ends the pass: a pending edit of the list is posted, then every movement of the customer at
    // 0/0 is deleted and the list is closed. Returns the rows deleted. When the post is refused or
    // the delete fails, the error is thrown and the pass stays open with its rows.
    // While the pass is open, the save of a row that is gone (another workstation's end of a pass
    // for the customer removed it) is refused with what was typed left in edit, not dropped.
    int end();

    // Whether the customer of the pass still exists (another workstation may have deleted it).
    bool customerExists() const;

private:
    void guardRows();
    void releaseRows();

    TDM2& m_dm;
    std::function<void(DataSet&)> m_rule; // the list's own before-post rule while the pass guards it
    bool m_guarded = false;
    bool m_open = false;
    QVariant m_customer;
    QDate m_date;
    QList<qint64> m_ids;
};
