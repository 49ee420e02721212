#include "SettingsPage.h"

#include "platform/GuardedConnect.h"
#include "services/FocusHelper.h"
#include "services/ProgramIni.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {
// Shows the text also when it is not one of the items, as the stored value may be.
void showText(QComboBox* box, const QString& text)
{
    box->setEditable(box->findText(text) < 0);
    box->setCurrentText(text);
}
} // namespace

SettingsPage::SettingsPage(QWidget* parent) : MainPage(QStringLiteral("AdvEinstellungen"), parent)
{
    setupUi(this);
    connectGuarded(checkfocushelper, &QCheckBox::clicked, this, [this] { checkfocushelperClick(); });
}

void SettingsPage::showAppearance(const QStringList& styleNames, const QString& style, int fontSize, int rowColor)
{
    QStringList sorted = styleNames;
    sorted.sort(Qt::CaseInsensitive);
    comboStyle->clear();
    comboStyle->addItems(sorted);
    showText(comboStyle, style);
    showText(comboSchriftgroesse, QString::number(fontSize));
    showRowColor(rowColor);
}

void SettingsPage::showScaleFactor(int percent)
{
    showText(comboScaleFaktor, QString::number(percent));
}

void SettingsPage::showRowColor(int color)
{
    QPalette palette = lblAlternative->palette();
    palette.setColor(QPalette::Window, color == ProgramIni::NoColor ? this->palette().color(QPalette::Window)
                                                                    : ProgramIni::toColor(color));
    lblAlternative->setPalette(palette);
}

void SettingsPage::loadSettings(ProgramIni& ini)
{
    checkfocushelper->setChecked(ini.focusHelper());
    checkfocushelperClick();
}

bool SettingsPage::saveSettings(ProgramIni& ini)
{
    return ini.setFocusHelper(checkfocushelper->isChecked());
}

void SettingsPage::checkfocushelperClick()
{
    // Stored by the close, not now.
    if (GF)
        GF->AdvFocusHelper1->setActive(checkfocushelper->isChecked());
}
