#pragma once

#include "MainPage.h"
#include "SettingsPageForm.h"

#include <QStringList>

// The settings page: mail client, focus highlight, magnification, font size, style, alternating
// row colour and the firm's sender line.
class SettingsPage : public MainPage, public SettingsPageForm
{
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent);

    // The appearance of the run as the window's creation read it. A style name that is not in the
    // list is shown all the same.
    void showAppearance(const QStringList& styleNames, const QString& style, int fontSize, int rowColor);
    void showScaleFactor(int percent);
    // Paints the sample label in the alternating row colour ("none": the window's colour).
    void showRowColor(int color);

    // The focus highlight from the stored choice, and back on close.
    void loadSettings(ProgramIni& ini) override;
    bool saveSettings(ProgramIni& ini) override;

    void checkfocushelperClick();
};
