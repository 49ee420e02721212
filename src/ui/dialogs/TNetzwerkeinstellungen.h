#pragma once

#include "TNetzwerkeinstellungenForm.h"
#include "ui/ProgramParts.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <optional>

class DataSet;

// Where this workstation's main database is: an embedded database file, or a database server with
// its address, database, user, password and driver, switched on by checkSQLDB; and the central
// file-storage folder. The dialog edits the settings row (the data module's tablelocalsysdat) directly; every
// close posts it and copies it into the shared globals. The caller runs the start-up sequence
// afterwards, which connects from the row.
class TNetzwerkeinstellungen : public QDialog, public TNetzwerkeinstellungenForm
{
    Q_OBJECT
public:
    // `parts` hold the data module; they outlive the dialog. Throws DbError when the settings row
    // cannot be read.
    explicit TNetzwerkeinstellungen(ProgramParts& parts, QWidget* parent = nullptr);

    void FormCreate();
    // Runs on every way of closing: posts the row with AccessString rebuilt and copies it into the
    // globals. While an edit holds a value the row cannot take, asks whether to discard the changes:
    // Yes closes on the settings as stored, No refuses the close and keeps the text.
    void FormCloseQuery(bool& CanClose);
    // The embedded database file (a new name or an empty file starts a new book there; another
    // program's file is refused), the file-storage folder, the connection test.
    void btneinstellenClick();
    void bt3einstellenClick();
    void btnVerbindungtestenClick();
    void DBAdvToolBarButton8Click();
    void AdvToolBarButton2Click();
    void AdvToolBarButton12Click();

    // The pickers: the chosen file or folder, empty when cancelled. By default Qt's file dialogs
    // (OpenDialog1, FileOpenDialog1); tests replace them.
    using FileChooser = std::function<QString(const QString& folder, const QString& fileName)>;
    using FolderChooser = std::function<QString(const QString& folder)>;
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

    void done(int result) override;

private:
    DataSet& row() const;
    void bindEvents();
    // The row into the controls; edits not yet taken keep their text.
    void showRow();
    void updateButtons();
    // The row into edit state, as a change in a control puts it.
    void beginEdit();
    void markChanged(QWidget* control);
    // A changed control's text that the row does not take: the control's label and why.
    struct Refusal
    {
        QString label;
        QString reason;
        bool asError; // a value that is no setting at all, rather than one the row cannot hold
    };
    // Takes the changed controls' texts into the row. On the first one refused, the control keeps
    // the focus and its text, and the refusal is returned unsaid.
    std::optional<Refusal> takeEdits();
    // takeEdits, the refusal said; false then.
    bool commitEdits();
    // The changes not yet posted dropped: the row and the controls as stored.
    void discardEdits();
    QString provider() const;
    void showProvider(const QString& value);
    // The full path of the settings row's database file; a bare name is in the program folder.
    QString databasePath() const;

    ProgramParts& m_parts;
    TDM2& m_dm;
    QSet<QWidget*> m_changed;
    FileChooser m_fileChooser;
    FolderChooser m_folderChooser;
};
