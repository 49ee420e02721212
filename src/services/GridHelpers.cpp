#include "GridHelpers.h"

#include "LogAndWeb.h"

#include "data/Globals.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Field.h"
#include "platform/Log.h"
#include "platform/Prompt.h"
#include "platform/Transaction.h"
#include "platform/XlsWriter.h"
#include "platform/gui/DataGrid.h"

#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

void GridHelpers::wwgridautosize(DataGrid* tempgrid)
{
    for (int column = 1; column <= tempgrid->dataColumnCount(); ++column)
        tempgrid->autoSizeColumn(column);
}

QString GridHelpers::nextSort(const QString& current, const QString& field, bool ctrl)
{
    if (ctrl)
        return current.isEmpty() ? field : current + QLatin1Char(',') + field;
    return current == field ? field + QStringLiteral(" DESC") : field;
}

void GridHelpers::wwgridsortier(DataGrid* tempgrid, const QString& feld)
{
    DataSet* dataSet = tempgrid->dataSet();
    if (!dataSet)
        return;
    const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    dataSet->setSort(nextSort(dataSet->sort(), feld, ctrl));
}

int GridHelpers::titleImage(const QString& sort, const QString& field, bool menuEnabled, int proposed)
{
    // Plain substring tests: a column whose name is part of a sorted name is marked too, as users
    // know it.
    int index = proposed;
    if (menuEnabled)
        index = DataGrid::MenuImage;
    if (sort.contains(field))
        index = DataGrid::SortedImage;
    if (sort.contains(field + QStringLiteral(" DESC")))
        index = DataGrid::DescendingImage;
    return index;
}

void GridHelpers::wwgridtitel(DataGrid* tempgrid, Field* field, int& imageIndex)
{
    const DataSet* dataSet = tempgrid->dataSet();
    const QString sort = dataSet ? dataSet->sort() : QString();
    imageIndex = titleImage(sort, field->fieldName(), tempgrid->titleMenuEnabled(), imageIndex);
}

int GridHelpers::deleteRecords(DataSet* dataSet, const QList<qint64>& bookmarks)
{
    int attempt = 0; // the one in the list being deleted, from 1; 0 before and after them
    auto refused = [&](const QString& reason) {
        // Without a row to name (the transaction could not begin or keep the work), the
        // transaction's own failure says what happened.
        const QString text =
            attempt == 0
                ? QStringLiteral("Gelöscht: 0 von %1 markierten Datensätzen:\n%2").arg(bookmarks.size()).arg(reason)
                : QStringLiteral("Gelöscht: 0 von %1 markierten Datensätzen. Der %2. ließ sich nicht löschen:\n%3")
                      .arg(bookmarks.size())
                      .arg(attempt)
                      .arg(reason);
        Log::write(text);
        Prompt::current().message(text);
    };
    try {
        Connection* connection = dataSet->connection();
        if (!connection)
            throw DbError(QStringLiteral("%1: Die Verbindung zur Datenbank fehlt.").arg(dataSet->objectName()));
        // The selection goes as one: a row that cannot go keeps the others too.
        Transaction transaction(*connection);
        int deleted = 0;
        // A delete invalidates the other rows' bookmarks, while their positions only move up.
        std::vector<int> positions;
        for (const Bookmark bookmark : bookmarks) {
            attempt = int(positions.size()) + 1;
            dataSet->gotoBookmark(bookmark);
            positions.push_back(dataSet->recNo());
        }
        for (size_t i = 0; i < positions.size(); ++i) {
            if (positions[i] <= 0)
                continue; // selected twice, already gone
            attempt = int(i) + 1;
            dataSet->setRecNo(positions[i]);
            dataSet->remove();
            ++deleted;
            for (size_t j = i + 1; j < positions.size(); ++j) {
                if (positions[j] == positions[i])
                    positions[j] = 0;
                else if (positions[j] > positions[i])
                    --positions[j];
            }
        }
        attempt = 0;
        transaction.commit();
        return deleted;
    } catch (const AbortError&) {
        // Refused by the data set's own rules, which have said why.
    } catch (const DbError& e) {
        refused(e.text());
    } catch (const std::exception& e) {
        refused(QString::fromUtf8(e.what()));
    }
    return 0;
}

void GridHelpers::wwgridDatensaetzeLoeschen(DataGrid* tempgrid)
{
    DataSet* dataSet = tempgrid->dataSet();
    if (!dataSet)
        return;
    // One repaint at the end instead of one per deleted row; also after a refused delete.
    const bool updates = tempgrid->updatesEnabled();
    tempgrid->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([tempgrid, updates] {
        tempgrid->clearSelection();
        tempgrid->setUpdatesEnabled(updates);
    });
    deleteRecords(dataSet, tempgrid->selectedBookmarks());
}

void GridHelpers::DuplicateCurrentRecord(DataSet* aDataSet)
{
    const QList<Field*>& fields = aDataSet->fields();
    QVariantList values;
    values.reserve(fields.size());
    for (const Field* field : fields)
        values << field->value();
    aDataSet->append();
    // By kind, not by position: the key may be anywhere in the field list, and lookups and
    // calculated fields follow from the copied data anyway.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        Field* field = fields[i];
        if (field->kind() == FieldKind::Data && field->type() != FieldType::AutoInc)
            field->setValue(values[i]);
    }
}

QString GridHelpers::xlsFileName(const QString& Dateiname)
{
    const qsizetype dot = Dateiname.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return Dateiname;
    QString name = Dateiname;
    return name.replace(Dateiname.mid(dot), QStringLiteral(".xls"));
}

QString GridHelpers::xlsSheetName(const QString& Dateiname)
{
    const qsizetype dot = Dateiname.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return Dateiname;
    QString name = Dateiname;
    return name.remove(Dateiname.mid(dot));
}

QVariant GridHelpers::sheetValue(const QVariant& value, FieldType type, const QString& blobText)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return value.toLongLong();
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::DateTime:
        return value.toDateTime();
    case FieldType::Blob:
        return blobText.isEmpty() ? QVariant() : QVariant(blobText);
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return value.toString();
}

bool GridHelpers::writeXls(DataSet* dataSet, const QList<Field*>& columns, const QString& path,
                           const QString& sheetName, QString* error)
{
    XlsWriter xls(sheetName);
    // Read by position, so that the current record, the cursor's events and an unposted edit stay
    // as they are.
    const int records = dataSet->recordCount();
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const Field* field = columns[c];
        const int column = int(c) + 1;
        const QString title = field->displayLabel();
        xls.setCell(0, column, title);
        qsizetype width = title.size();
        for (int pos = 0; pos < records; ++pos) {
            xls.setCell(pos + 1, column, sheetValue(dataSet->valueAt(pos, field), field->type()));
            width = std::max(width, dataSet->displayTextAt(pos, field).size());
        }
        xls.setColumnWidth(column, int(std::min<qsizetype>(width, 80)) + 2);
    }
    return xls.write(path, error);
}

void GridHelpers::wwgridexcelexport(DataGrid* tempgrid, const QString& Dateiname)
{
    QList<Field*> columns;
    for (int column = 1; column <= tempgrid->dataColumnCount(); ++column) {
        if (Field* field = tempgrid->fieldAtColumn(column))
            columns << field;
    }
    const QString path = ExePath + xlsFileName(Dateiname);
    QString error;
    if (!writeXls(tempgrid->dataSet(), columns, path, xlsSheetName(Dateiname), &error))
        throw UserError(error);
    m_logAndWeb.openWrittenFile(path);
}
