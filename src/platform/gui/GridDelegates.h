#pragma once

#include "DataGrid.h"

#include <QDateEdit>
#include <QStyledItemDelegate>

// Date editor of the grids: a calendar with ISO week numbers; a two-digit year means 1950-2049.
class GridDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit GridDateEdit(QWidget* parent = nullptr);

    static int fullYear(int twoDigitYear) { return twoDigitYear < 50 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }
    // "d.M.yy" with a two-digit year; an invalid date for any other text.
    static QDate dateFromShortText(const QString& text);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_advanced = false; // the last digit filled its section and moved on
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

    // The editor open in the grid, if any, and whether the last value it wrote was refused.
    QWidget* openEditor() const { return m_editor; }
    bool refused() const { return m_refused; }

protected:
    // Lets the program's shortcuts through the editor (see ProgramShortcuts).
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DataGrid* m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_refused = false;
    mutable bool m_settingEditor = false; // editor values set by the grid are no change by the user
};
