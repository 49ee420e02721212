/*
 * Lets the user pick a table, shows it in the page's own query and writes the grid's columns to a
 * SYLK sheet. comboTabelleSelect resets filter, sort and grouping before it swaps the query's
 * statement, then relabels the fields and sizes the columns. AdvToolBarButton1Click needs an open
 * query, asks for a path through the replaceable save hook, collects the grid's data columns in
 * their shown order, builds the sheet by record position and writes it; a failed write becomes a
 * UserError. The proposed name comes from the report-name hook or from DefaultReport.
 */
#include "DataExportPage.h"

#include "PageBindings.h"
#include "data/DataExportSql.h"
#include "data/Globals.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/SylkWriter.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/FilterDialog.h"
#include "platform/gui/ProgramFileDialog.h"
#include "services/TGF.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>

namespace {
// The proposed file name when no report-name function is set.
const QString DefaultReport = QStringLiteral("Einzelbewegungen");
} // namespace

const QString DataExportPage::OpenQuestion = QStringLiteral("Erstellte Exportdatei sofort öffnen?");
const QString DataExportPage::NoTableMessage =
    QStringLiteral("Wählen Sie zuerst eine Tabelle, deren Daten exportiert werden sollen.");

DataExportPage::DataExportPage(ProgramParts& parts, QWidget* parent)
    : MainPage(QStringLiteral("AdvDatenexport"), parts, parent)
{
    // The default hook; setSaveDialogHook replaces it.
    m_saveDialog = [this](const QString& folder, const QString& proposedPath) {
        QFileDialog dialog(this, QStringLiteral("Speichern unter"), folder, QStringLiteral("Excel-Dateien (*.xls)"));
        ProgramFileDialog::prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        dialog.selectFile(proposedPath);
        // Empty when the dialog is cancelled or nothing was chosen; the export then stops.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
}

void DataExportPage::createDataComponents()
{
    setupUi(this, dm());
    bindEvents();
}

void DataExportPage::bindEvents()
{
    // activated fires only on the user's choice, not on prepare's setCurrentIndex.
    connectGuarded(comboTabelle, &QComboBox::activated, this, [this] { comboTabelleSelect(); });
    connectGuarded(AdvToolBarButton1, &QToolButton::clicked, this, [this] { AdvToolBarButton1Click(); });
    connectGuarded(AdvToolBarButton2, &QToolButton::clicked, this, [this] { AdvToolBarButton2Click(); });
    // The filter handler reads the current table's fields anew before opening the dialog.
    bindGridHandlers(wwDBGrid8, {QString(), false, [this] {
                                     wwFilterDialog4->reloadFields();
                                     wwFilterDialog4->open();
                                 }});
}

void DataExportPage::prepare()
{
    // The checks let prepare and closeTable run before createDataComponents has built the form.
    if (comboTabelle)
        comboTabelle->setCurrentIndex(-1);
    closeTable();
}

void DataExportPage::closeTable()
{
    if (ADOQuery4)
        ADOQuery4->close();
}

void DataExportPage::comboTabelleSelect()
{
    const QString table = comboTabelle->currentText();
    // The query is closed before its statement changes.
    ADOQuery4->close();
    // The filter, sort and grouping of the table shown so far name its columns; the next table
    // shows every row, as it is exported.
    wwFilterDialog4->clearFilter();
    ADOQuery4->setSort(QString());
    // Grouping is cleared only when one is set.
    if (!wwDBGrid8->groupField().isEmpty())
        wwDBGrid8->groupBy(QString());
    // The statement comes from the chosen table name.
    replaceStatement(ADOQuery4, DataExportSql::statement(table));
    ADOQuery4->open();
    // The server engine names the columns in lower case; the titles are the structure's names.
    for (Field* field : ADOQuery4->fields()) {
        field->setDisplayLabel(DataExportSql::columnTitle(table, field->fieldName()));
        // Every field is read-only; the page only shows and exports.
        field->setReadOnly(true);
    }
    // Cleared columns let the grid take the new query's fields, then the columns are sized to
    // them.
    wwDBGrid8->setColumns({});
    TGF::wwgridautosize(wwDBGrid8);
}

QString DataExportPage::proposedFile() const
{
    // A typed report name may hold a path; the proposal stays in the program folder.
    const QString name = m_reportName ? QFileInfo(m_reportName()).fileName() : DefaultReport;
    // ExePath is put directly before the name, so it has to end with a separator; a typed
    // "C:/a/Report" gives ExePath + "Report.xls".
    return ExePath + name + QStringLiteral(".xls");
}

SylkWriter DataExportPage::sheet(DataSet* dataSet, const QList<Field*>& columns)
{
    SylkWriter sheet;
    // Row 0 holds the titles; the record at position pos goes into row pos + 1.
    const int records = dataSet->recordCount();
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const Field* field = columns[c];
        const int column = int(c);
        sheet.setCell(0, column, field->displayLabel());
        // A column is at least as wide as its title.
        qsizetype width = field->displayLabel().size();
        // Read by position, so that the cursor and its events stay as they are.
        for (int pos = 0; pos < records; ++pos) {
            sheet.setCell(pos + 1, column,
                          TGF::sheetValue(dataSet->valueAt(pos, field), field->type(), QStringLiteral("(BLOB)")));
            width = std::max(width, dataSet->displayTextAt(pos, field).size());
        }
        // Capped at 80 characters plus 2: a longest text of 120 gives 82, a title of 5 with values
        // up to 3 gives 7.
        sheet.setColumnWidth(column, int(std::min<qsizetype>(width, 80)) + 2);
    }
    return sheet;
}

void DataExportPage::AdvToolBarButton1Click()
{
    if (!ADOQuery4->isActive()) {
        Prompt::current().message(NoTableMessage);
        return;
    }
    // Without a hook the path is empty and nothing is written.
    const QString path = m_saveDialog ? m_saveDialog(ExePath, proposedFile()) : QString();
    if (path.isEmpty())
        return;
    QList<Field*> columns;
    // Grid columns count from 1; a column with no field is left out, and the sheet keeps the
    // grid's order.
    for (int column = 1; column <= wwDBGrid8->dataColumnCount(); ++column) {
        if (Field* field = wwDBGrid8->fieldAtColumn(column))
            columns << field;
    }
    const SylkWriter written = sheet(ADOQuery4, columns);
    QString error;
    // A failed write throws with the writer's message, and the steps after it don't run.
    if (!written.write(path, &error))
        throw UserError(QStringLiteral("Die Exportdatei wurde nicht erstellt.\n") + error);
    // Characters the sheet can't hold are only counted and reported; the file stays written.
    if (const int replaced = written.replacedCharacters(); replaced > 0)
        Prompt::current().message(
            QStringLiteral(
                "%1 Steuerzeichen in Texten kann die Exportdatei nicht darstellen; sie stehen dort als \"?\".")
                .arg(replaced));
    // The written file is opened only when the user agrees and gf() is there.
    if (Prompt::current().confirm(OpenQuestion) && gf())
        gf()->openWrittenFile(path);
}

void DataExportPage::AdvToolBarButton2Click()
{
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("Datenexport.htm"));
}
