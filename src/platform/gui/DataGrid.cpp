#include "DataGrid.h"

#include "GridLayoutIni.h"
#include "platform/DataSetModel.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QToolButton>

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    verticalHeader()->hide();
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataSource* source)
{
    m_source = source;
    delete m_model;
    m_model = source ? new DataSetModel(source, this) : nullptr;
    setModel(m_model);
}

DataSet* DataGrid::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    applyColumns();
}

QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> result;
    for (int c = 1; c <= dataColumnCount(); ++c) {
        Field* f = fieldAtColumn(c);
        result << GridColumn{f->fieldName(), f->displayWidth(), f->displayLabel(), f->isReadOnly(), f->displayFormat()};
    }
    return result;
}

int DataGrid::dataColumnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

Field* DataGrid::fieldAtColumn(int column) const
{
    return m_model && column > 0 ? m_model->fieldAt(column - 1) : nullptr;
}

int DataGrid::columnOfField(const QString& field) const
{
    for (int c = 1; c <= dataColumnCount(); ++c) {
        if (fieldAtColumn(c)->fieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void DataGrid::autoSizeColumn(int column)
{
    resizeColumnToContents(column - 1);
}

void DataGrid::setCalcTitleImage(std::function<void(Field*, int&)> hook)
{
    m_calcTitleImage = std::move(hook);
}

int DataGrid::titleImageIndex(int column) const
{
    int index = NoImage;
    if (Field* f = fieldAtColumn(column); f && m_calcTitleImage)
        m_calcTitleImage(f, index);
    return index;
}

void DataGrid::setTitleMenuEnabled(bool enabled)
{
    m_titleMenuEnabled = enabled;
}

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
}

QList<Bookmark> DataGrid::selectedBookmarks()
{
    return {};
}

void DataGrid::clearSelection()
{
    QTableView::clearSelection();
}

void DataGrid::setColumnLookup(const QString& field, const GridLookup& lookup)
{
    m_lookups.insert(field.toLower(), lookup);
}

GridLookup DataGrid::columnLookup(const QString& field) const
{
    return m_lookups.value(field.toLower());
}

void DataGrid::setCellHint(std::function<QString(Field*, int, const QString&)> hook)
{
    m_cellHint = std::move(hook);
}

QString DataGrid::cellHint(int, int) const
{
    return {};
}

void DataGrid::setFooterVisible(bool) {}

bool DataGrid::footerVisible() const
{
    return false;
}

void DataGrid::setFooterText(const QString& field, const QString& text)
{
    m_footerTexts.insert(field.toLower(), text);
}

QString DataGrid::footerText(const QString& field) const
{
    return m_footerTexts.value(field.toLower());
}

void DataGrid::setAlternatingRowColor(const QColor& color)
{
    m_alternateColor = color;
}

int DataGrid::charsToPixels(int chars) const
{
    return chars * fontMetrics().averageCharWidth();
}

int DataGrid::pixelsToChars(int pixels) const
{
    return pixels / qMax(1, fontMetrics().averageCharWidth());
}

bool DataGrid::saveLayout(GridLayoutIni&, const QString&) const
{
    return false;
}

bool DataGrid::loadLayout(const GridLayoutIni&, const QString&)
{
    return false;
}

bool DataGrid::postPending()
{
    return true;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
}

bool DataGrid::viewportEvent(QEvent* event)
{
    return QTableView::viewportEvent(event);
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
}

void DataGrid::applyColumns() {}
void DataGrid::followCursor() {}
void DataGrid::updateIndicator() {}
void DataGrid::placeCornerButton() {}
void DataGrid::layoutFooter() {}
void DataGrid::sectionMoved(int, int, int) {}
void DataGrid::headerClicked(int) {}

Field* DataGrid::fieldAtLogical(int logical) const
{
    return fieldAtColumn(logical);
}
