/*
 * Edits the local settings row: database file, file storage folder, internet flag, and the
 * connection fields bound to line edits and the provider box. Typed values are only marked as
 * changed; takeEdits writes them into the row and stops at the first value refused. Every button
 * commits them first and refreshes the widgets from the row on its way out. Closing goes through
 * done and FormCloseQuery, which post the row and copy it into the program's globals.
 */
#include "TNetzwerkeinstellungen.h"

#include "data/DatabaseConnector.h"
#include "data/Globals.h"
#include "data/NetworkSettings.h"
#include "data/TDM2.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/ProgramFileDialog.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace {

// Looks a field up by its UTF-8 name in the row's current record.
Field* field(DataSet& row, const char* name)
{
    return row.fieldByName(QString::fromUtf8(name));
}

} // namespace

TNetzwerkeinstellungen::TNetzwerkeinstellungen(ProgramParts& parts, QWidget* parent)
    : QDialog(parent), m_parts(parts), m_dm(*parts.dm)
{
    setupUi(this);
    DataSet& settings = row();
    // Opened only when not yet active; the widgets below are filled from it.
    if (!settings.isActive())
        settings.open();
    // Each chooser returns the first chosen path, or an empty string when the dialog is cancelled.
    m_fileChooser = [this](const QString& folder, const QString& fileName) {
        QFileDialog dialog(this, QStringLiteral("Datenbank wählen"), folder);
        dialog.setObjectName(QStringLiteral("OpenDialog1"));
        ProgramFileDialog::prepare(dialog);
        // A new name starts a new book there.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(databaseFileFilters());
        dialog.setDefaultSuffix(QStringLiteral("db"));
        // Hidden files are listed too, so a database file in a hidden location can be picked.
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        dialog.selectFile(fileName);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    m_folderChooser = [this](const QString& folder) {
        QFileDialog dialog(this, QStringLiteral("Ablageordner wählen"), folder);
        dialog.setObjectName(QStringLiteral("FileOpenDialog1"));
        ProgramFileDialog::prepare(dialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // showRow after the wiring marks nothing as changed, since setText does not emit textEdited.
    bindEvents();
    showRow();
    FormCreate();
}

DataSet& TNetzwerkeinstellungen::row() const
{
    return *m_dm.tablelocalsysdat;
}

void TNetzwerkeinstellungen::bindEvents()
{
    connectGuarded(btneinstellen, &QPushButton::clicked, this, [this] { btneinstellenClick(); });
    connectGuarded(bt3einstellen, &QPushButton::clicked, this, [this] { bt3einstellenClick(); });
    connectGuarded(btnVerbindungtesten, &QPushButton::clicked, this, [this] { btnVerbindungtestenClick(); });
    connectGuarded(DBAdvToolBarButton8, &QToolButton::clicked, this, [this] { DBAdvToolBarButton8Click(); });
    connectGuarded(AdvToolBarButton2, &QToolButton::clicked, this, [this] { AdvToolBarButton2Click(); });
    connectGuarded(AdvToolBarButton12, &QToolButton::clicked, this, [this] { AdvToolBarButton12Click(); });
    // Only user typing marks an edit as changed; its value reaches the row later, in takeEdits.
    for (const BoundEdit& bound : boundEdits()) {
        QLineEdit* edit = bound.edit;
        connectGuarded(edit, &QLineEdit::textEdited, this, [this, edit] { markChanged(edit); });
    }
    // Typing in the box and picking an item both mark the provider as changed.
    connectGuarded(wwDBComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { markChanged(wwDBComboBox1); });
    connectGuarded(wwDBComboBox1, &QComboBox::activated, this, [this] { markChanged(wwDBComboBox1); });
    // The post button follows the row, also while a message of a handler is open.
    connectGuarded(m_dm.sourcelocalsysdat, &DataSource::stateChanged, this, [this] { updateButtons(); });
    // The check box writes its value into the row at once instead of waiting for takeEdits.
    connectGuarded(checkSQLDB, &QCheckBox::clicked, this, [this](bool checked) {
        beginEdit();
        field(row(), "Internetverbindung")->setValue(checked);
    });
}

void TNetzwerkeinstellungen::FormCreate()
{
    // restoreOverrideCursor removes one cursor per call, so the loop clears every stacked one.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    TGF::translation(this);
    // Exactly over the main window.
    if (QWidget* owner = parentWidget())
        setGeometry(owner->window()->geometry());
}

void TNetzwerkeinstellungen::showRow()
{
    DataSet& settings = row();
    DBText1->setText(field(settings, "Datenbankpfad")->asString());
    DBText2->setText(field(settings, "DateiAblagePfad")->asString());
    checkSQLDB->setChecked(field(settings, "Internetverbindung")->asBoolean());
    for (const BoundEdit& bound : boundEdits()) {
        // An edit still marked as changed keeps the user's text, so refreshing after a refused
        // value does not wipe the input.
        if (!m_changed.contains(bound.edit))
            bound.edit->setText(field(settings, bound.field)->asString());
    }
    if (!m_changed.contains(wwDBComboBox1))
        showProvider(field(settings, "FTPBenutzer")->asString());
    updateButtons();
}

void TNetzwerkeinstellungen::updateButtons()
{
    // The post button is usable only while the row is being edited.
    DBAdvToolBarButton8->setEnabled(row().isEditing());
}

void TNetzwerkeinstellungen::beginEdit()
{
    // Repeated calls start one edit only.
    if (!row().isEditing())
        row().edit();
    updateButtons();
}

void TNetzwerkeinstellungen::markChanged(QWidget* control)
{
    m_changed.insert(control);
    beginEdit();
}

QString TNetzwerkeinstellungen::provider() const
{
    // The box shows either an item's text or free text; a matching item yields its data, which is
    // the stored value, and free text is stored as typed.
    const QString shown = wwDBComboBox1->currentText().trimmed();
    const int item = wwDBComboBox1->findText(shown);
    return item >= 0 ? wwDBComboBox1->itemData(item).toString() : shown;
}

void TNetzwerkeinstellungen::showProvider(const QString& value)
{
    // No matching item gives index -1, which clears the selection; the raw value is then shown as
    // free text.
    const int item = wwDBComboBox1->findData(value);
    wwDBComboBox1->setCurrentIndex(item);
    if (item < 0)
        wwDBComboBox1->setEditText(value);
}

std::optional<TNetzwerkeinstellungen::Refusal> TNetzwerkeinstellungen::takeEdits()
{
    // With nothing marked the row is not put into edit.
    if (m_changed.isEmpty())
        return std::nullopt;
    beginEdit();
    QList<BoundEdit> bound = boundEdits();
    // The provider box joins the list as an entry without a line edit, under its own label.
    bound.append({nullptr, "FTPBenutzer", "Provider/Driver"});
    for (const BoundEdit& b : std::as_const(bound)) {
        QWidget* control = b.edit ? static_cast<QWidget*>(b.edit) : wwDBComboBox1;
        // Controls the user has not touched leave their fields as stored.
        if (!m_changed.contains(control))
            continue;
        // A wrong port would only show up as a server that cannot be reached.
        const QString problem = control == wwDBEdit5 ? DatabaseConnector::addressProblem(wwDBEdit5->text()) : QString();
        // An address problem is shown as an error; a value the field itself refuses, below, as a
        // message.
        if (!problem.isEmpty()) {
            control->setFocus();
            return Refusal{QString::fromUtf8(b.label), problem, true};
        }
        try {
            field(row(), b.field)->setValue(b.edit ? b.edit->text() : provider());
        } catch (const DbError& e) {
            control->setFocus();
            return Refusal{QString::fromUtf8(b.label), e.text(), false};
        }
        // Unmarked only once written: at a refusal the earlier controls are already in the row,
        // while the refused one and those after it stay marked.
        m_changed.remove(control);
    }
    return std::nullopt;
}

bool TNetzwerkeinstellungen::commitEdits()
{
    const std::optional<Refusal> refused = takeEdits();
    if (!refused)
        return true;
    const QString text =
        QStringLiteral("Die Eingabe bei \"%1\" wurde nicht übernommen.\n%2").arg(refused->label, refused->reason);
    if (refused->asError)
        Prompt::current().error(text);
    else
        Prompt::current().message(text);
    return false;
}

void TNetzwerkeinstellungen::discardEdits()
{
    // Marks are dropped first, so showRow reloads every edit from the stored row.
    m_changed.clear();
    if (row().isEditing())
        row().cancel();
    showRow();
}

QString TNetzwerkeinstellungen::databasePath() const
{
    const QString path = field(row(), "Datenbankpfad")->asString();
    // A relative path is resolved against the program folder and cleaned; an empty path stays
    // empty.
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir(ExePath).absoluteFilePath(path));
}

void TNetzwerkeinstellungen::DBAdvToolBarButton8Click()
{
    // The guard refreshes the widgets on every way out, also after a refusal.
    const auto done = qScopeGuard([this] { showRow(); });
    if (!commitEdits())
        return;
    if (row().isEditing())
        row().post();
}

void TNetzwerkeinstellungen::btneinstellenClick()
{
    const auto done = qScopeGuard([this] { showRow(); });
    if (!commitEdits())
        return;
    const QString current = databasePath();
    // With no database set the chooser opens in the program folder; otherwise in the current
    // file's folder with its name preselected.
    const QString folder = current.isEmpty() ? ExePath : DatabaseConnector::folderPart(current);
    const QString chosen = m_fileChooser(folder, QFileInfo(current).fileName());
    if (chosen.isEmpty())
        return;
    // Another program's file would get this program's tables, or the settings file itself.
    QString problem = NetworkSettings::databaseFileProblem(chosen);
    // A name that passes the check but does not exist yet is created as an empty book; any problem
    // leaves the row unchanged.
    if (problem.isEmpty() && !QFileInfo::exists(chosen))
        problem = NetworkSettings::createEmptyBook(chosen);
    if (!problem.isEmpty()) {
        Prompt::current().message(problem);
        return;
    }
    beginEdit();
    field(row(), "Datenbankpfad")->setValue(chosen);
    // The access string is derived from the row, so it is rebuilt before the immediate post.
    NetworkSettings::rebuildAccessString(row());
    row().post();
}

void TNetzwerkeinstellungen::bt3einstellenClick()
{
    const auto done = qScopeGuard([this] { showRow(); });
    if (!commitEdits())
        return;
    // Starts in the folder part of the stored storage path, or in the program folder when there is
    // none.
    const QString current = DatabaseConnector::folderPart(field(row(), "DateiAblagePfad")->asString());
    const QString chosen = m_folderChooser(current.isEmpty() ? ExePath : current);
    if (chosen.isEmpty())
        return;
    beginEdit();
    field(row(), "DateiAblagePfad")->setValue(NetworkSettings::storedFolder(chosen));
    row().post();
}

void TNetzwerkeinstellungen::btnVerbindungtestenClick()
{
    const auto done = qScopeGuard([this] { showRow(); });
    if (!commitEdits())
        return;
    // Pending values are committed and posted first, so the test uses what is stored.
    if (row().isEditing())
        row().post();
    // The test runs on the globals, so the row is copied there first.
    NetworkSettings::copyRowToGlobals(row(), false);
    QString error;
    NetworkSettings::TestOutcome outcome;
    {
        // The inner scope ends the wait cursor as soon as the test returns or throws.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        outcome = NetworkSettings::testServer(*ADOConnection1, &error);
    }
    // Any other outcome shows nothing here.
    if (outcome == NetworkSettings::TestOutcome::Connected)
        Prompt::current().message(QStringLiteral("Verbindungsaufbau erfolgreich"));
    else if (outcome == NetworkSettings::TestOutcome::Failed)
        Prompt::current().error(QStringLiteral("Verbindungsaufbau fehlgeschlagen, bitte die Daten überprüfen") +
                                QStringLiteral("\n\n") + error);
}

void TNetzwerkeinstellungen::AdvToolBarButton2Click()
{
    if (m_parts.gf)
        m_parts.gf->hilfeaufruf(QStringLiteral("netzwerkeinstellungen.htm"));
}

void TNetzwerkeinstellungen::AdvToolBarButton12Click()
{
    close();
}

void TNetzwerkeinstellungen::FormCloseQuery(bool& CanClose)
{
    // Closing is allowed unless the user chooses below to keep editing.
    CanClose = true;
    // A value the row cannot take is neither stored nor thrown away unseen: the user corrects it,
    // or lets the changes go and keeps the settings as they are stored.
    if (const std::optional<Refusal> refused = takeEdits()) {
        // Default No: a stray Enter keeps the dialog open with the value to correct.
        if (!Prompt::current().confirmDefaultNo(
                QStringLiteral("Die Einstellungen enthalten bei \"%1\" einen ungültigen Wert und können nicht "
                               "gespeichert werden.\n%2\n\nÄnderungen verwerfen?")
                    .arg(refused->label, refused->reason))) {
            CanClose = false;
            return;
        }
        // Yes drops every typed change, and the settings stay as stored.
        discardEdits();
    }
    // The access string is rebuilt and the row posted on every close, also without any change.
    const bool posted = showErrors([this] {
        beginEdit();
        NetworkSettings::rebuildAccessString(row());
        row().post();
    });
    // A failed post is cancelled, so the row goes back to its stored values.
    if (!posted && row().isEditing())
        row().cancel(); // said above; the start-up sequence reads the row as it is stored
    // Runs after either outcome of the post, copying the row as it now stands.
    showErrors([this] { NetworkSettings::copyRowToGlobals(row(), true); });
}

void TNetzwerkeinstellungen::done(int result)
{
    // accept, reject and close all end in done, so this check covers each way of closing.
    bool canClose = true;
    showErrors([this, &canClose] { FormCloseQuery(canClose); });
    // Only the user's No to discarding the changes keeps the dialog open.
    if (canClose)
        QDialog::done(result);
}
