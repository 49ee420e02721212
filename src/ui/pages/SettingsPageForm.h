#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

// The components of the settings page.
struct SettingsPageForm
{
    QLabel* LabelTitle = nullptr;
    QCheckBox* checkfocushelper = nullptr;
    QComboBox* comboScaleFaktor = nullptr;
    QComboBox* comboSchriftgroesse = nullptr;
    QComboBox* comboStyle = nullptr;
    // Used as a button; its background shows the alternating row colour.
    QLabel* lblAlternative = nullptr;

    void setupUi(QWidget* page);
};
