/*
 * Runs a modal dialog for editing a report layout that is held in m_layout and saved as a .fr3
 * file. The DesignerCanvas gets a pointer to m_layout. It draws the layout and reports selection
 * changes, nudges and delete requests back through signals. The right-hand panel is rebuilt from
 * the current selection (object, band or page). Its editors write straight into m_layout through
 * editSelected, editBand or direct member access, and each change ends in changed() to repaint and
 * retitle. The layout counts as modified when its XML differs from the XML recorded at the last
 * load or save, and file choice and preview can each be taken over by a callback.
 */
#include "ReportDesigner.h"

#include "ReportDesignerCanvas.h"
#include "ReportPreview.h"
#include "platform/DataSet.h"
#include "platform/Prompt.h"
#include "platform/report/ReportEngine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Report {

namespace {

// Item-data roles on field tree items. DataSetRole holds the data-set or variable name and
// FieldRole the field name. Heading items carry neither, so fieldActivated ignores them.
constexpr int DataSetRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;

// Sets the order of band types in the toolbar's band combo and in the band panel's choice.
// Position i in either widget means allBandTypes.at(i).
const QList<BandType> allBandTypes{BandType::ReportTitle, BandType::PageHeader,   BandType::ColumnHeader,
                                   BandType::GroupHeader, BandType::MasterData,   BandType::DetailData,
                                   BandType::GroupFooter, BandType::MasterFooter, BandType::ReportSummary,
                                   BandType::PageFooter};

// Gives an invalid colour as empty text, an opaque one as #rrggbb, and any other as #aarrggbb. For
// example, red at alpha 128 gives "#80ff0000".
QString colorText(const QColor& c)
{
    if (!c.isValid())
        return {};
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// The panel's editors: each writes its value back through the setter as it changes.
class PanelForm
{
public:
    // The helper does not own either pointer. Every widget it creates is a child of the panel and
    // is added as one row of the form.
    PanelForm(QWidget* panel, QFormLayout* form) : m_panel(panel), m_form(form) {}

    void heading(const QString& text)
    {
        // The caption is HTML-escaped before it is wrapped in bold tags, so a caption containing <
        // or & shows literally.
        auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()), m_panel);
        m_form->addRow(label);
    }

    QLineEdit* line(const QString& label, const char* name, const QString& value,
                    std::function<void(const QString&)> set, const QString& placeholder = {})
    {
        auto* edit = new QLineEdit(value, m_panel);
        edit->setObjectName(QLatin1String(name));
        edit->setPlaceholderText(placeholder);
        // textEdited fires only on user edits, so filling the editor with the initial value does
        // not call the setter. Using the editor as context object ends the connection when the
        // panel is deleted.
        QObject::connect(edit, &QLineEdit::textEdited, edit, std::move(set));
        m_form->addRow(label, edit);
        return edit;
    }

    QPlainTextEdit* text(const QString& label, const char* name, const QString& value,
                         std::function<void(const QString&)> set)
    {
        auto* edit = new QPlainTextEdit(value, m_panel);
        edit->setObjectName(QLatin1String(name));
        edit->setTabChangesFocus(true);
        // Sizes the editor to four text lines plus 10 pixels. For example, a line spacing of 16
        // gives 74 pixels.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 10);
        // textChanged also fires on programmatic changes. The value is passed to the constructor
        // before this connect, so the initial fill is not written back.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, set] { set(edit->toPlainText()); });
        m_form->addRow(label, edit);
        return edit;
    }

    QDoubleSpinBox* number(const QString& label, const char* name, double value, double min, double max,
                           std::function<void(double)> set, const QString& special = {})
    {
        auto* spin = new QDoubleSpinBox(m_panel);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(min, max);
        spin->setDecimals(1);
        spin->setSingleStep(1);
        // With special text set, the minimum value is shown as that text. The object font size
        // uses this, so 0 reads "Standard".
        spin->setSpecialValueText(special);
        // The range is set before the value, because QDoubleSpinBox starts at 0 to 99.99 and would
        // clamp values such as 200 or -5. The value is also set before connecting, so it is not
        // written back.
        spin->setValue(value);
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin, std::move(set));
        m_form->addRow(label, spin);
        return spin;
    }

    QCheckBox* check(const QString& label, const char* name, bool value, std::function<void(bool)> set)
    {
        auto* box = new QCheckBox(label, m_panel);
        box->setObjectName(QLatin1String(name));
        // The box is checked before connecting, so the initial state does not reach the setter.
        box->setChecked(value);
        QObject::connect(box, &QCheckBox::toggled, box, std::move(set));
        m_form->addRow(QString(), box);
        return box;
    }

    QComboBox* choice(const QString& label, const char* name, const QStringList& items, int index,
                      std::function<void(int)> set)
    {
        auto* box = new QComboBox(m_panel);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        // currentIndexChanged can deliver -1, for example when a combo is cleared, so the setters
        // passed here check for a negative index.
        box->setCurrentIndex(index);
        QObject::connect(box, &QComboBox::currentIndexChanged, box, std::move(set));
        m_form->addRow(label, box);
        return box;
    }

    // An editable choice whose text is the value.
    QComboBox* textChoice(const QString& label, const char* name, const QStringList& items, const QString& value,
                          std::function<void(const QString&)> set)
    {
        auto* box = new QComboBox(m_panel);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        box->addItems(items);
        // On an editable combo, setCurrentText shows the value even when it is not among the
        // items, such as a data-set name that is no longer known.
        box->setCurrentText(value);
        // currentTextChanged fires on every typed character as well as on picks from the list, so
        // the setter sees partial text.
        QObject::connect(box, &QComboBox::currentTextChanged, box, std::move(set));
        m_form->addRow(label, box);
        return box;
    }

    // The four sides of a frame in one row.
    void frame(const Frame& value, std::function<void(int side, bool on)> set)
    {
        auto* row = new QWidget(m_panel);
        auto* layout = new QGridLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // Side indexes run left, top, right, bottom, the same order that the setter in
        // buildObjectPanel uses to pick the Frame member.
        const char* names[] = {"propFrameLeft", "propFrameTop", "propFrameRight", "propFrameBottom"};
        const QStringList captions{QStringLiteral("Links"), QStringLiteral("Oben"), QStringLiteral("Rechts"),
                                   QStringLiteral("Unten")};
        const bool on[] = {value.left, value.top, value.right, value.bottom};
        for (int side = 0; side < 4; ++side) {
            auto* box = new QCheckBox(captions.at(side), row);
            box->setObjectName(QLatin1String(names[side]));
            box->setChecked(on[side]);
            QObject::connect(box, &QCheckBox::toggled, box, [set, side](bool checked) { set(side, checked); });
            // Lays the four sides out two by two. Left (0) goes to row 0 column 0, top (1) to row
            // 0 column 1, right (2) to row 1 column 0, and bottom (3) to row 1 column 1.
            layout->addWidget(box, side / 2, side % 2);
        }
        m_form->addRow(QStringLiteral("Rahmen"), row);
    }

private:
    QWidget* m_panel;
    QFormLayout* m_form;
};

// Returns the index into hAligns for the alignment. HCenter is tested before Right and Justify,
// and any alignment without these flags, AlignLeft included, gives 0.
int hAlignIndex(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return 1;
    if (a & Qt::AlignRight)
        return 2;
    if (a & Qt::AlignJustify)
        return 3;
    return 0;
}

// Returns the index into vAligns. VCenter wins over Bottom, and anything else, AlignTop included,
// gives 0.
int vAlignIndex(Qt::Alignment a)
{
    if (a & Qt::AlignVCenter)
        return 1;
    if (a & Qt::AlignBottom)
        return 2;
    return 0;
}

// These tables follow the caption order of the two alignment choices in buildObjectPanel, so an
// index from hAlignIndex or vAlignIndex maps straight back to a flag.
const Qt::Alignment hAligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
const Qt::Alignment vAligns[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};

} // namespace

// Pads the number to two digits, giving berichtsvariable01 through berichtsvariable05.
QStringList ReportDesigner::defaultVariables()
{
    QStringList names;
    for (int i = 1; i <= 5; ++i)
        names << QStringLiteral("berichtsvariable%1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// Each non-null data set's name and field names are copied into m_dataSets once, so the field tree
// does not follow later field changes. The DataSet pointers are kept for preview.
ReportDesigner::ReportDesigner(const QString& layoutPath, const QList<DataSet*>& dataSets, const QStringList& variables,
                               QWidget* parent)
    : QDialog(parent), m_programFolder(QCoreApplication::applicationDirPath()), m_variables(variables)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(1200, 800);
    for (DataSet* ds : dataSets) {
        if (!ds)
            continue;
        DataSetInfo info{ds, ds->objectName(), {}};
        for (const Field* f : ds->fields())
            info.fields << f->fieldName();
        m_dataSets.append(info);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("designerToolBar"));
    layout->addWidget(bar);
    m_editBar = new QToolBar(this);
    m_editBar->setObjectName(QStringLiteral("designerEditBar"));
    layout->addWidget(m_editBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    m_fieldTree = new QTreeWidget(splitter);
    m_fieldTree->setObjectName(QStringLiteral("fieldTree"));
    m_fieldTree->setHeaderLabel(QStringLiteral("Daten"));
    // The canvas holds a pointer to the m_layout member. openFile assigns to that member rather
    // than replacing it, so the pointer stays valid.
    m_canvas = new DesignerCanvas(&m_layout);
    m_canvas->setProgramFolder(m_programFolder);
    m_canvasScroll = new QScrollArea(splitter);
    m_canvasScroll->setObjectName(QStringLiteral("canvasScroll"));
    m_canvasScroll->setWidget(m_canvas);
    // The canvas is not stretched to the viewport. It keeps the size it sets for itself through
    // updateSize, and the scroll area scrolls over it.
    m_canvasScroll->setWidgetResizable(false);
    m_panelScroll = new QScrollArea(splitter);
    m_panelScroll->setObjectName(QStringLiteral("propertyScroll"));
    m_panelScroll->setWidgetResizable(true);
    splitter->addWidget(m_fieldTree);
    splitter->addWidget(m_canvasScroll);
    splitter->addWidget(m_panelScroll);
    // Only the canvas column takes extra width when the dialog grows. The field tree and the panel
    // keep their sizes.
    splitter->setStretchFactor(1, 1);
    m_panelScroll->setMinimumWidth(340);
    splitter->setSizes({220, 640, 340});
    layout->addWidget(splitter, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("designerStatus"));
    layout->addWidget(m_status);

    // Must be assigned before buildToolBar, which reads m_toolBar as the first bar to fill.
    m_toolBar = bar;
    buildToolBar();
    buildFieldTree();

    connect(m_canvas, &DesignerCanvas::selectionChanged, this, &ReportDesigner::selectionChanged);
    connect(m_canvas, &DesignerCanvas::layoutChanged, this, [this] { updateTitle(); });
    // Rebuilds the panel so its editors show values that were changed on the canvas itself.
    connect(m_canvas, &DesignerCanvas::editFinished, this, [this] { rebuildPanel(); });
    connect(m_canvas, &DesignerCanvas::nudged, this, &ReportDesigner::moveSelectedBy);
    connect(m_canvas, &DesignerCanvas::deleteRequested, this, &ReportDesigner::deleteSelected);
    connect(m_fieldTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { fieldActivated(item); });

    // m_path is set before openFile so the requested path is kept even when loading fails and
    // openFile returns early. A missing file becomes an empty, unnamed-content layout bound to
    // this path.
    m_path = layoutPath;
    openFile(layoutPath);
}

ReportDesigner::~ReportDesigner() = default;

// Resolves the folder in three steps: an explicit save folder first, then the folder of the
// current file, then the program folder.
QString ReportDesigner::saveFolder() const
{
    if (!m_saveFolder.isEmpty())
        return m_saveFolder;
    if (!m_path.isEmpty())
        return QFileInfo(m_path).absolutePath();
    return m_programFolder;
}

// The canvas gets the new folder too and is repainted, so it draws with the new folder.
void ReportDesigner::setProgramFolder(const QString& folder)
{
    m_programFolder = folder;
    m_canvas->setProgramFolder(folder);
    m_canvas->update();
}

void ReportDesigner::buildToolBar()
{
    QToolBar* bar = m_toolBar;
    // Creates an action with an object name and an optional shortcut, and connects it to slot.
    // Because bar is captured by reference, the reassignment below sends all later actions to the
    // edit bar.
    auto add = [&](const char* name, const QString& text, auto slot, const QKeySequence& key = {}) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(
        "actOpen", QStringLiteral("Öffnen"), [this] { openLayout(); }, QKeySequence::Open);
    add(
        "actSave", QStringLiteral("Speichern"), [this] { save(); }, QKeySequence::Save);
    add("actSaveAs", QStringLiteral("Speichern unter"), [this] { saveAs(); });
    bar->addSeparator();
    add("actPreview", QStringLiteral("Vorschau"), [this] { preview(); });
    bar->addSeparator();
    add(
        "actZoomIn", QStringLiteral("Vergrößern"), [this] { setZoom(zoom() * 1.25); }, QKeySequence::ZoomIn);
    add(
        "actZoomOut", QStringLiteral("Verkleinern"), [this] { setZoom(zoom() / 1.25); }, QKeySequence::ZoomOut);
    bar->addSeparator();
    add("actClose", QStringLiteral("Schließen"), [this] { reject(); });

    bar = m_editBar;
    add("actInsertText", QStringLiteral("Text"), [this] { insertObject(ObjectType::Text); });
    add("actInsertLine", QStringLiteral("Linie"), [this] { insertObject(ObjectType::Line); });
    add("actInsertRect", QStringLiteral("Rechteck"), [this] { insertObject(ObjectType::Rect); });
    add("actInsertPicture", QStringLiteral("Bild"), [this] { insertObject(ObjectType::Picture); });
    m_delete = add("actDelete", QStringLiteral("Löschen"), [this] { deleteSelected(); });
    bar->addSeparator();
    m_bandTypeBox = new QComboBox(bar);
    m_bandTypeBox->setObjectName(QStringLiteral("bandTypeBox"));
    // Each entry stores its BandType as an int, so addBand reads the type from currentData rather
    // than from the row position.
    for (BandType t : allBandTypes)
        m_bandTypeBox->addItem(designerBandCaption(t), int(t));
    m_bandTypeBox->setCurrentIndex(int(allBandTypes.indexOf(BandType::MasterData)));
    bar->addWidget(m_bandTypeBox);
    add("actAddBand", QStringLiteral("Band einfügen"),
        [this] { addBand(BandType(m_bandTypeBox->currentData().toInt())); });
    m_removeBand = add("actRemoveBand", QStringLiteral("Band entfernen"), [this] { removeBand(); });
    m_bandUp = add("actBandUp", QStringLiteral("Band nach oben"), [this] { moveBandUp(); });
    m_bandDown = add("actBandDown", QStringLiteral("Band nach unten"), [this] { moveBandDown(); });
}

// Builds one top item per data set with its fields, then "Variablen" and "Systemvariablen".
// Variable and system items carry only DataSetRole, so inserting them produces [name] with no
// field part.
void ReportDesigner::buildFieldTree()
{
    m_fieldTree->clear();
    for (const DataSetInfo& info : m_dataSets) {
        auto* top = new QTreeWidgetItem(m_fieldTree, {info.name});
        for (const QString& field : info.fields) {
            auto* item = new QTreeWidgetItem(top, {field});
            item->setData(0, DataSetRole, info.name);
            item->setData(0, FieldRole, field);
        }
    }
    auto* variables = new QTreeWidgetItem(m_fieldTree, {QStringLiteral("Variablen")});
    for (const QString& name : m_variables) {
        auto* item = new QTreeWidgetItem(variables, {name});
        item->setData(0, DataSetRole, name);
    }
    auto* system = new QTreeWidgetItem(m_fieldTree, {QStringLiteral("Systemvariablen")});
    for (const char* name : {"Page", "TotalPages", "Date", "Time", "Line"}) {
        auto* item = new QTreeWidgetItem(system, {QLatin1String(name)});
        item->setData(0, DataSetRole, QLatin1String(name));
    }
    m_fieldTree->expandAll();
}

// Double-clicking field F under data set D calls insertField("D", "F"). Clicking a heading item
// does nothing because it has no DataSetRole.
void ReportDesigner::fieldActivated(QTreeWidgetItem* item)
{
    if (!item || item->data(0, DataSetRole).toString().isEmpty())
        return;
    insertField(item->data(0, DataSetRole).toString(), item->data(0, FieldRole).toString());
}

// Serialises the whole layout on each call. updateTitle uses this after every change to decide
// whether the title shows the star.
bool ReportDesigner::isModified() const
{
    return m_layout.toXml() != m_savedXml;
}

void ReportDesigner::markSaved()
{
    m_savedXml = m_layout.toXml();
    updateTitle();
}

void ReportDesigner::updateTitle()
{
    QString name = QFileInfo(m_path).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Unbenannt");
    setWindowTitle(
        QStringLiteral("Berichtsdesigner - %1%2").arg(name, isModified() ? QStringLiteral(" *") : QString()));
}

// Loads into a temporary, so a failed load leaves the current layout and path untouched and shows
// the error. A path that does not exist is not an error: it yields an empty layout that will be
// saved under that path.
bool ReportDesigner::openFile(const QString& path)
{
    ReportLayout loaded;
    if (QFileInfo::exists(path)) {
        const QString error = loaded.load(path);
        if (!error.isEmpty()) {
            Prompt::current().message(QStringLiteral("Der Bericht %1 konnte nicht geladen werden.\n%2")
                                          .arg(QDir::toNativeSeparators(path), error));
            return false;
        }
    }
    m_layout = loaded;
    m_path = path;
    // The selection is cleared before the canvas is resized and redrawn, because the old band and
    // object indexes may not exist in the new layout.
    m_canvas->select(-1);
    m_canvas->updateSize();
    m_canvas->update();
    markSaved();
    return true;
}

bool ReportDesigner::saveTo(const QString& path)
{
    // Creates the target folder first. A failure here is not checked separately and surfaces
    // through the error returned by save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString error = m_layout.save(path);
    if (!error.isEmpty()) {
        Prompt::current().message(QStringLiteral("Der Bericht konnte nicht gespeichert werden.\n%1").arg(error));
        return false;
    }
    m_path = path;
    markSaved();
    m_status->setText(QStringLiteral("Gespeichert: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

bool ReportDesigner::save()
{
    if (m_path.isEmpty())
        return saveAs();
    return saveTo(m_path);
}

// When m_fileDialog is set it replaces both native dialogs. In either case an empty result means
// the user cancelled.
QString ReportDesigner::chooseFile(bool save, const QString& suggested)
{
    if (m_fileDialog)
        return m_fileDialog(save, suggested);
    const QString filter = QStringLiteral("Berichte (*.fr3)");
    return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Bericht speichern unter"), suggested, filter)
                : QFileDialog::getOpenFileName(this, QStringLiteral("Bericht öffnen"), suggested, filter);
}

// Suggests the current file name, or Bericht.fr3, inside saveFolder(). The extension is checked
// without regard to case, so "a.FR3" is kept as is and "a" becomes "a.fr3".
bool ReportDesigner::saveAs()
{
    QString name = QFileInfo(m_path).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Bericht.fr3");
    QString path = chooseFile(true, QDir(saveFolder()).filePath(name));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive))
        path += QStringLiteral(".fr3");
    return saveTo(path);
}

// Returns false only when the user chose to save and the save failed or the save-as dialog was
// cancelled. Declining keeps the changes in memory and returns true.
bool ReportDesigner::askToSave()
{
    if (!isModified())
        return true;
    if (Prompt::current().confirm(QStringLiteral("Änderungen am Bericht speichern?")))
        return save();
    return true;
}

// Opening is abandoned, with the current layout kept, when askToSave fails or no file is chosen.
bool ReportDesigner::openLayout()
{
    if (!askToSave())
        return false;
    const QString path = chooseFile(false, openFolder());
    if (path.isEmpty())
        return false;
    return openFile(path);
}

// The dialog stays open only when the user chose to save and the save did not complete.
void ReportDesigner::reject()
{
    if (isModified()) {
        if (Prompt::current().confirm(QStringLiteral("Änderungen am Bericht speichern?"))) {
            if (!save())
                return;
        } else {
            // Dropped: the window shows the file as it is again should it be opened once more.
            m_savedXml = m_layout.toXml();
        }
    }
    QDialog::reject();
}

// A set m_preview callback gets the layout instead of the built-in preview. Otherwise data sets
// fill engine slots in m_dataSets order, stopping at SlotCount, and the prepared document is shown
// modally.
void ReportDesigner::preview()
{
    if (m_preview) {
        m_preview(m_layout);
        return;
    }
    ReportEngine engine;
    int slot = 0;
    for (const DataSetInfo& info : m_dataSets)
        if (info.dataSet && slot < ReportEngine::SlotCount)
            engine.setDataSet(slot++, info.dataSet);
    engine.setProgramFolder(m_programFolder);
    engine.setLayout(m_layout, m_path);
    ReportPreview window(this);
    window.setDocument(engine.prepare());
    window.setLayoutFile(m_path);
    window.exec();
}

void ReportDesigner::select(int band, int object)
{
    m_canvas->select(band, object);
}

int ReportDesigner::selectedBand() const
{
    return m_canvas->selectedBand();
}

int ReportDesigner::selectedObject() const
{
    return m_canvas->selectedObject();
}

// Returns a pointer into m_layout.bands that is valid only until the band list changes, so callers
// use it at once.
const Band* ReportDesigner::currentBand() const
{
    const int b = selectedBand();
    return b >= 0 ? &m_layout.bands.at(b) : nullptr;
}

const LayoutObject* ReportDesigner::currentObject() const
{
    const int b = selectedBand(), o = selectedObject();
    return b >= 0 && o >= 0 ? &m_layout.bands.at(b).objects.at(o) : nullptr;
}

// Rebuilds the panel for the new selection first. The status then shows "object in band", the band
// caption and name, or nothing.
void ReportDesigner::selectionChanged()
{
    rebuildPanel();
    updateActions();
    const Band* band = currentBand();
    const LayoutObject* object = currentObject();
    if (object)
        m_status->setText(QStringLiteral("%1 in %2").arg(object->name, band->name));
    else if (band)
        m_status->setText(QStringLiteral("%1 %2").arg(designerBandCaption(band->type), band->name));
    else
        m_status->clear();
}

// Delete stays enabled whenever a band is selected, because with no object selected deleteSelected
// removes the band. Up needs a band above and Down a band below.
void ReportDesigner::updateActions()
{
    const int b = selectedBand();
    m_delete->setEnabled(b >= 0);
    m_removeBand->setEnabled(b >= 0);
    m_bandUp->setEnabled(b > 0);
    m_bandDown->setEnabled(b >= 0 && b + 1 < m_layout.bands.size());
}

// Pass geometry when sizes may have changed so the canvas recomputes its size. The title is
// refreshed either way to add or drop the star.
void ReportDesigner::changed(bool geometry)
{
    if (geometry)
        m_canvas->updateSize();
    m_canvas->update();
    updateTitle();
}

// Strips characters that are not word characters, falls back to "Objekt" when nothing is left, and
// always appends the first number unused in any band, compared case-insensitively. For example,
// "Kunden-Nr" becomes KundenNr1, or KundenNr2 if KundenNr1 or kundennr1 exists.
QString ReportDesigner::uniqueObjectName(const QString& base) const
{
    QString stem = base;
    stem.remove(QRegularExpression(QStringLiteral("[^\\w]")));
    if (stem.isEmpty())
        stem = QStringLiteral("Objekt");
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        bool used = false;
        for (const Band& b : m_layout.bands)
            for (const LayoutObject& o : b.objects)
                used = used || o.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

// Works like uniqueObjectName but keeps base unchanged and checks only band names. For example,
// "Kopf" gives Kopf1, then Kopf2.
QString ReportDesigner::uniqueBandName(const QString& base) const
{
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        bool used = false;
        for (const Band& b : m_layout.bands)
            used = used || b.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

// Returns the selected band, or else the first band. With no bands at all it creates a MasterData
// band, which addBand also selects.
int ReportDesigner::targetBand()
{
    if (selectedBand() >= 0)
        return selectedBand();
    if (!m_layout.bands.isEmpty())
        return 0;
    return addBand(BandType::MasterData);
}

// Places the new object at the top of the target band, next to the snapped right edge of its
// rightmost object. The new object is selected, and its index within the band is returned.
int ReportDesigner::insertObject(ObjectType type)
{
    const int b = targetBand();
    Band& band = m_layout.bands[b];
    // Next to the rightmost object, or at the left edge when that does not fit.
    double x = 0;
    for (const LayoutObject& o : band.objects)
        x = std::max(
            x, DesignerCanvas::snap(o.type == ObjectType::Line ? std::max(o.line.x1(), o.line.x2()) : o.rect.right()));
    LayoutObject o;
    o.type = type;
    double width = 30, height = 5;
    switch (type) {
    case ObjectType::Text:
        width = 50;
        o.name = uniqueObjectName(QStringLiteral("Text"));
        o.text = QStringLiteral("Text");
        break;
    case ObjectType::Line:
        o.name = uniqueObjectName(QStringLiteral("Linie"));
        width = 50;
        height = 0;
        break;
    case ObjectType::Rect:
        o.name = uniqueObjectName(QStringLiteral("Rechteck"));
        height = 10;
        o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
        break;
    case ObjectType::Picture:
        o.name = uniqueObjectName(QStringLiteral("Bild"));
        height = 20;
        break;
    }
    // Wraps to the left edge when the object would pass the printable width. For example, an edge
    // at 170 plus a 50 mm text on a 180 mm printable width gives x = 0.
    if (x + width > m_layout.page.printableWidth())
        x = 0;
    if (type == ObjectType::Line)
        o.line = QLineF(x, 0, x + width, 0);
    else
        o.rect = QRectF(x, 0, width, height);
    // The band grows to fit the new object and never shrinks. A line has height 0, so it leaves
    // the band height unchanged.
    band.height = std::max(band.height, height);
    band.objects.append(o);
    const int index = int(band.objects.size()) - 1;
    changed(true);
    select(b, index);
    return index;
}

// Relies on insertObject having selected the new text, so editSelected changes that object. The
// result is text "[D.\"F\"]", or "[D]" for a variable, named after the field or variable, 30 mm
// wide.
int ReportDesigner::insertField(const QString& dataSet, const QString& field)
{
    const int index = insertObject(ObjectType::Text);
    editSelected([&](LayoutObject& o) {
        o.text =
            field.isEmpty() ? QStringLiteral("[%1]").arg(dataSet) : QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
        o.name = uniqueObjectName(field.isEmpty() ? dataSet : field);
        o.rect.setWidth(30);
    });
    // Rebuilds the panel because it was built for the object before editSelected changed its text,
    // name and width.
    rebuildPanel();
    return index;
}

void ReportDesigner::deleteSelected()
{
    const int b = selectedBand(), o = selectedObject();
    if (b < 0)
        return;
    // With a band but no object selected, delete removes the whole band.
    if (o < 0) {
        removeBand();
        return;
    }
    m_layout.bands[b].objects.removeAt(o);
    changed();
    // After removal the band stays selected with no object, because the object indexes after the
    // removed one have shifted.
    select(b, -1);
}

// Does nothing without a selected object and always treats the edit as geometric. It does not
// rebuild the panel, because the panel's own editors call it on each keystroke. Callers that
// change values shown in the panel rebuild it themselves.
void ReportDesigner::editSelected(const std::function<void(LayoutObject&)>& edit)
{
    const int b = selectedBand(), o = selectedObject();
    if (b < 0 || o < 0)
        return;
    edit(m_layout.bands[b].objects[o]);
    changed(true);
}

void ReportDesigner::editBand(const std::function<void(Band&)>& edit)
{
    const int b = selectedBand();
    if (b < 0)
        return;
    edit(m_layout.bands[b]);
    changed(true);
}

// Snaps the new top-left corner, or a line's first point, after adding the offset. A line is
// translated as a whole, so its length and direction stay the same.
void ReportDesigner::moveSelectedBy(double dxMm, double dyMm)
{
    if (!currentObject())
        return;
    editSelected([&](LayoutObject& o) {
        if (o.type == ObjectType::Line) {
            const QPointF p1(DesignerCanvas::snap(o.line.x1() + dxMm), DesignerCanvas::snap(o.line.y1() + dyMm));
            o.line.translate(p1 - o.line.p1());
        } else {
            o.rect.moveTopLeft(
                QPointF(DesignerCanvas::snap(o.rect.left() + dxMm), DesignerCanvas::snap(o.rect.top() + dyMm)));
        }
    });
    rebuildPanel();
}

// For a line, width and height are offsets from P1 to P2 and may be negative. A rectangle is kept
// at least 1 mm in each direction after snapping.
void ReportDesigner::resizeSelected(double widthMm, double heightMm)
{
    if (!currentObject())
        return;
    editSelected([&](LayoutObject& o) {
        if (o.type == ObjectType::Line) {
            o.line.setP2(o.line.p1() + QPointF(DesignerCanvas::snap(widthMm), DesignerCanvas::snap(heightMm)));
        } else {
            o.rect.setWidth(std::max(1.0, DesignerCanvas::snap(widthMm)));
            o.rect.setHeight(std::max(1.0, DesignerCanvas::snap(heightMm)));
        }
    });
    rebuildPanel();
}

// Names the band after its caption with ß replaced by ss plus a number. Data bands get 6 mm,
// others 10 mm. The new band goes right after the selected band, or at the end when none is
// selected, and becomes the selection.
int ReportDesigner::addBand(BandType type)
{
    Band band;
    band.type = type;
    QString base = designerBandCaption(type);
    base.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    band.name = uniqueBandName(base);
    band.height = (type == BandType::MasterData || type == BandType::DetailData) ? 6 : 10;
    const int at = selectedBand() >= 0 ? selectedBand() + 1 : int(m_layout.bands.size());
    m_layout.bands.insert(at, band);
    changed(true);
    select(at, -1);
    return at;
}

void ReportDesigner::removeBand()
{
    const int b = selectedBand();
    if (b < 0)
        return;
    m_layout.bands.removeAt(b);
    changed(true);
    // Selects the band that now holds the same index, or the last band. When the list becomes
    // empty this selects -1, meaning nothing. For example, removing index 2 of 3 selects index 1.
    select(std::min(b, int(m_layout.bands.size()) - 1), -1);
}

void ReportDesigner::moveBandUp()
{
    const int b = selectedBand();
    if (b <= 0)
        return;
    m_layout.bands.swapItemsAt(b, b - 1);
    changed(true);
    // The selection follows the moved band and keeps its object index, because the objects inside
    // the band do not change.
    select(b - 1, selectedObject());
}

void ReportDesigner::moveBandDown()
{
    const int b = selectedBand();
    if (b < 0 || b + 1 >= m_layout.bands.size())
        return;
    m_layout.bands.swapItemsAt(b, b + 1);
    changed(true);
    select(b + 1, selectedObject());
}

// The toolbar steps the zoom by a factor of 1.25. Any limits on the value are the canvas's own.
void ReportDesigner::setZoom(double zoom)
{
    m_canvas->setZoom(zoom);
}

double ReportDesigner::zoom() const
{
    return m_canvas->zoom();
}

void ReportDesigner::rebuildPanel()
{
    // Uses deleteLater rather than immediate deletion, because the rebuild can run inside a signal
    // from one of the old panel's editors, such as the band-type choice. takeWidget detaches the
    // panel first so setWidget does not delete it at once.
    if (m_panel)
        m_panel->deleteLater();
    m_panelScroll->takeWidget();
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("propertyPanel"));
    auto* form = new QFormLayout(panel);
    if (currentObject())
        buildObjectPanel(form);
    else if (currentBand())
        buildBandPanel(form);
    else
        buildPagePanel(form);
    m_panelScroll->setWidget(panel);
    m_panel = panel;
}

void ReportDesigner::buildPagePanel(QFormLayout* layout)
{
    PanelForm form(layout->parentWidget(), layout);
    PageSetup& page = m_layout.page;
    form.heading(QStringLiteral("Seite"));
    form.line(QStringLiteral("Titel"), "propTitle", m_layout.title, [this](const QString& v) {
        m_layout.title = v;
        changed();
    });
    // Transposes the page size only when the flag and the page shape disagree. For example, 210 ×
    // 297 with landscape on becomes 297 × 210, while a size that is already wide is left as it is.
    form.check(QStringLiteral("Querformat"), "propLandscape", page.landscape, [this](bool on) {
        PageSetup& p = m_layout.page;
        p.landscape = on;
        if (on != (p.size.width() > p.size.height()))
            p.size.transpose();
        changed(true);
    });
    // The pointer-to-member lets one lambda build all four margin editors, each limited to 0 to
    // 100.
    auto margin = [&](const QString& label, const char* name, double PageSetup::*member) {
        form.number(label, name, page.*member, 0, 100, [this, member](double v) {
            m_layout.page.*member = v;
            changed(true);
        });
    };
    margin(QStringLiteral("Rand links"), "propMarginLeft", &PageSetup::marginLeft);
    margin(QStringLiteral("Rand oben"), "propMarginTop", &PageSetup::marginTop);
    margin(QStringLiteral("Rand rechts"), "propMarginRight", &PageSetup::marginRight);
    margin(QStringLiteral("Rand unten"), "propMarginBottom", &PageSetup::marginBottom);
    form.line(QStringLiteral("Schriftart"), "propFontFamily", page.font.family, [this](const QString& v) {
        m_layout.page.font.family = v;
        changed();
    });
    form.number(QStringLiteral("Schriftgröße"), "propFontSize", page.font.size, 1, 200, [this](double v) {
        m_layout.page.font.size = v;
        changed();
    });
}

void ReportDesigner::buildBandPanel(QFormLayout* layout)
{
    PanelForm form(layout->parentWidget(), layout);
    const Band& band = *currentBand();
    form.heading(QStringLiteral("Band"));
    form.line(QStringLiteral("Name"), "propName", band.name,
              [this](const QString& v) { editBand([&](Band& b) { b.name = v; }); });
    QStringList kinds;
    for (BandType t : allBandTypes)
        kinds << designerBandCaption(t);
    // A negative index is ignored. The panel is rebuilt after a type change because rows such as
    // Datensatz or Gruppenbedingung depend on the type.
    form.choice(QStringLiteral("Art"), "propBandType", kinds, int(allBandTypes.indexOf(band.type)), [this](int i) {
        if (i < 0)
            return;
        editBand([&](Band& b) { b.type = allBandTypes.at(i); });
        rebuildPanel(); // other kinds show other settings
    });
    form.number(QStringLiteral("Höhe"), "propHeight", band.height, 0, 1000,
                [this](double v) { editBand([&](Band& b) { b.height = v; }); });
    if (band.type == BandType::MasterData || band.type == BandType::DetailData) {
        // The empty first entry lets the data set be cleared, and since the combo is editable, a
        // name not in the list can also be typed.
        QStringList names{QString()};
        for (const DataSetInfo& info : m_dataSets)
            names << info.name;
        form.textChoice(QStringLiteral("Datensatz"), "propDataSet", names, band.dataSet,
                        [this](const QString& v) { editBand([&](Band& b) { b.dataSet = v; }); });
    }
    if (band.type == BandType::DetailData) {
        form.line(QStringLiteral("Hauptfelder"), "propMasterFields", band.masterFields,
                  [this](const QString& v) { editBand([&](Band& b) { b.masterFields = v; }); });
        form.line(QStringLiteral("Detailfelder"), "propDetailFields", band.detailFields,
                  [this](const QString& v) { editBand([&](Band& b) { b.detailFields = v; }); });
    }
    if (band.type == BandType::GroupHeader) {
        form.line(
            QStringLiteral("Gruppenbedingung"), "propCondition", band.condition,
            [this](const QString& v) { editBand([&](Band& b) { b.condition = v; }); },
            QStringLiteral("z. B. tablekunden.Ort"));
        form.check(QStringLiteral("Jede Gruppe auf neuer Seite"), "propStartNewPage", band.startNewPage,
                   [this](bool on) { editBand([&](Band& b) { b.startNewPage = on; }); });
        form.check(QStringLiteral("Auf jeder Seite wiederholen"), "propRepeatOnNewPage", band.repeatOnNewPage,
                   [this](bool on) { editBand([&](Band& b) { b.repeatOnNewPage = on; }); });
    }
}

void ReportDesigner::buildObjectPanel(QFormLayout* layout)
{
    PanelForm form(layout->parentWidget(), layout);
    const LayoutObject& object = *currentObject();
    const ObjectType type = object.type;
    // Indexed by the integer value of ObjectType, so this list must follow that enum's order.
    static const QStringList kinds{QStringLiteral("Text"), QStringLiteral("Linie"), QStringLiteral("Rechteck"),
                                   QStringLiteral("Bild")};
    form.heading(kinds.at(int(type)));
    // Wraps f(o, v) into a setter that takes only v and applies it to the selected object. Because
    // v is auto, one adapter serves string, double, bool and int editors.
    auto edit = [this](auto f) { return [this, f](auto v) { editSelected([&](LayoutObject& o) { f(o, v); }); }; };

    form.line(QStringLiteral("Name"), "propName", object.name,
              edit([](LayoutObject& o, const QString& v) { o.name = v; }));

    if (type == ObjectType::Text) {
        form.text(QStringLiteral("Text"), "propText", object.text,
                  edit([](LayoutObject& o, const QString& v) { o.text = v; }));
        // The placeholder shows the page font family, which is what an empty family here falls
        // back to when shown.
        form.line(QStringLiteral("Schriftart"), "propFontFamily", object.font.family,
                  edit([](LayoutObject& o, const QString& v) { o.font.family = v; }), m_layout.page.font.family);
        form.number(QStringLiteral("Schriftgröße"), "propFontSize", object.font.size, 0, 200,
                    edit([](LayoutObject& o, double v) { o.font.size = v; }), QStringLiteral("Standard"));
        form.check(QStringLiteral("Fett"), "propBold", object.font.bold,
                   edit([](LayoutObject& o, bool v) { o.font.bold = v; }));
        form.check(QStringLiteral("Kursiv"), "propItalic", object.font.italic,
                   edit([](LayoutObject& o, bool v) { o.font.italic = v; }));
        form.check(QStringLiteral("Unterstrichen"), "propUnderline", object.font.underline,
                   edit([](LayoutObject& o, bool v) { o.font.underline = v; }));
        form.choice(QStringLiteral("Ausrichtung"), "propAlign",
                    {QStringLiteral("Links"), QStringLiteral("Zentriert"), QStringLiteral("Rechts"),
                     QStringLiteral("Blocksatz")},
                    hAlignIndex(object.alignment), edit([](LayoutObject& o, int i) {
                        if (i >= 0)
                            o.alignment = hAligns[i] | (o.alignment & Qt::AlignVertical_Mask);
                    }));
        form.choice(QStringLiteral("Vertikal"), "propVAlign",
                    {QStringLiteral("Oben"), QStringLiteral("Mitte"), QStringLiteral("Unten")},
                    vAlignIndex(object.alignment), edit([](LayoutObject& o, int i) {
                        if (i >= 0)
                            o.alignment = vAligns[i] | (o.alignment & Qt::AlignHorizontal_Mask);
                    }));
        form.check(QStringLiteral("Zeilenumbruch"), "propWordWrap", object.wordWrap,
                   edit([](LayoutObject& o, bool v) { o.wordWrap = v; }));
        form.textChoice(QStringLiteral("Anzeigeformat"), "propFormat",
                        {QString(), QStringLiteral("#,##0.00"), QStringLiteral("#,##0.##"), QStringLiteral("0"),
                         QStringLiteral("#,##0.00;-#,##0.00;"), QStringLiteral("dd.mm.yyyy"),
                         QStringLiteral("dd.mm.yyyy hh:nn")},
                        object.format, edit([](LayoutObject& o, const QString& v) { o.format = v; }));
        // Text that does not parse as a colour, empty text included, stores black. The fill editor
        // below stores an invalid colour instead, which shows as the empty field with the
        // placeholder "keine".
        form.line(QStringLiteral("Schriftfarbe"), "propColor", colorText(object.color),
                  edit([](LayoutObject& o, const QString& v) {
                      const QColor c(v.trimmed());
                      o.color = c.isValid() ? c : QColor(Qt::black);
                  }),
                  QStringLiteral("#000000"));
    }
    if (type == ObjectType::Text || type == ObjectType::Rect) {
        form.line(QStringLiteral("Füllfarbe"), "propFill", colorText(object.fill),
                  edit([](LayoutObject& o, const QString& v) { o.fill = QColor(v.trimmed()); }),
                  QStringLiteral("keine"));
        form.frame(object.frame, [this](int side, bool on) {
            editSelected([&](LayoutObject& o) {
                // Picks the Frame member in the same side order that PanelForm::frame uses.
                bool* sides[] = {&o.frame.left, &o.frame.top, &o.frame.right, &o.frame.bottom};
                *sides[side] = on;
            });
        });
        form.number(QStringLiteral("Rahmenbreite"), "propFrameWidth", object.frame.width, 0, 10,
                    edit([](LayoutObject& o, double v) { o.frame.width = v; }))
            ->setDecimals(2);
        form.line(QStringLiteral("Rahmenfarbe"), "propFrameColor", colorText(object.frame.color),
                  edit([](LayoutObject& o, const QString& v) {
                      const QColor c(v.trimmed());
                      o.frame.color = c.isValid() ? c : QColor(Qt::black);
                  }),
                  QStringLiteral("#000000"));
    }
    if (type == ObjectType::Picture) {
        form.line(QStringLiteral("Datei"), "propFile", object.file,
                  edit([](LayoutObject& o, const QString& v) { o.file = v; }), QStringLiteral("logo.png"));
        form.line(QStringLiteral("Datenfeld"), "propDataField", object.dataField,
                  edit([](LayoutObject& o, const QString& v) { o.dataField = v; }),
                  QStringLiteral("tablesysdat.grafik"));
        form.check(QStringLiteral("Seitenverhältnis beibehalten"), "propKeepAspect", object.keepAspect,
                   edit([](LayoutObject& o, bool v) { o.keepAspect = v; }));
    }
    if (type == ObjectType::Line) {
        form.number(QStringLiteral("X1"), "propX1", object.line.x1(), -1000, 1000,
                    edit([](LayoutObject& o, double v) { o.line.setP1(QPointF(v, o.line.y1())); }));
        form.number(QStringLiteral("Y1"), "propY1", object.line.y1(), -1000, 1000,
                    edit([](LayoutObject& o, double v) { o.line.setP1(QPointF(o.line.x1(), v)); }));
        form.number(QStringLiteral("X2"), "propX2", object.line.x2(), -1000, 1000,
                    edit([](LayoutObject& o, double v) { o.line.setP2(QPointF(v, o.line.y2())); }));
        form.number(QStringLiteral("Y2"), "propY2", object.line.y2(), -1000, 1000,
                    edit([](LayoutObject& o, double v) { o.line.setP2(QPointF(o.line.x2(), v)); }));
        form.number(QStringLiteral("Linienbreite"), "propLineWidth", object.lineWidth, 0, 10,
                    edit([](LayoutObject& o, double v) { o.lineWidth = v; }))
            ->setDecimals(2);
        form.line(QStringLiteral("Farbe"), "propColor", colorText(object.color),
                  edit([](LayoutObject& o, const QString& v) {
                      const QColor c(v.trimmed());
                      o.color = c.isValid() ? c : QColor(Qt::black);
                  }),
                  QStringLiteral("#000000"));
    } else {
        // moveLeft and moveTop keep the width and height, while setWidth and setHeight keep the
        // left and top edges.
        form.number(QStringLiteral("Links"), "propLeft", object.rect.left(), -1000, 1000,
                    edit([](LayoutObject& o, double v) { o.rect.moveLeft(v); }));
        form.number(QStringLiteral("Oben"), "propTop", object.rect.top(), -1000, 1000,
                    edit([](LayoutObject& o, double v) { o.rect.moveTop(v); }));
        form.number(QStringLiteral("Breite"), "propWidth", object.rect.width(), 0, 1000,
                    edit([](LayoutObject& o, double v) { o.rect.setWidth(v); }));
        form.number(QStringLiteral("Höhe"), "propHeight", object.rect.height(), 0, 1000,
                    edit([](LayoutObject& o, double v) { o.rect.setHeight(v); }));
    }
    const QStringList stretches =
        type == ObjectType::Text
            ? QStringList{QStringLiteral("Keine"), QStringLiteral("Nach Inhalt"), QStringLiteral("Bis Bandende")}
            : QStringList{QStringLiteral("Keine"), QStringLiteral("Bis Bandende")};
    // Text objects offer all three modes, with the row index equal to the Stretch value. Other
    // objects offer two, so any stretch other than None shows as row 1.
    const int stretchIndex = type == ObjectType::Text ? int(object.stretch) : (object.stretch == Stretch::None ? 0 : 1);
    form.choice(QStringLiteral("Dehnen"), "propStretch", stretches, stretchIndex, edit([type](LayoutObject& o, int i) {
                    if (i < 0)
                        return;
                    // For non-text objects, row 1 maps to BandHeight and row 0 to None. For text,
                    // the row index is cast straight to Stretch.
                    o.stretch = type == ObjectType::Text ? Stretch(i) : (i ? Stretch::BandHeight : Stretch::None);
                }));
}

} // namespace Report
