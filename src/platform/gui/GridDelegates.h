#pragma once

#include "DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QStyledItemDelegate>

// Date editor of the grids: a calendar with ISO week numbers; a two-digit year means 1950-2049.
// A date typed in is taken as typed, "d.M.yy", "d.M.yyyy" or its digits alone ("010349"): the
// editor does not correct a day or month that does not exist into another date, and leaves it to
// the grid to refuse it.
class GridDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit GridDateEdit(QWidget* parent = nullptr);

    static int fullYear(int twoDigitYear) { return twoDigitYear < 50 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }
    // The date a typed text names; invalid for any other text, and for a day or month that does
    // not exist.
    static QDate dateFromText(const QString& text);

    // Whether the user typed the text since the editor was filled; the text then stands for the
    // date, whether or not it names one.
    bool isTyped() const { return m_typed; }
    QString typedText() const { return m_typedText; }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_typed = false;
    bool m_typing = false; // a key is being typed just now
    QString m_typedText;
};

// Drop-down editor of a lookup column: the rows of the list data set, the first list field as
// the text, the key field as the value written.
class GridLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    GridLookupCombo(const GridLookup& lookup, QWidget* parent = nullptr);

    const GridLookup& lookup() const { return m_lookup; }
    // The key of the row whose text is the text given (case-insensitive); invalid when none.
    QVariant keyOf(const QString& text) const;
    // The text of the row with this key; empty when none.
    QString textOf(const QVariant& key) const;

private:
    GridLookup m_lookup;
};

// Editors of the grid's cells by field kind: lookup drop-down, date editor, check box.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DataGrid* m_grid;
};
