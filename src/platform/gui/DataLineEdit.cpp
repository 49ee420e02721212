/*
 * Binds a line edit to one field of a data source's current row. showValue reloads the text,
 * read-only state and maximum length whenever the source signals a change, and edited writes typed
 * text back, putting the data set into edit first. The m_showing flag stops showValue from
 * re-entering while it is running or while edited writes.
 */
#include "DataLineEdit.h"

#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Prompt.h"

DataLineEdit::DataLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        try {
            edited(text);
        } catch (...) {
            showCaughtError();
            showValue();
        }
    });
    showValue();
}

void DataLineEdit::setDataField(DataSource* source, const QString& fieldName)
{
    // Drops every connection from the old source, so its signals stop refreshing this widget.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    if (source) {
        for (auto signal : {&DataSource::dataChanged, &DataSource::scrolled, &DataSource::stateChanged})
            connect(source, signal, this, &DataLineEdit::showValue);
        connect(source, &DataSource::rowChanged, this, &DataLineEdit::showValue);
    }
    showValue();
}

Field* DataLineEdit::field() const
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    return ds ? ds->findField(m_fieldName) : nullptr;
}

void DataLineEdit::showValue()
{
    if (m_showing)
        return;
    m_showing = true;
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    Field* f = field();
    // An empty data set still counts as having a row while it is editing.
    const bool hasRow = ds && f && ds->isActive() && (!ds->isEmpty() || ds->isEditing());
    const QString text = hasRow ? f->asString() : QString();
    // Rewriting the same text would move the cursor of the user typing in it.
    if (text != this->text())
        setText(text);
    setReadOnly(!hasRow || f->isReadOnly());
    // A size of zero or less keeps the previous maximum length.
    if (f && f->size() > 0)
        setMaxLength(f->size());
    m_showing = false;
}

void DataLineEdit::edited(const QString& text)
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    Field* f = field();
    if (!ds || !f || !ds->isActive())
        return;
    m_showing = true;
    const auto done = [this] { m_showing = false; };
    try {
        if (!ds->isEditing())
            ds->edit();
        // Empty text is stored as a null value, not an empty string.
        f->setValue(text.isEmpty() ? QVariant() : QVariant(text));
    } catch (...) {
        // The flag is cleared before rethrowing, so later source signals refresh the widget again.
        done();
        throw;
    }
    done();
}
