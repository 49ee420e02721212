#pragma once

class DataLineEdit;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTextEdit;
class QWidget;

// The components of the settings page.
struct SettingsPageForm
{
    QLabel* LabelTitle = nullptr;
    // The mail route, items "Mailprogramm" (0, xdg-email) and "Entwurf im Mailprogramm" (1, a draft
    // opened in the desktop's mail program) in two columns.
    QGroupBox* radioEmailversand = nullptr;
    QButtonGroup* radioEmailversandItems = nullptr;
    QRadioButton* radioEmailversandMapi = nullptr;
    QRadioButton* radioEmailversandOutlook = nullptr;
    QCheckBox* checkfocushelper = nullptr;
    QComboBox* comboScaleFaktor = nullptr;
    QComboBox* comboSchriftgroesse = nullptr;
    QComboBox* comboStyle = nullptr;
    // Used as a button; its background shows the alternating row colour.
    QLabel* lblAlternative = nullptr;
    // The firm's sender line in the company record; bound once the data module exists.
    DataLineEdit* wwDBEdit1 = nullptr;
    // Fixed explanation of issue, return and balance.
    QTextEdit* wwDBRichEdit1 = nullptr;

    void setupUi(QWidget* page);
};
