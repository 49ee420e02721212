#include "StatisticsPage.h"

#include "PageBindings.h"
#include "data/BalanceSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/FilterDialog.h"
#include "platform/gui/GridLayoutIni.h"
#include "services/TGF.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolButton>

StatisticsPage::StatisticsPage(ProgramParts& parts, QWidget* parent)
    : MainPage(QStringLiteral("AdvKontenabschluss"), parts, parent)
{
    setupUi(this);
}

StatisticsPage::~StatisticsPage() = default;

void StatisticsPage::createDataComponents()
{
    setupDataUi(this, dm());
    m_layouts = std::make_unique<GridLayoutIni>(ExePath + GridLayoutIni::fileName());
    for (QButtonGroup* group : {wwRadioGroup1Items, wwRadioGroup2Items})
        connectGuarded(group, &QButtonGroup::idClicked, this, [this] { wwRadioGroup1Click(); });
    connectGuarded(wwDBGrid7, &DataGrid::columnMoved, this, [this] { wwDBGrid7ColumnMoved(); });
    connectGuarded(wwDBGrid7, &DataGrid::columnResized, this, [this] { wwDBGrid7ColWidthChanged(); });
    connectGuarded(AdvToolBarButton32, &QToolButton::clicked, this, [this] { AdvToolBarButton32Click(); });
    connectGuarded(AdvToolBarButton25, &QToolButton::clicked, this, [this] { AdvToolBarButton25Click(); });
    bindExportButtons(parts(), this, {{btnexportexcel3, wwDBGrid7, QStringLiteral("Statistik.xls")}});
    bindGridHandlers(wwDBGrid7, {QString(), true, [this] { AdvToolBarButton32Click(); }});
}

void StatisticsPage::wwRadioGroup1Click()
{
    const int grouping = qMax(0, wwRadioGroup2Items->checkedId());
    const int period = qMax(0, wwRadioGroup1Items->checkedId());
    // On a large book a statistics takes seconds: the pointer shows that the program works on it.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Building the columns sizes them; that is no change of the user's to save.
    const QScopedValueRollback building(m_building, true);
    DataSet* statistics = dm().queryStatistik;
    // Sort and filter name the columns of the statistics shown so far, which the next may lack.
    wwFilterDialog2->clearFilter();
    statistics->setSort(QString());
    statistics->close();
    wwDBGrid7->setColumns({});
    m_section = GridLayoutIni::statistik(grouping, period);
    replaceStatement(statistics, BalanceSql::statistics(grouping, period, dm().ADOConnection1->dialect()));
    statistics->open();

    QList<GridColumn> columns;
    for (Field* field : statistics->fields()) {
        // Sums as booked; key numbers and periods as plain whole numbers, whatever type the
        // engine gives them.
        const QString name = field->fieldName();
        if (field->type() == FieldType::Float && !BalanceSql::isPeriodColumn(name) && !BalanceSql::isKeyColumn(name))
            field->setDisplayFormat(QString::fromLatin1(TDM2::QuantityFormat));
        columns << GridColumn{field->fieldName(), field->displayWidth(), field->fieldName(), false, QString()};
    }
    wwDBGrid7->setColumns(columns);
    TGF::wwgridautosize(wwDBGrid7);
    const int extra = wwDBGrid7->charsToPixels(2);
    QHeaderView* header = wwDBGrid7->horizontalHeader();
    for (int column = 1; column <= wwDBGrid7->dataColumnCount(); ++column) {
        const int logical = header->logicalIndex(column);
        wwDBGrid7->setColumnWidth(logical, wwDBGrid7->columnWidth(logical) + extra);
    }
    // A layout stored for the combination replaces the columns built.
    wwDBGrid7->loadLayout(*m_layouts, m_section);
}

void StatisticsPage::wwDBGrid7ColumnMoved()
{
    saveLayout();
}

void StatisticsPage::wwDBGrid7ColWidthChanged()
{
    saveLayout();
}

void StatisticsPage::saveLayout()
{
    if (m_building || m_section.isEmpty() || !dm().queryStatistik->isActive())
        return;
    // Said once, not at every step of a column being dragged wider.
    const bool saved = wwDBGrid7->saveLayout(*m_layouts, m_section);
    if (!saved && !m_saveFailed)
        Prompt::current().message(QStringLiteral("Die Spalten der Statistik konnten nicht gespeichert werden:\n%1")
                                      .arg(m_layouts->lastError()));
    m_saveFailed = !saved;
}

void StatisticsPage::AdvToolBarButton32Click()
{
    wwFilterDialog2->reloadFields();
    wwFilterDialog2->open();
}

void StatisticsPage::AdvToolBarButton25Click()
{
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("sonstigeStatistik.htm"));
}
