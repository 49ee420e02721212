#pragma once

#include "platform/report/ReportLayout.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class DataSet;
class QAction;
class QComboBox;
class QFormLayout;
class QLabel;
class QScrollArea;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace Report {

class DesignerCanvas;

// The report designer: a modal window over one layout file. It shows the page with its bands as
// strips; text, line, rectangle and picture objects are inserted into the selected band, moved and
// resized with the mouse on a 1 mm grid and edited in the property panel. The tree on the left lists
// the data sets offered with their fields and the report variables; a double click inserts one as a
// text. Closing with unsaved changes asks whether to save them.
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    // Returns the chosen file, or an empty text when the user cancelled. save: a file to write.
    using FileDialogHook = std::function<QString(bool save, const QString& suggestedPath)>;
    using PreviewHook = std::function<void(const ReportLayout& layout)>;

    static QStringList defaultVariables();

    // A layout file that does not exist opens as an empty A4 page and is written there on saving.
    explicit ReportDesigner(const QString& layoutPath, const QList<DataSet*>& dataSets = {},
                            const QStringList& variables = defaultVariables(), QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // Where "Speichern unter" and "Öffnen" start; the layout's own folder until set.
    void setSaveFolder(const QString& folder) { m_saveFolder = folder; }
    QString saveFolder() const;
    // Where "Öffnen" starts; the save folder until set.
    void setOpenFolder(const QString& folder) { m_openFolder = folder; }
    QString openFolder() const { return m_openFolder.isEmpty() ? saveFolder() : m_openFolder; }
    // Picture files of the layout are looked up here; the application's folder by default.
    void setProgramFolder(const QString& folder);
    void setFileDialogHook(FileDialogHook hook) { m_fileDialog = std::move(hook); }
    // Replaces the preview; without one the designer prepares the layout over the offered data sets
    // and shows it in a ReportPreview.
    void setPreviewHook(PreviewHook hook) { m_preview = std::move(hook); }

    const ReportLayout& layout() const { return m_layout; }
    QString layoutPath() const { return m_path; }
    bool isModified() const;

    // Files. Errors are told through the prompt; false when nothing was read or written.
    bool openFile(const QString& path);
    bool saveTo(const QString& path);
    bool save();       // to the layout's file; asks for one when there is none
    bool saveAs();     // asks for the file through the hook or a file dialog
    bool openLayout(); // asks for the file; unsaved changes are asked about first
    void preview();

    // Selection: a band (object -1), an object in it, or nothing (band -1).
    void selectBand(int band) { select(band, -1); }
    void select(int band, int object);
    int selectedBand() const;
    int selectedObject() const;
    const Band* currentBand() const;
    const LayoutObject* currentObject() const;

    // Inserts an object of the kind into the selected band (the first band, or a new data band when
    // there is none) and selects it; returns its index in the band.
    int insertObject(ObjectType type);
    // Inserts a text "[dataSet."field"]" named after the field; a field left empty inserts the
    // variable or built-in named by dataSet.
    int insertField(const QString& dataSet, const QString& field);
    void deleteSelected();

    // Editing the selected object on the 1 mm grid: the new corners are rounded to whole millimetres.
    void moveSelectedBy(double dxMm, double dyMm);
    void resizeSelected(double widthMm, double heightMm);
    // Changes the selected object through the function and redraws.
    void editSelected(const std::function<void(LayoutObject&)>& edit);
    void editBand(const std::function<void(Band&)>& edit);

    // Bands: added after the selected band (or at the end), removed with their objects, moved.
    int addBand(BandType type);
    void removeBand();
    void moveBandUp();
    void moveBandDown();

    void setZoom(double zoom);
    double zoom() const;
    DesignerCanvas* canvas() const { return m_canvas; }

    // Asks about unsaved changes before the window closes: Yes saves, No drops them.
    void reject() override;

private:
    struct DataSetInfo
    {
        QPointer<DataSet> dataSet;
        QString name;
        QStringList fields;
    };

    void buildToolBar();
    void buildFieldTree();
    void rebuildPanel();
    void buildPagePanel(QFormLayout* form);
    void buildBandPanel(QFormLayout* form);
    void buildObjectPanel(QFormLayout* form);
    void fieldActivated(QTreeWidgetItem* item);
    void changed(bool geometry = false);
    void selectionChanged();
    void updateActions();
    void updateTitle();
    bool askToSave();
    int targetBand();
    QString uniqueObjectName(const QString& base) const;
    QString uniqueBandName(const QString& base) const;
    QString chooseFile(bool save, const QString& suggested);
    void markSaved();

    ReportLayout m_layout;
    QString m_path;
    QString m_saveFolder;
    QString m_openFolder;
    QString m_programFolder;
    QByteArray m_savedXml;
    QList<DataSetInfo> m_dataSets;
    QStringList m_variables;
    FileDialogHook m_fileDialog;
    PreviewHook m_preview;

    DesignerCanvas* m_canvas = nullptr;
    QToolBar *m_toolBar = nullptr, *m_editBar = nullptr;
    QScrollArea* m_canvasScroll = nullptr;
    QTreeWidget* m_fieldTree = nullptr;
    QScrollArea* m_panelScroll = nullptr;
    QPointer<QWidget> m_panel;
    QComboBox* m_bandTypeBox = nullptr;
    QLabel* m_status = nullptr;
    QAction *m_delete = nullptr, *m_removeBand = nullptr, *m_bandUp = nullptr, *m_bandDown = nullptr;
};

} // namespace Report
