#include "SettingsPageForm.h"

#include "FormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using FormParts::text;

void SettingsPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelEinstellungen", "Einstellungen (Programmoptionen)");
    layout->addWidget(LabelTitle);

    auto* fields = new QFormLayout;
    checkfocushelper = new QCheckBox(text("Focushilfe"), page);
    checkfocushelper->setObjectName(text("checkfocushelper"));
    fields->addRow(checkfocushelper);

    const auto combo = [page](const char* name, const QStringList& items) {
        auto* box = new QComboBox(page);
        box->setObjectName(text(name));
        box->addItems(items);
        return box;
    };
    comboScaleFaktor =
        combo("comboScaleFaktor", {text("100"), text("125"), text("150"), text("175"), text("200"), text("250")});
    fields->addRow(text("Vergrößerung %"), comboScaleFaktor);
    QStringList sizes;
    for (int size = 8; size <= 14; ++size)
        sizes << QString::number(size);
    comboSchriftgroesse = combo("comboSchriftgroesse", sizes);
    fields->addRow(text("Schriftgröße"), comboSchriftgroesse);
    comboStyle = combo("comboStyle", {});
    fields->addRow(text("Style"), comboStyle);

    lblAlternative = new QLabel(text("alternative Zeilenfarbe"), page);
    lblAlternative->setObjectName(text("lblAlternative"));
    lblAlternative->setCursor(Qt::PointingHandCursor);
    lblAlternative->setAutoFillBackground(true);
    fields->addRow(lblAlternative);
    layout->addLayout(fields);
    layout->addStretch();
}
