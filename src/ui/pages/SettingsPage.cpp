/*
 * Shows and changes the program's appearance, mail and focus-helper settings. Each change sets a
 * program-wide global and most write the INI at once through store, which reports a failed write.
 * The focus helper is written only by saveSettings, and a font-size choice is never written here.
 * A style choice only asks for the change through styleChosen; storeStyle records it afterwards.
 * Changes that affect the look emit appearanceChanged.
 */
#include "SettingsPage.h"

#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/DataLineEdit.h"
#include "services/FocusHelper.h"
#include "services/ProgramIni.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "ui/StyleManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace {
// Shows the text also when it is not one of the items, as the stored value may be.
void showText(QComboBox* box, const QString& text)
{
    // A value that is no item makes the box editable so setCurrentText can show it; a value that
    // is an item makes it a plain list again.
    box->setEditable(box->findText(text) < 0);
    box->setCurrentText(text);
}

// The choices of the magnification box; anything else becomes 100.
constexpr int MinScaleFactor = 75;
constexpr int MaxScaleFactor = 250;
} // namespace

const QString SettingsPage::RestartNotice = QStringLiteral("Die Änderung der Vergrößerungseinstellung wird erst nach "
                                                           "einem Neustart von VovozIdizada für alle Fenster wirksam");

SettingsPage::SettingsPage(ProgramParts& parts, QWidget* parent)
    : MainPage(QStringLiteral("AdvEinstellungen"), parts, parent)
{
    setupUi(this);
    // Kept as a member so lblAlternativeClick can call it; a cancelled dialog returns an invalid
    // color, giving false with the color untouched, and white is the start when there is no valid
    // color.
    m_colorDialog = [this](QColor& color) {
        const QColor chosen =
            QColorDialog::getColor(color.isValid() ? color : QColor(Qt::white), this, QStringLiteral("Farbe"));
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    };
    connectGuarded(checkfocushelper, &QCheckBox::clicked, this, [this] { checkfocushelperClick(); });
    connectGuarded(radioEmailversandItems, &QButtonGroup::idClicked, this, [this] { radioEmailversandClick(); });
    connectGuarded(comboScaleFaktor, &QComboBox::activated, this, [this] { comboScaleFaktorSelect(); });
    connectGuarded(comboSchriftgroesse, &QComboBox::activated, this, [this] { comboSchriftgroesseSelect(); });
    connectGuarded(comboStyle, &QComboBox::activated, this, [this] { comboStyleSelect(); });
    // The label has no click signal, so its clicks arrive through eventFilter.
    lblAlternative->installEventFilter(this);
}

void SettingsPage::createDataComponents()
{
    // Binding needs the data module, which is why it happens here and not in the constructor.
    wwDBEdit1->setDataField(dm().sourcesysdat, QStringLiteral("Absenderzeile"));
    showMailClient();
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release counts; the event is consumed, and showErrors wraps the handler.
    if (watched == lblAlternative && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        showErrors([this] { lblAlternativeClick(); });
        return true;
    }
    return MainPage::eventFilter(watched, event);
}

void SettingsPage::showAppearance(const QStringList& styleNames, const QString& style, int fontSize, int rowColor)
{
    QStringList sorted = styleNames;
    // Case-insensitive, so upper- and lower-case style names sort together.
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
    const QColor shown = ProgramIni::toColor(color);
    QPalette palette = lblAlternative->palette();
    // An invalid stored color falls back to the page's own background.
    palette.setColor(QPalette::Window, shown.isValid() ? shown : this->palette().color(QPalette::Window));
    lblAlternative->setPalette(palette);
}

void SettingsPage::showMailClient()
{
    (EmailPerOutlook ? radioEmailversandOutlook : radioEmailversandMapi)->setChecked(true);
}

void SettingsPage::prepare()
{
    showMailClient();
    showRowColor(AlternatingRowColor);
}

void SettingsPage::loadSettings(ProgramIni& ini)
{
    checkfocushelper->setChecked(ini.focusHelper());
    // setChecked does not emit clicked, so the helper is switched by hand to match.
    checkfocushelperClick();
    showMailClient();
}

bool SettingsPage::saveSettings(ProgramIni& ini)
{
    return ini.setFocusHelper(checkfocushelper->isChecked());
}

void SettingsPage::store(bool written)
{
    if (!written)
        Prompt::current().message(
            QStringLiteral("Die Einstellung konnte nicht gespeichert werden und gilt nur bis zum Programmende:\n%1")
                .arg(parts().ini->lastError()));
}

void SettingsPage::radioEmailversandClick()
{
    const int item = radioEmailversandItems->checkedId();
    // -1 means no button is checked, and nothing changes.
    if (item < 0)
        return;
    // Id 1 sets EmailPerOutlook; every other id clears it.
    EmailPerOutlook = item == 1;
    if (ProgramIni* ini = parts().ini)
        store(ini->setMailMsOutlook(EmailPerOutlook));
}

void SettingsPage::checkfocushelperClick()
{
    // Stored by the close, not now.
    if (gf())
        gf()->AdvFocusHelper1->setActive(checkfocushelper->isChecked());
}

void SettingsPage::comboScaleFaktorSelect()
{
    bool ok = false;
    int percent = comboScaleFaktor->currentText().trimmed().toInt(&ok);
    // Trimmed before parsing: " 120 " gives 120, while "300" or "abc" give 100.
    if (!ok || percent < MinScaleFactor || percent > MaxScaleFactor)
        percent = 100;
    ScaleFactor = percent;
    // Shows the value in force, so a rejected entry is replaced by 100.
    showScaleFactor(percent);
    if (ProgramIni* ini = parts().ini)
        store(ini->setScaleFactor(percent));
    // Shown even after a failed write, after store's own message.
    Prompt::current().message(RestartNotice);
    emit appearanceChanged();
}

void SettingsPage::comboSchriftgroesseSelect()
{
    bool ok = false;
    const int size = comboSchriftgroesse->currentText().trimmed().toInt(&ok);
    // The box offers 8 to 14 only; a text typed over a stored odd value keeps the size in force.
    if (!ok || size < 1 || size > ProgramIni::MaxFontSize) {
        showText(comboSchriftgroesse, QString::number(FontSize));
        return;
    }
    FontSize = size;
    emit appearanceChanged();
}

void SettingsPage::comboStyleSelect()
{
    const QString style = comboStyle->currentText();
    const auto keepShown = [this] { showText(comboStyle, CurrentStyle); };
    // Nothing to do only when the selection equals the recorded style and the style manager
    // already runs it; a mismatch on either side goes on.
    if (style == CurrentStyle && StyleManager::activeStyle() == CurrentStyle)
        return;
    // Refused before anything changes: the connection, the page and the INI stay as they are.
    if (!StyleManager::isStyle(style)) {
        Prompt::current().message(QStringLiteral("Der Style \"%1\" ist unbekannt.").arg(style));
        keepShown();
        return;
    }
    if (!Prompt::current().confirm(QStringLiteral("Möchten Sie den neuen Style ") + style +
                                   QStringLiteral(" jetzt verwenden?"))) {
        keepShown();
        return;
    }
    // Even after a yes the box keeps the style in force; storeStyle shows the new one once it is
    // recorded.
    keepShown();
    emit styleChosen(style);
}

void SettingsPage::showStyle(const QString& style)
{
    showText(comboStyle, style);
}

void SettingsPage::storeStyle(const QString& style)
{
    CurrentStyle = style;
    showStyle(style);
    if (ProgramIni* ini = parts().ini)
        store(ini->setCurrentStyle(style));
}

void SettingsPage::lblAlternativeClick()
{
    QColor color = ProgramIni::toColor(AlternatingRowColor);
    // A cancelled dialog or an invalid color leaves everything unchanged.
    if (!m_colorDialog || !m_colorDialog(color) || !color.isValid())
        return;
    AlternatingRowColor = ProgramIni::fromColor(color);
    // Stored as an integer through fromColor, the form the global holds.
    if (ProgramIni* ini = parts().ini)
        store(ini->setAlternatingRowColor(AlternatingRowColor));
    // Shown after the write whether or not it succeeded, since the global already changed.
    showRowColor(AlternatingRowColor);
    emit appearanceChanged();
}
