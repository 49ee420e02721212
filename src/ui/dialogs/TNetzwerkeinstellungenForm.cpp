/*
 * Builds the network settings dialog's widgets on a QDialog, top to bottom: the title, a toolbar
 * with apply, help and close, section 1 with the embedded database path (a) and the server fields
 * (b), and section 2 with the file-storage folder. setupUi creates every widget into the struct's
 * pointers and gives each a Qt object name, so the owning dialog must call it before it touches
 * any of them. The four server edits are added in the order boundEdits lists them, so that list
 * alone decides their rows and labels. The Connection created last is parented to the dialog and
 * is deleted with it.
 */
#include "TNetzwerkeinstellungenForm.h"

#include "data/Globals.h"
#include "platform/Connection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Decodes the literal as UTF-8, so captions such as "Schließen" and "Übernehmen" keep their
// umlauts.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Sets the object name and hands back the same pointer typed as T, so creating, naming and
// assigning fit in one expression and the caller keeps a QLabel* or QPushButton* rather than a
// QWidget*.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(text(name));
    return widget;
}

// Each button is appended at the bar's end, so the buttons appear in the order of the calls, with
// separators placed between calls.
QToolButton* toolButton(QToolBar* bar, const char* name, const char* caption, const char* hint)
{
    auto* button = named(new QToolButton(bar), name);
    button->setText(text(caption));
    button->setToolTip(text(hint));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

// Shows a path that may be long in full, selectable for copying.
QLabel* pathLabel(QWidget* parent, const char* name)
{
    auto* label = named(new QLabel(parent), name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFrameShape(QFrame::StyledPanel);
    label->setWordWrap(true);
    label->setMinimumWidth(420);
    return label;
}

} // namespace

// The field names are the settings row's column names; the order of this list is the order of the
// rows in section (b).
QList<TNetzwerkeinstellungenForm::BoundEdit> TNetzwerkeinstellungenForm::boundEdits() const
{
    return {{wwDBEdit5, "IPAdresse", "SERVER (DNS oder IP)"},
            {wwDBEdit10, "SQLDatenbankname", "Datenbankname:"},
            {wwDBEdit3, "Benutzername", "Benutzername:"},
            {wwDBEdit9, "FTPPasswort", "Passwort"}};
}

// Qt's file dialogs select the first filter by default, so the SQLite files are shown first and
// "Alle Dateien" has to be chosen.
QStringList TNetzwerkeinstellungenForm::databaseFileFilters()
{
    return {text("SQLite-Datenbanken (*.db *.mdb)"), text("Alle Dateien (*)")};
}

// One entry only; because setupUi makes the combo editable, a stored value that is not in this
// list can still be typed or shown.
QList<std::pair<const char*, const char*>> TNetzwerkeinstellungenForm::providers()
{
    // The server is reached through Qt's PostgreSQL driver; an empty value means the default.
    return {{"PostgreSQL (Qt-Treiber QPSQL)", "QPSQL"}};
}

// Meant to run once on a fresh dialog; a second call would create a second set of widgets and
// overwrite the pointers.
void TNetzwerkeinstellungenForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(text("Netzwerkeinstellungen"));
    dialog->setWindowTitle(text("Datenbankpfade & Netzwerkeinstellungen"));
    // A dialog border with the system menu only.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(dialog);

    LabelTitle = named(new QLabel(text("Netzwerkeinstellungen"), dialog), "LabelTitle");
    QFont titleFont = LabelTitle->font();
    titleFont.setBold(true);
    // Scales the inherited size, e.g. a 9 pt default font becomes 12.6 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    LabelTitle->setFont(titleFont);
    layout->addWidget(LabelTitle);

    AdvToolBar1 = named(new QToolBar(dialog), "AdvToolBar1");
    DBAdvToolBarButton8 = toolButton(AdvToolBar1, "DBAdvToolBarButton8", "Übernehmen", "Übernehmen");
    AdvToolBar1->addSeparator();
    AdvToolBarButton2 = toolButton(AdvToolBar1, "AdvToolBarButton2", "Hilfe", "zur Hilfe zu diesem Formular");
    AdvToolBarButton12 = toolButton(AdvToolBar1, "AdvToolBarButton12", "Schließen", "Fenster schließen");
    layout->addWidget(AdvToolBar1);

    GroupBox1 = named(new QGroupBox(text("1. Stellen Sie hier Ihre Datenbankverbindung her, wählen Sie zwischen einer "
                                         "SQLite-Datenbank (a) und  einer SQL- Datenbank (b)"),
                                    dialog),
                      "GroupBox1");
    auto* section1 = new QVBoxLayout(GroupBox1);

    GroupBoxAccess = named(new QGroupBox(text("a) SQLite-Datenbank:"), GroupBox1), "GroupBoxAccess");
    auto* access = new QVBoxLayout(GroupBoxAccess);
    LabelDatenbankpfad = named(
        new QLabel(text("Lokation der Datenbank (bei Netzwerknutzung Pfad im eingebundenen Netzwerkordner zuweisen):"),
                   GroupBoxAccess),
        "LabelDatenbankpfad");
    LabelDatenbankpfad->setWordWrap(true);
    access->addWidget(LabelDatenbankpfad);
    auto* accessRow = new QHBoxLayout;
    btneinstellen = named(new QPushButton(text("einstellen ..."), GroupBoxAccess), "btneinstellen");
    DBText1 = pathLabel(GroupBoxAccess, "DBText1");
    accessRow->addWidget(btneinstellen);
    // Stretch factor 1 gives the spare width to the path label, so the button keeps its natural
    // size however long the path is.
    accessRow->addWidget(DBText1, 1);
    access->addLayout(accessRow);
    hlpERLHinweisDB = named(
        new QLabel(text("Bei Nutzung im Netz: Die Sicherung der Datenbank (oder Archive) sowie die Datenbankreparatur "
                        "darf nur exklusiv über \neinen Arbeitsplatz durchgeführt werden. d.h. erst nach Verlassen des "
                        "Programms durch alle weiteren Nutzer können \nobige Funktionen auf einem Arbeitsplatz "
                        "durchgeführt werden. "),
                   GroupBoxAccess),
        "hlpERLHinweisDB");
    // Shown in red and selectable, unlike the other captions, so the notice stands out and can be
    // copied.
    hlpERLHinweisDB->setStyleSheet(QStringLiteral("color: red;"));
    hlpERLHinweisDB->setTextInteractionFlags(Qt::TextSelectableByMouse);
    access->addWidget(hlpERLHinweisDB);
    section1->addWidget(GroupBoxAccess);

    GroupBoxSql =
        named(new QGroupBox(text("b) Datenbank auf ab PostgreSQL-Server 15 oder höher"), GroupBox1), "GroupBoxSql");
    auto* sql = new QFormLayout(GroupBoxSql);
    checkSQLDB = named(new QCheckBox(text("Nutzung aktivieren (Datenbank ist bereits eingerichtet)"), GroupBoxSql),
                       "checkSQLDB");
    // A row given only a widget spans both form columns, so the checkbox sits above the labelled
    // edits.
    sql->addRow(checkSQLDB);
    // Every server edit is parented to GroupBoxSql and gets the same minimum width, so the four
    // fields line up.
    const auto edit = [this](const char* name) {
        auto* e = named(new QLineEdit(GroupBoxSql), name);
        e->setMinimumWidth(260);
        return e;
    };
    wwDBEdit5 = edit("wwDBEdit5");
    wwDBEdit10 = edit("wwDBEdit10");
    wwDBEdit3 = edit("wwDBEdit3");
    wwDBEdit9 = edit("wwDBEdit9");
    wwDBEdit9->setEchoMode(QLineEdit::Password);
    wwDBEdit9->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    // The labels come from boundEdits, so the captions and the field mapping are kept in one
    // place.
    for (const BoundEdit& bound : boundEdits())
        sql->addRow(text(bound.label), bound.edit);
    wwDBComboBox1 = named(new QComboBox(GroupBoxSql), "wwDBComboBox1");
    wwDBComboBox1->setEditable(true);
    // The shown text goes in as item text and the stored value as item data, e.g. "QPSQL"; with
    // the combo editable, the current text may match neither.
    for (const auto& [shown, stored] : providers())
        wwDBComboBox1->addItem(text(shown), text(stored));
    sql->addRow(text("Provider/Driver"), wwDBComboBox1);
    btnVerbindungtesten = named(new QPushButton(text("Verbindung testen"), GroupBoxSql), "btnVerbindungtesten");
    sql->addRow(btnVerbindungtesten);
    section1->addWidget(GroupBoxSql);
    layout->addWidget(GroupBox1);

    GroupBox2 = named(new QGroupBox(text("2. Richten Sie hier den Zentralen Ablageordner ein (Netzwerkpfad für "
                                         "Berichtsablage, Dokumente, Artikelbilder,  Archive)"),
                                    dialog),
                      "GroupBox2");
    auto* storage = new QVBoxLayout(GroupBox2);
    // Without a folder of its own the storage is the database's folder, for the default database
    // the program folder.
    QString programFolder = ExePath;
    // Drops only a trailing slash for display, e.g. "/opt/app/" becomes "/opt/app"; the size check
    // keeps a root "/" as it is.
    if (programFolder.size() > 1 && programFolder.endsWith(QLatin1Char('/')))
        programFolder.chop(1);
    // The %1 in the caption is replaced by the program folder computed above.
    LabelAblage = named(new QLabel(text("Pfad für Dateiablage (bei Netzwerknutzung Pfad im eingebundenen "
                                        "Netzwerkordner zuweisen) Standard=%1:")
                                       .arg(programFolder),
                                   GroupBox2),
                        "LabelAblage");
    // Word wrap lets the label grow in height rather than forcing the dialog wider.
    LabelAblage->setWordWrap(true); // the program folder may be long
    storage->addWidget(LabelAblage);
    auto* storageRow = new QHBoxLayout;
    bt3einstellen = named(new QPushButton(text("einstellen ..."), GroupBox2), "bt3einstellen");
    DBText2 = pathLabel(GroupBox2, "DBText2");
    storageRow->addWidget(bt3einstellen);
    storageRow->addWidget(DBText2, 1);
    storage->addLayout(storageRow);
    layout->addWidget(GroupBox2);
    // The stretch takes any extra height, so the groups stay at the top when the dialog is
    // enlarged.
    layout->addStretch();

    ADOConnection1 = new Connection(dialog, text("ADOConnection1"));
}
