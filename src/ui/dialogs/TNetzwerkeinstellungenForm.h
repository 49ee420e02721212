#pragma once

#include <QList>
#include <QStringList>
#include <utility>

class Connection;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

// The network settings dialog's components: toolbar, the embedded database (a), the database
// server (b), the file-storage folder, and the dialog's own connection for the connection test.
struct TNetzwerkeinstellungenForm
{
    QLabel* LabelTitle = nullptr;
    QToolBar* AdvToolBar1 = nullptr;
    QToolButton* DBAdvToolBarButton8 = nullptr; // post the row
    QToolButton* AdvToolBarButton2 = nullptr;   // help
    QToolButton* AdvToolBarButton12 = nullptr;  // close

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBoxAccess = nullptr;
    QLabel* LabelDatenbankpfad = nullptr;
    QPushButton* btneinstellen = nullptr;
    QLabel* DBText1 = nullptr; // Datenbankpfad
    QLabel* hlpERLHinweisDB = nullptr;

    QGroupBox* GroupBoxSql = nullptr;
    QCheckBox* checkSQLDB = nullptr;    // Internetverbindung
    QLineEdit* wwDBEdit5 = nullptr;     // IPAdresse
    QLineEdit* wwDBEdit10 = nullptr;    // SQLDatenbankname
    QLineEdit* wwDBEdit3 = nullptr;     // Benutzername
    QLineEdit* wwDBEdit9 = nullptr;     // FTPPasswort
    QComboBox* wwDBComboBox1 = nullptr; // FTPBenutzer
    QPushButton* btnVerbindungtesten = nullptr;

    QGroupBox* GroupBox2 = nullptr;
    QLabel* LabelAblage = nullptr;
    QPushButton* bt3einstellen = nullptr;
    QLabel* DBText2 = nullptr; // DateiAblagePfad

    // Only the connection test uses it; the main connection is the data module's.
    Connection* ADOConnection1 = nullptr;

    // The edits and the settings field each one shows, with the label beside it.
    struct BoundEdit
    {
        QLineEdit* edit;
        const char* field;
        const char* label;
    };
    QList<BoundEdit> boundEdits() const;

    // The file filters of the dialogs that choose a database file: the SQLite files the program opens,
    // whose backups keep the name "Datenkopie.mdb".
    static QStringList databaseFileFilters();

    // The provider combo's list: the text shown and the value stored.
    static QList<std::pair<const char*, const char*>> providers();

    void setupUi(QDialog* dialog);
};
