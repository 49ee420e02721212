/*
 * Drives ReportDesigner, a modal dialog that edits a ReportLayout, through its actions, public
 * methods and child widgets found by object name. It checks the layout the dialog holds, the files
 * it writes and the questions it asks. init installs a fresh RecordingPrompt as the Prompt for
 * each test, so recorded questions and messages start empty and answers can be queued; cleanup
 * removes it again. Each test works in its own QTemporaryDir. The test replaces file dialogs and
 * preview with hooks. Positions are in millimetres of the sheet, mapped to widget pixels through
 * the canvas's toView and bandTop.
 */
#include "TestSupport.h"

#include "platform/DataSet.h"
#include "platform/Prompt.h"
#include "platform/report/gui/ReportDesigner.h"
#include "platform/report/gui/ReportDesignerCanvas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Report;

namespace {

// Logs the missing name and returns null, which callers check with QVERIFY.
template <class T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// The action must exist and be enabled before it is triggered. Because QVERIFY returns only from
// this helper, the calling test goes on after a failure here, though QtTest has already recorded
// it.
void trigger(QObject* designer, const char* action)
{
    QAction* a = child<QAction>(designer, action);
    QVERIFY(a);
    QVERIFY(a->isEnabled());
    a->trigger();
}

QString readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty string, so comparing it with expected content simply
    // fails.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList bandNames(const ReportLayout& layout)
{
    QStringList names;
    for (const Band& b : layout.bands)
        names << b.name;
    return names;
}

// Drags on the canvas from one point to another, both in mm of the sheet.
void drag(DesignerCanvas* canvas, QPointF fromMm, QPointF toMm)
{
    // Both ends go through the canvas's own mm-to-view mapping, so drags follow the zoom; the
    // press, a move to the midpoint, a move to the end and the release make one drag with motion
    // events in between.
    const QPoint from = canvas->toView(fromMm).toPoint(), to = canvas->toView(toMm).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; the captions and question texts compared below are German.
    void initTestCase() { TestSupport::useGermanLocale(); }
    void init()
    {
        // A new RecordingPrompt per test keeps the counts from earlier tests out of this one.
        m_prompt = RecordingPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup() { Prompt::install(nullptr); }

    void missingLayoutOpensEmpty();
    void textInsertedMovedAndSavedComesBack();
    void mouseMovesAndResizesOnTheGrid();
    void saveAsGoesToTheGivenFolder();
    void bandsAddedRemovedAndOrdered();
    void propertyPanelEditsTheSelection();
    void fieldTreeListsDataSetsAndVariables();
    void closingAsksAboutUnsavedChanges();
    void previewGetsTheLayoutAsEdited();

private:
    RecordingPrompt m_prompt;
};

void TestReportDesigner::missingLayoutOpensEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fehlt.fr3"));
    // The path does not exist, so the designer is expected to start with defaults: no bands, an A4
    // page, a 10 mm left margin, unmodified, and no message.
    ReportDesigner designer(path);
    QCOMPARE(designer.objectName(), QStringLiteral("ReportDesigner"));
    QVERIFY(designer.isModal());
    QVERIFY(designer.layout().bands.isEmpty());
    QCOMPARE(designer.layout().page.size, QSizeF(210, 297));
    QCOMPARE(designer.layout().page.marginLeft, 10.0);
    QCOMPARE(designer.layoutPath(), path);
    QVERIFY(!designer.isModified());
    QVERIFY(designer.windowTitle().contains(QStringLiteral("Fehlt.fr3")));
    QVERIFY(m_prompt.messages.isEmpty());

    // Nothing changed: closing asks nothing and writes nothing.
    designer.show();
    designer.reject();
    QVERIFY(m_prompt.questions.isEmpty());
    QVERIFY(!QFile::exists(path));

    // A file that is there but no layout is told, and the designer stays empty.
    const QString broken = dir.filePath(QStringLiteral("Kaputt.fr3"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Content that is not a layout must produce exactly one message and leave the layout empty.
    f.write("kein XML");
    f.close();
    ReportDesigner other(broken);
    QVERIFY(other.layout().bands.isEmpty());
    QCOMPARE(m_prompt.messages.size(), 1);
}

void TestReportDesigner::textInsertedMovedAndSavedComesBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kundenliste.fr3"));
    ReportDesigner designer(path);
    designer.show();

    // Without a band, the text gets a data band of its own.
    trigger(&designer, "actInsertText");
    QCOMPARE(designer.layout().bands.size(), 1);
    QCOMPARE(designer.layout().bands.at(0).type, BandType::MasterData);
    QCOMPARE(designer.selectedBand(), 0);
    QCOMPARE(designer.selectedObject(), 0);
    const LayoutObject inserted = *designer.currentObject();
    QCOMPARE(inserted.type, ObjectType::Text);
    QCOMPARE(inserted.rect.topLeft(), QPointF(0, 0));
    QVERIFY(designer.isModified());
    QVERIFY(designer.windowTitle().endsWith(QStringLiteral(" *")));

    // Moved on the grid: 2 mm right and 3 mm down, the odd fractions rounded away.
    designer.moveSelectedBy(2.3, 2.8);
    QCOMPARE(designer.currentObject()->rect, QRectF(2, 3, inserted.rect.width(), inserted.rect.height()));
    auto* left = child<QDoubleSpinBox>(&designer, "propLeft");
    QVERIFY(left);
    QCOMPARE(left->value(), 2.0);
    // editSelected passes the selected object to the callback to change in place.
    designer.editSelected([](LayoutObject& o) { o.text = QStringLiteral("[tablekunden.\"Kundenname\"]"); });

    trigger(&designer, "actSave");
    QVERIFY(!designer.isModified());
    QVERIFY(!designer.windowTitle().endsWith(QStringLiteral(" *")));
    ReportLayout loaded;
    // load returns an empty string on success; the saved file must read back into identical XML.
    QCOMPARE(loaded.load(path), QString());
    QCOMPARE(loaded.toXml(), designer.layout().toXml());
    QCOMPARE(loaded.bands.size(), 1);
    const LayoutObject& back = loaded.bands.at(0).objects.at(0);
    QCOMPARE(back.rect, QRectF(2, 3, inserted.rect.width(), inserted.rect.height()));
    QCOMPARE(back.text, QStringLiteral("[tablekunden.\"Kundenname\"]"));
    QCOMPARE(back.name, inserted.name);

    // A designer opened on the saved file shows the same layout, unchanged.
    ReportDesigner again(path);
    QCOMPARE(again.layout().toXml(), loaded.toXml());
    QVERIFY(!again.isModified());

    // Keys nudge by a millimetre; Delete removes the object.
    designer.canvas()->setFocus();
    QTest::keyClick(designer.canvas(), Qt::Key_Right);
    QTest::keyClick(designer.canvas(), Qt::Key_Down);
    QCOMPARE(designer.currentObject()->rect.topLeft(), QPointF(3, 4));
    QTest::keyClick(designer.canvas(), Qt::Key_Delete);
    QVERIFY(designer.layout().bands.at(0).objects.isEmpty());
    QCOMPARE(designer.selectedBand(), 0);
    QCOMPARE(designer.selectedObject(), -1);
}

void TestReportDesigner::mouseMovesAndResizesOnTheGrid()
{
    QTemporaryDir dir;
    ReportDesigner designer(dir.filePath(QStringLiteral("Maus.fr3")));
    designer.show();
    // At zoom 2 every mouse position below depends on toView's scaling.
    designer.setZoom(2);
    designer.addBand(BandType::PageHeader);
    // addBand returns the new band's index (here 1, after the header) and selects it, so
    // insertObject and resizeSelected act in that band.
    const int data = designer.addBand(BandType::MasterData);
    designer.insertObject(ObjectType::Rect);
    designer.resizeSelected(20, 10);
    QCOMPARE(designer.currentObject()->rect, QRectF(0, 0, 20, 10));

    DesignerCanvas* canvas = designer.canvas();
    // The band's top-left on the sheet: the page's left margin across and bandTop down; object
    // rects are taken relative to it.
    const QPointF origin(designer.layout().page.marginLeft, canvas->bandTop(data));

    // Clicking the band's empty strip selects the band.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toView(origin + QPointF(100, 2)).toPoint());
    QCOMPARE(designer.selectedBand(), data);
    QCOMPARE(designer.selectedObject(), -1);

    // Dragging the box 7.4 mm right and 2.3 mm down lands on whole millimetres.
    drag(canvas, origin + QPointF(5, 5), origin + QPointF(12.4, 7.3));
    QCOMPARE(designer.selectedObject(), 0);
    QCOMPARE(designer.currentObject()->rect, QRectF(7, 2, 20, 10));
    QCOMPARE(child<QDoubleSpinBox>(&designer, "propLeft")->value(), 7.0);

    // The handle at the lower right corner resizes.
    drag(canvas, origin + QPointF(27, 12), origin + QPointF(32.6, 15.2));
    QCOMPARE(designer.currentObject()->rect, QRectF(7, 2, 26, 13));

    // The bottom edge of a band drags its height.
    const double height = designer.layout().bands.at(data).height;
    const double bottom = canvas->bandTop(data) + height;
    // A 4.4 mm drag of the bottom edge snaps to 4 mm and selects the band rather than any object.
    drag(canvas, QPointF(origin.x() + 150, bottom), QPointF(origin.x() + 150, bottom + 4.4));
    QCOMPARE(designer.selectedBand(), data);
    QCOMPARE(designer.selectedObject(), -1);
    QCOMPARE(designer.layout().bands.at(data).height, height + 4);

    // A line moves with both ends.
    designer.select(data, 0);
    designer.insertObject(ObjectType::Line);
    const QLineF line = designer.currentObject()->line;
    // Moving a line shifts both end points by the same amount.
    designer.moveSelectedBy(0, 4);
    QCOMPARE(designer.currentObject()->line, line.translated(0, 4));

    // Every kind of object draws, a picture that is not there as its stand-in.
    designer.insertObject(ObjectType::Picture);
    designer.editSelected([](LayoutObject& o) { o.file = QStringLiteral("fehlt.png"); });
    designer.insertObject(ObjectType::Text);
    // grab paints the whole canvas, including the picture whose file is missing.
    QVERIFY(!canvas->grab().isNull());
}

void TestReportDesigner::saveAsGoesToTheGivenFolder()
{
    QTemporaryDir dir;
    const QString delivered = dir.filePath(QStringLiteral("Kundenliste.fr3"));
    ReportLayout original;
    original.title = QStringLiteral("Kundenliste");
    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("Kopf");
    header.height = 10;
    original.bands.append(header);
    QCOMPARE(original.save(delivered), QString());

    ReportDesigner designer(delivered);
    const QString own = dir.filePath(QStringLiteral("EigeneBerichte"));
    // The save folder, not the folder of the opened file, is where Save As suggests saving. The
    // hook records each call and returns the answer. Given "Kundenliste" without a suffix, the
    // designer is expected to save to Kundenliste.fr3 in that folder.
    designer.setSaveFolder(own);
    QStringList asked;
    QString answer = QDir(own).filePath(QStringLiteral("Kundenliste"));
    designer.setFileDialogHook([&](bool save, const QString& suggested) {
        asked << QStringLiteral("%1 %2").arg(save ? QStringLiteral("save") : QStringLiteral("open"), suggested);
        return answer;
    });
    designer.selectBand(0);
    designer.insertObject(ObjectType::Text);

    trigger(&designer, "actSaveAs");
    QCOMPARE(asked, QStringList{QStringLiteral("save ") + QDir(own).filePath(QStringLiteral("Kundenliste.fr3"))});
    const QString saved = QDir(own).filePath(QStringLiteral("Kundenliste.fr3"));
    QCOMPARE(designer.layoutPath(), saved);
    QVERIFY(!designer.isModified());
    ReportLayout check;
    QCOMPARE(check.load(saved), QString());
    QCOMPARE(check.bands.at(0).objects.size(), 1);
    // The delivered copy stays as it was.
    QCOMPARE(readFile(delivered), QString::fromUtf8(original.toXml()));

    // Opening goes through the hook too and starts in the open folder; unsaved changes are asked
    // about first.
    asked.clear();
    // The hook now answers with the delivered file, and the open dialog must start in the open
    // folder.
    answer = delivered;
    designer.setOpenFolder(dir.path());
    designer.insertObject(ObjectType::Rect);
    // Answering no to the save question discards the rectangle: the saved copy still has one
    // object, and the opened delivered file has none.
    m_prompt.answers = {false};
    trigger(&designer, "actOpen");
    QCOMPARE(m_prompt.questions, QStringList{QStringLiteral("Änderungen am Bericht speichern?")});
    QCOMPARE(asked, QStringList{QStringLiteral("open ") + dir.path()});
    QCOMPARE(check.load(saved), QString());
    QCOMPARE(check.bands.at(0).objects.size(), 1);
    QCOMPARE(designer.layoutPath(), delivered);
    QVERIFY(designer.layout().bands.at(0).objects.isEmpty());

    // Cancelled: nothing is written.
    answer.clear();
    designer.selectBand(0);
    designer.insertObject(ObjectType::Line);
    QVERIFY(!designer.saveAs());
    QVERIFY(designer.isModified());
    QCOMPARE(readFile(delivered), QString::fromUtf8(original.toXml()));
}

void TestReportDesigner::bandsAddedRemovedAndOrdered()
{
    QTemporaryDir dir;
    ReportDesigner designer(dir.filePath(QStringLiteral("Baender.fr3")));
    auto* kind = child<QComboBox>(&designer, "bandTypeBox");
    QVERIFY(kind);
    // Picks a band type by its German caption in the combo box, then triggers the add action.
    auto add = [&](const QString& caption) {
        kind->setCurrentIndex(kind->findText(caption));
        QVERIFY(kind->currentIndex() >= 0);
        trigger(&designer, "actAddBand");
    };
    add(QStringLiteral("Seitenkopf"));
    add(QStringLiteral("Hauptdaten"));
    add(QStringLiteral("Seitenfuß"));
    // Names are the caption plus a running number, and ß in the caption appears as ss in the name.
    QCOMPARE(bandNames(designer.layout()), (QStringList{QStringLiteral("Seitenkopf1"), QStringLiteral("Hauptdaten1"),
                                                        QStringLiteral("Seitenfuss1")}));
    QCOMPARE(designer.layout().bands.at(2).type, BandType::PageFooter);

    // A new band goes after the selected one.
    designer.selectBand(0);
    add(QStringLiteral("Gruppenkopf"));
    QCOMPARE(designer.layout().bands.at(1).type, BandType::GroupHeader);
    QCOMPARE(designer.selectedBand(), 1);

    // Ordering moves the band with its objects and keeps it selected.
    designer.insertObject(ObjectType::Text);
    designer.selectBand(1);
    trigger(&designer, "actBandDown");
    QCOMPARE(designer.selectedBand(), 2);
    QCOMPARE(designer.layout().bands.at(2).type, BandType::GroupHeader);
    QCOMPARE(designer.layout().bands.at(2).objects.size(), 1);
    QCOMPARE(designer.layout().bands.at(1).type, BandType::MasterData);
    trigger(&designer, "actBandUp");
    trigger(&designer, "actBandUp");
    QCOMPARE(designer.selectedBand(), 0);
    QCOMPARE(designer.layout().bands.at(0).type, BandType::GroupHeader);
    // At the top, moving up is disabled; at the last index, 3, moving down is disabled.
    QVERIFY(!child<QAction>(&designer, "actBandUp")->isEnabled());
    designer.selectBand(3);
    QVERIFY(!child<QAction>(&designer, "actBandDown")->isEnabled());

    // The strips lie one below the other in the file's order.
    DesignerCanvas* canvas = designer.canvas();
    // Each strip starts where the previous one ends: its top plus its height, the caption height
    // and the gap.
    for (int b = 1; b < designer.layout().bands.size(); ++b)
        QCOMPARE(canvas->bandTop(b), canvas->bandTop(b - 1) + designer.layout().bands.at(b - 1).height +
                                         DesignerCanvas::CaptionHeight + DesignerCanvas::BandGap);

    designer.selectBand(0);
    // Removing the first band keeps index 0 selected, which is now the next band; removing the
    // last of three (index 2) selects the new last band, 1.
    trigger(&designer, "actRemoveBand");
    QCOMPARE(bandNames(designer.layout()), (QStringList{QStringLiteral("Seitenkopf1"), QStringLiteral("Hauptdaten1"),
                                                        QStringLiteral("Seitenfuss1")}));
    QCOMPARE(designer.selectedBand(), 0);
    designer.selectBand(2);
    trigger(&designer, "actRemoveBand");
    QCOMPARE(designer.selectedBand(), 1);
    trigger(&designer, "actRemoveBand");
    trigger(&designer, "actRemoveBand");
    QVERIFY(designer.layout().bands.isEmpty());
    // With no bands left, the selection is -1 and remove is disabled.
    QCOMPARE(designer.selectedBand(), -1);
    QVERIFY(!child<QAction>(&designer, "actRemoveBand")->isEnabled());
}

void TestReportDesigner::propertyPanelEditsTheSelection()
{
    QTemporaryDir dir;
    DataSet kunden(nullptr, QStringLiteral("tablekunden"));
    kunden.addField(QStringLiteral("Ort"), FieldType::String, 40);
    // The data sets passed here are what the data band's combo offers.
    ReportDesigner designer(dir.filePath(QStringLiteral("Panel.fr3")), {&kunden});

    // A data band offers the data sets; a group header its condition.
    designer.addBand(BandType::MasterData);
    auto* dataSet = child<QComboBox>(&designer, "propDataSet");
    QVERIFY(dataSet);
    QVERIFY(dataSet->findText(QStringLiteral("tablekunden")) >= 0);
    dataSet->setCurrentIndex(dataSet->findText(QStringLiteral("tablekunden")));
    QCOMPARE(designer.layout().bands.at(0).dataSet, QStringLiteral("tablekunden"));
    // The panel for a data band has no condition field; it appears only for a group header.
    QVERIFY(!designer.findChild<QLineEdit*>(QStringLiteral("propCondition")));

    // Nothing selected: a new band goes to the end.
    designer.selectBand(-1);
    designer.addBand(BandType::GroupHeader);
    QCOMPARE(designer.selectedBand(), 1);
    auto* condition = child<QLineEdit>(&designer, "propCondition");
    QVERIFY(condition);
    // Typing is written through to the band at once, with no separate confirm step.
    QTest::keyClicks(condition, QStringLiteral("tablekunden.Ort"));
    QCOMPARE(designer.layout().bands.at(1).condition, QStringLiteral("tablekunden.Ort"));
    auto* height = child<QDoubleSpinBox>(&designer, "propHeight");
    height->setValue(12);
    QCOMPARE(designer.layout().bands.at(1).height, 12.0);

    // Text objects: text, font, alignment, format, frame, fill and box.
    designer.selectBand(0);
    designer.insertObject(ObjectType::Text);
    child<QPlainTextEdit>(&designer, "propText")->setPlainText(QStringLiteral("Summe [SUM(tablekunden.Betrag)]"));
    child<QDoubleSpinBox>(&designer, "propFontSize")->setValue(12);
    child<QCheckBox>(&designer, "propBold")->setChecked(true);
    auto* align = child<QComboBox>(&designer, "propAlign");
    // The combos "Rechts" and "Mitte" together give AlignRight | AlignVCenter on the object.
    align->setCurrentIndex(align->findText(QStringLiteral("Rechts")));
    auto* valign = child<QComboBox>(&designer, "propVAlign");
    valign->setCurrentIndex(valign->findText(QStringLiteral("Mitte")));
    child<QComboBox>(&designer, "propFormat")->setCurrentText(QStringLiteral("#,##0.00"));
    child<QCheckBox>(&designer, "propFrameBottom")->setChecked(true);
    // The fill is typed as hex text and read back as the colour (0xee, 0xee, 0xee).
    QTest::keyClicks(child<QLineEdit>(&designer, "propFill"), QStringLiteral("#eeeeee"));
    child<QDoubleSpinBox>(&designer, "propWidth")->setValue(40);
    child<QDoubleSpinBox>(&designer, "propTop")->setValue(1);

    const LayoutObject& o = *designer.currentObject();
    QCOMPARE(o.text, QStringLiteral("Summe [SUM(tablekunden.Betrag)]"));
    QCOMPARE(o.font.size, 12.0);
    QVERIFY(o.font.bold);
    QCOMPARE(o.alignment, Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(o.format, QStringLiteral("#,##0.00"));
    QVERIFY(o.frame.bottom && !o.frame.top && !o.frame.left && !o.frame.right);
    QCOMPARE(o.fill, QColor(0xee, 0xee, 0xee));
    QCOMPARE(o.rect.width(), 40.0);
    QCOMPARE(o.rect.top(), 1.0);

    // Reselected, the panel shows what the object holds.
    designer.selectBand(1);
    // Selecting another band first makes the panel reload from the object rather than keep its own
    // values.
    designer.select(0, 0);
    QCOMPARE(child<QComboBox>(&designer, "propAlign")->currentText(), QStringLiteral("Rechts"));
    QCOMPARE(child<QLineEdit>(&designer, "propFill")->text(), QStringLiteral("#eeeeee"));
    child<QLineEdit>(&designer, "propFill")->clear();
    // A fill of just a space leaves the colour invalid, which means no fill.
    QTest::keyClicks(child<QLineEdit>(&designer, "propFill"), QStringLiteral(" "));
    QVERIFY(!designer.currentObject()->fill.isValid());

    // Nothing selected: the page.
    designer.select(-1, -1);
    child<QCheckBox>(&designer, "propLandscape")->setChecked(true);
    QCOMPARE(designer.layout().page.size, QSizeF(297, 210));
    QVERIFY(designer.layout().page.landscape);
}

void TestReportDesigner::fieldTreeListsDataSetsAndVariables()
{
    QTemporaryDir dir;
    DataSet sysdat(nullptr, QStringLiteral("tablesysdat"));
    sysdat.addField(QStringLiteral("Firma"), FieldType::String, 60);
    DataSet kunden(nullptr, QStringLiteral("tablekunden"));
    kunden.addField(QStringLiteral("Kundennummer"), FieldType::Integer);
    kunden.addField(QStringLiteral("Kundenname"), FieldType::String, 60);
    // The null entry among the data sets is skipped, so the tree starts with the two data sets in
    // order, then the variables.
    ReportDesigner designer(dir.filePath(QStringLiteral("Felder.fr3")), {&sysdat, nullptr, &kunden});
    designer.show();

    auto* tree = child<QTreeWidget>(&designer, "fieldTree");
    QVERIFY(tree);
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    QCOMPARE(top.mid(0, 3),
             (QStringList{QStringLiteral("tablesysdat"), QStringLiteral("tablekunden"), QStringLiteral("Variablen")}));
    QTreeWidgetItem* customers = tree->topLevelItem(1);
    QCOMPARE(customers->childCount(), 2);
    QCOMPARE(customers->child(1)->text(0), QStringLiteral("Kundenname"));
    QTreeWidgetItem* variables = tree->topLevelItem(2);
    QStringList names;
    for (int i = 0; i < variables->childCount(); ++i)
        names << variables->child(i)->text(0);
    // The variables node lists exactly the designer's default variables, ending with
    // berichtsvariable05.
    QCOMPARE(names, ReportDesigner::defaultVariables());
    QCOMPARE(names.last(), QStringLiteral("berichtsvariable05"));

    // A double click inserts the field into the selected band.
    designer.addBand(BandType::PageHeader);
    designer.addBand(BandType::MasterData);
    // The data band added last is selected, so insertions go there and not into the page header.
    QCOMPARE(designer.selectedBand(), 1);
    tree->scrollToItem(customers->child(1));
    const QRect cell = tree->visualItemRect(customers->child(1));
    QVERIFY(cell.isValid());
    // The click selects the row before the double click inserts it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(designer.layout().bands.at(1).objects.size(), 1);
    // A copy: the insertions below may move the band's objects.
    const LayoutObject field = designer.layout().bands.at(1).objects.at(0);
    QCOMPARE(field.type, ObjectType::Text);
    QCOMPARE(field.text, QStringLiteral("[tablekunden.\"Kundenname\"]"));
    // The field becomes a text object holding the quoted reference, named after the field plus 1.
    QCOMPARE(field.name, QStringLiteral("Kundenname1"));
    QVERIFY(designer.layout().bands.at(0).objects.isEmpty());

    // A variable, a second time beside the first; a data set's own line inserts nothing.
    emit tree->itemDoubleClicked(variables->child(0), 0);
    emit tree->itemDoubleClicked(customers, 0);
    QCOMPARE(designer.layout().bands.at(1).objects.size(), 2);
    const LayoutObject& variable = designer.layout().bands.at(1).objects.at(1);
    QCOMPARE(variable.text, QStringLiteral("[berichtsvariable01]"));
    QVERIFY(variable.rect.left() >= field.rect.right());
}

void TestReportDesigner::closingAsksAboutUnsavedChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Frage.fr3"));

    // Yes: saved, then closed.
    {
        ReportDesigner designer(path);
        designer.show();
        designer.insertObject(ObjectType::Text);
        m_prompt.answers = {true};
        // A yes answer saves and then closes; the dialog result is Rejected, and the file matches
        // the layout.
        trigger(&designer, "actClose");
        QCOMPARE(m_prompt.questions, QStringList{QStringLiteral("Änderungen am Bericht speichern?")});
        QVERIFY(!designer.isVisible());
        QCOMPARE(designer.result(), int(QDialog::Rejected));
        ReportLayout saved;
        QCOMPARE(saved.load(path), QString());
        QCOMPARE(saved.toXml(), designer.layout().toXml());
    }
    // Kept to show that the "no" case below leaves the file untouched.
    const QString savedText = readFile(path);

    // No: closed, the file as it was.
    m_prompt.questions.clear();
    {
        ReportDesigner designer(path);
        designer.show();
        designer.selectBand(0);
        designer.insertObject(ObjectType::Rect);
        m_prompt.answers = {false};
        // close() also asks exactly once.
        designer.close();
        QCOMPARE(m_prompt.questions.size(), 1);
        QVERIFY(!designer.isVisible());
        QCOMPARE(readFile(path), savedText);
    }

    // Yes, but the file cannot be written: told, and the window stays open.
    m_prompt.questions.clear();
    {
        ReportDesigner designer(dir.filePath(QStringLiteral("Datei/Frage.fr3")));
        // A plain file named Datei takes the place of the directory, so saving into
        // Datei/Frage.fr3 fails.
        QFile blocker(dir.filePath(QStringLiteral("Datei")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        designer.show();
        designer.insertObject(ObjectType::Text);
        m_prompt.answers = {true};
        // Yes plus a failed save gives one question and one message, and the window stays open; a
        // second reject answered no then closes it.
        designer.reject();
        QCOMPARE(m_prompt.questions.size(), 1);
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY(designer.isVisible());
        m_prompt.answers = {false};
        designer.reject();
        QVERIFY(!designer.isVisible());
    }
}

void TestReportDesigner::previewGetsTheLayoutAsEdited()
{
    QTemporaryDir dir;
    ReportDesigner designer(dir.filePath(QStringLiteral("Vorschau.fr3")));
    QList<QByteArray> shown;
    // The hook receives the layout as edited, not as saved.
    designer.setPreviewHook([&](const ReportLayout& layout) { shown << layout.toXml(); });
    designer.insertObject(ObjectType::Text);
    trigger(&designer, "actPreview");
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first(), designer.layout().toXml());
    // Previewing saves nothing.
    QVERIFY(designer.isModified());
}

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
