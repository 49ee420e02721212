#pragma once

#include "MainPage.h"
#include "SettingsPageForm.h"

#include <QColor>
#include <QStringList>
#include <functional>

// The settings page: mail client, focus highlight, magnification, font size, style, alternating
// row colour and the firm's sender line. The choices take effect at once; the window applies the
// appearance and the style when the page asks for it.
class SettingsPage : public MainPage, public SettingsPageForm
{
    Q_OBJECT
public:
    static const QString RestartNotice;

    SettingsPage(ProgramParts& parts, QWidget* parent);

    // The appearance of the run as the window's creation read it. A style name that is not in the
    // list is shown all the same.
    void showAppearance(const QStringList& styleNames, const QString& style, int fontSize, int rowColor);
    void showScaleFactor(int percent);
    // Paints the sample label in the alternating row colour ("none": the window's colour).
    void showRowColor(int color);
    // The mail client as EmailPerOutlook holds it.
    void showMailClient();
    void showStyle(const QString& style);
    // The confirmed style becomes CurrentStyle and is written to the INI.
    void storeStyle(const QString& style);

    void prepare() override;
    // The focus highlight from the stored choice, and back on close.
    void loadSettings(ProgramIni& ini) override;
    bool saveSettings(ProgramIni& ini) override;

    void radioEmailversandClick();
    void checkfocushelperClick();
    void comboScaleFaktorSelect();
    void comboSchriftgroesseSelect();
    void comboStyleSelect();
    void lblAlternativeClick();

    // The colour dialog: preset with the colour (invalid: none), true with the chosen one, false
    // when cancelled. By default a QColorDialog; tests replace it.
    using ColorDialogHook = std::function<bool(QColor& color)>;
    void setColorDialogHook(ColorDialogHook hook) { m_colorDialog = std::move(hook); }

signals:
    // Magnification, font size or row colour changed: the window applies the appearance.
    void appearanceChanged();
    // A new style was confirmed: the window stores and applies it and starts anew.
    void styleChosen(const QString& style);

protected:
    void createDataComponents() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes through the INI setter; a failure is said, the choice stays in force for the run.
    void store(bool written);

    ColorDialogHook m_colorDialog;
};
