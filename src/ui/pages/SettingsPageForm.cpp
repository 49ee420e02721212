/*
 * Builds the settings page's widgets into one vertical column: the title, a form of compact
 * choices (mail route, focus highlight, magnification, font size, style, row-colour sample), the
 * sender-line label with its field, and a read-only explanation that takes the remaining height.
 * The explanation comes from the Explanation paragraphs, turned into HTML one paragraph at a time.
 * Every widget is parented to the page or to the mail group box, so Qt deletes them with the page.
 * setupUi must run before anything reads the member pointers.
 */
#include "SettingsPageForm.h"

#include "FormParts.h"
#include "platform/gui/DataLineEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

using FormParts::text;

namespace {

// The explanation at the foot of the page, paragraph by paragraph; the first one bold.
constexpr const char* Explanation[] = {
    "Erklärung zu Ausgang, Eingang, Saldo:",
    "",
    "Wir liefern dem Kunden 8 Stück = Ausgang 8",
    "wir erhalten vom Kunden 5 Stück zurück = Eingang 5",
    "Buchungssaldo somit 3, denn wir haben eine Forderung gegenüber dem Kunden von 3",
    "",
    "Der abgebildete Saldo entspricht nicht einem Bestandswert und drückt auch keinen Bestand aus, sondern ist als "
    "Forderung oder Verbindlichkeit zu sehen. ",
    "Ein positiver Saldo bedeutet, dass Sie eine Forderung in Höhe von Stück in einer Leergutart gegenüber einem Ihrer "
    "Kunden haben. ",
    "Ein negativer Saldo bedeutet, dass Sie eine Verbindlichkeit in Höhe von Stück in einer Leergutart gegenüber einem "
    "Ihrer Kunden haben.",
};

} // namespace

void SettingsPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    // The title stays the first item of the column; the rest follows in the order added below.
    LabelTitle = FormParts::pageTitle(page, "LabelEinstellungen", "Einstellungen (Programmoptionen)");
    layout->addWidget(LabelTitle);

    // The group box only frames the two radio buttons; the QButtonGroup makes them exclusive and
    // gives each a numeric id.
    radioEmailversand = new QGroupBox(text("Emailversand"), page);
    radioEmailversand->setObjectName(text("radioEmailversand"));
    auto* mailLayout = new QGridLayout(radioEmailversand);
    radioEmailversandItems = new QButtonGroup(radioEmailversand);
    radioEmailversandItems->setObjectName(text("radioEmailversandItems"));
    radioEmailversandMapi = new QRadioButton(text("Mailprogramm"), radioEmailversand);
    radioEmailversandMapi->setObjectName(text("radioEmailversandMapi"));
    radioEmailversandOutlook = new QRadioButton(text("Entwurf im Mailprogramm"), radioEmailversand);
    radioEmailversandOutlook->setObjectName(text("radioEmailversandOutlook"));
    // Ids 0 and 1 are what checkedId() reports, so the mail route is read as a number, not by
    // button.
    radioEmailversandItems->addButton(radioEmailversandMapi, 0);
    radioEmailversandItems->addButton(radioEmailversandOutlook, 1);
    mailLayout->addWidget(radioEmailversandMapi, 0, 0);
    mailLayout->addWidget(radioEmailversandOutlook, 0, 1);

    // The choices keep their own width; only the sender line and the text take the page's.
    radioEmailversand->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // With the Maximum size policy the box may not grow past its hint, and 320 keeps it from
    // shrinking below the sample label's width.
    radioEmailversand->setMinimumWidth(320);
    auto* fields = new QFormLayout;
    // FieldsStayAtSizeHint stops the combo boxes from stretching across the page.
    fields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    fields->addRow(radioEmailversand);
    checkfocushelper = new QCheckBox(text("Focushilfe"), page);
    checkfocushelper->setObjectName(text("checkfocushelper"));
    fields->addRow(checkfocushelper);

    // Every combo box of the form gets its object name, its items and a minimum width of six
    // characters.
    const auto combo = [page](const char* name, const QStringList& items) {
        auto* box = new QComboBox(page);
        box->setObjectName(text(name));
        box->addItems(items);
        box->setMinimumContentsLength(6);
        return box;
    };
    // The magnification items are percent values as text; the chosen item's text is the value.
    comboScaleFaktor =
        combo("comboScaleFaktor", {text("100"), text("125"), text("150"), text("175"), text("200"), text("250")});
    fields->addRow(text("Vergrößerung %"), comboScaleFaktor);
    // Seven font sizes, "8" to "14" inclusive.
    QStringList sizes;
    for (int size = 8; size <= 14; ++size)
        sizes << QString::number(size);
    comboSchriftgroesse = combo("comboSchriftgroesse", sizes);
    fields->addRow(text("Schriftgröße"), comboSchriftgroesse);
    // The style list starts empty and is filled later from the style names the run offers.
    comboStyle = combo("comboStyle", {});
    // Wider than the other combos, so longer style names fit.
    comboStyle->setMinimumContentsLength(22);
    fields->addRow(text("Style"), comboStyle);

    // The label doubles as a button: the pointing cursor shows it can be clicked.
    lblAlternative = new QLabel(text("alternative Zeilenfarbe"), page);
    lblAlternative->setObjectName(text("lblAlternative"));
    lblAlternative->setCursor(Qt::PointingHandCursor);
    // Without auto-fill the label would not paint its palette background, and the row colour would
    // not show.
    lblAlternative->setAutoFillBackground(true);
    lblAlternative->setFrameShape(QFrame::StyledPanel);
    lblAlternative->setMargin(4);
    lblAlternative->setMinimumWidth(320);
    lblAlternative->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    fields->addRow(lblAlternative);
    layout->addLayout(fields);

    auto* senderLabel =
        new QLabel(text("Geben Sie hier Ihren Firmenname samt Adresse in einer Zeile ein, dann erscheint "
                        "diese auf Ihren Ausdrucken (=Absenderzeile):"),
                   page);
    senderLabel->setObjectName(text("LabelAbsenderzeile"));
    senderLabel->setWordWrap(true);
    layout->addWidget(senderLabel);
    // The sender line's field is created here but not bound to any data.
    wwDBEdit1 = new DataLineEdit(page);
    wwDBEdit1->setObjectName(text("wwDBEdit1"));
    // As buddy, the label's mnemonic moves the focus into the field.
    senderLabel->setBuddy(wwDBEdit1);
    layout->addWidget(wwDBEdit1);

    wwDBRichEdit1 = new QTextEdit(page);
    wwDBRichEdit1->setObjectName(text("wwDBRichEdit1"));
    wwDBRichEdit1->setReadOnly(true);
    QString html;
    bool first = true;
    for (const char* paragraph : Explanation) {
        // Escaped before it goes into markup, so a "<" or "&" in a paragraph shows as text.
        const QString escaped = text(paragraph).toHtmlEscaped();
        // Each paragraph becomes a zero-margin <p>: the first in bold, an empty one as a
        // non-breaking space so the blank line keeps its height, the others as they are.
        html += QStringLiteral("<p style=\"margin:0\">%1</p>")
                    .arg(first               ? QStringLiteral("<b>%1</b>").arg(escaped)
                         : escaped.isEmpty() ? QStringLiteral("&nbsp;")
                                             : escaped);
        first = false;
    }
    wwDBRichEdit1->setHtml(html);
    // Stretch 1 gives the explanation all height the other rows leave.
    layout->addWidget(wwDBRichEdit1, 1);
}
