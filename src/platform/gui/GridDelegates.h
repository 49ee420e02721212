#pragma once

#include "DataGrid.h"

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
    // A text in the line that is not the editor's date counts as typed too, however it came.
    bool isTyped() const;
    QString typedText() const;
    // The date the editor stands for: the text typed where one was typed, else its date. A typed
    // text that names no day is said and stays, selected and with the focus, to be put right by
    // typing; false then.
    bool readDate(QDate& date);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_typed = false;
    bool m_typing = false; // a key is being typed just now
    QString m_typedText;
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
    // The current cell gets a frame: in a highlighted row nothing else shows which cell it is.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The editor open in the grid, if any, and whether the last value it wrote was refused.
    QWidget* openEditor() const { return m_editor; }
    bool refused() const { return m_refused; }
    // Whether a value is being written just now (its refusal may be showing a message).
    bool isWriting() const { return m_writing; }

protected:
    // Lets the program's shortcuts through the editor (see ProgramShortcuts).
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DataGrid* m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable QWidget* m_freshEditor = nullptr; // made, its value not yet set
    mutable bool m_refused = false;
    mutable bool m_writing = false;
    mutable bool m_settingEditor = false; // editor values set by the grid are no change by the user
};
