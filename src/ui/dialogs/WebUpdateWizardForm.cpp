/*
 * Builds the wizard's widgets: a stacked widget holding one page per step, in the order welcome,
 * version, what's new, components, download and complete, with one row of six buttons below it.
 * Helpers in the anonymous namespace make named word-wrapped labels, pages with an enlarged bold
 * heading, buttons that never become the default, and progress bars starting at 0 of 100. Each
 * widget's object name matches its member, and the captions come from the form's
 * WebUpdateWizardGerman member.
 */
#include "WebUpdateWizardForm.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QLabel* namedLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Wrapping keeps long texts, such as a failure, inside the dialog's width.
    label->setWordWrap(true);
    return label;
}

// A page with its bold heading.
QWidget* page(QStackedWidget* pages, const char* name, const QString& heading, QVBoxLayout** layout,
              QLabel** title = nullptr)
{
    auto* widget = new QWidget(pages);
    widget->setObjectName(QString::fromLatin1(name));
    *layout = new QVBoxLayout(widget);
    auto* label = new QLabel(heading, widget);
    QFont bold = label->font();
    bold.setBold(true);
    // The heading is 1.2 times the size of the label's own font.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    label->setFont(bold);
    (*layout)->addWidget(label);
    // Only callers that need the heading label later pass `title`.
    if (title)
        *title = label;
    // Pages are added in call order, which is the order of the stacked widget's indexes.
    pages->addWidget(widget);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // No button becomes the dialog's default, so Enter presses none of them.
    b->setAutoDefault(false);
    return b;
}

QProgressBar* progressBar(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}
} // namespace

void WebUpdateWizardForm::setupUi(QDialog* dialog)
{
    // A reference to the form's own texts, not a copy.
    const WebUpdateWizardGerman& t = WebUpdateWizardGerman1;
    dialog->setObjectName(QStringLiteral("WebUpdateWizard1"));
    dialog->setWindowTitle(QStringLiteral("TavroUpdate"));
    dialog->resize(540, 380);
    auto* layout = new QVBoxLayout(dialog);

    Pages = new QStackedWidget(dialog);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Stretch 1: the pages take all height the button row leaves.
    layout->addWidget(Pages, 1);
    QVBoxLayout* l = nullptr;

    PageWelcome = page(Pages, "PageWelcome", t.Welcome, &l, &LabelWelcome);
    // page() names only the page widget; its heading gets its own name here.
    LabelWelcome->setObjectName(QStringLiteral("LabelWelcome"));
    l->addStretch(1);

    PageVersion = page(Pages, "PageVersion", t.NewVersionFound, &l, &LabelNewVersionFound);
    LabelNewVersionFound->setObjectName(QStringLiteral("LabelNewVersionFound"));
    auto* versions = new QFormLayout;
    // Empty until Execute writes the installed and the offered version.
    LabelCurrentVersion = namedLabel(PageVersion, "LabelCurrentVersion");
    LabelNewVersion = namedLabel(PageVersion, "LabelNewVersion");
    versions->addRow(t.CurrentVersion, LabelCurrentVersion);
    versions->addRow(t.NewVersion, LabelNewVersion);
    l->addLayout(versions);
    LabelVersionResult = namedLabel(PageVersion, "LabelVersionResult");
    l->addWidget(LabelVersionResult);
    l->addStretch(1);

    PageWhatsNew = page(Pages, "PageWhatsNew", t.WhatsNew, &l);
    MemoWhatsNew = new QPlainTextEdit(PageWhatsNew);
    MemoWhatsNew->setObjectName(QStringLiteral("MemoWhatsNew"));
    MemoWhatsNew->setReadOnly(true);
    // The memo takes the page's free height.
    l->addWidget(MemoWhatsNew, 1);

    PageComponents = page(Pages, "PageComponents", t.ComponentsAvail, &l);
    ListComponents = new QListWidget(PageComponents);
    ListComponents->setObjectName(QStringLiteral("ListComponents"));
    l->addWidget(ListComponents, 1);

    PageDownload = page(Pages, "PageDownload", t.DownloadingFiles, &l);
    LabelDownloading = namedLabel(PageDownload, "LabelDownloading");
    l->addWidget(LabelDownloading);
    auto* bars = new QFormLayout;
    LabelFile = namedLabel(PageDownload, "LabelFile");
    ProgressCurrent = progressBar(PageDownload, "ProgressCurrent");
    ProgressTotal = progressBar(PageDownload, "ProgressTotal");
    bars->addRow(t.CurrentProgress, LabelFile);
    // A row without a label puts the file's bar under the file name.
    bars->addRow(QString(), ProgressCurrent);
    bars->addRow(t.TotalProgress, ProgressTotal);
    l->addLayout(bars);
    l->addStretch(1);

    PageComplete = page(Pages, "PageComplete", t.UpdateComplete, &l, &LabelUpdateComplete);
    LabelUpdateComplete->setObjectName(QStringLiteral("LabelUpdateComplete"));
    // This text is fixed from the start; no step changes it.
    LabelRestartInfo = namedLabel(PageComplete, "LabelRestartInfo", t.RestartInfo);
    l->addWidget(LabelRestartInfo);
    l->addStretch(1);

    auto* buttons = new QHBoxLayout;
    // The buttons belong to the dialog rather than a page, so page switches don't hide them;
    // showStep alone decides which one is visible.
    ButtonStart = button(dialog, "ButtonStart", t.StartButton);
    ButtonNext = button(dialog, "ButtonNext", t.NextButton);
    ButtonGetUpdate = button(dialog, "ButtonGetUpdate", t.GetUpdateButton);
    ButtonRestart = button(dialog, "ButtonRestart", t.RestartButton);
    ButtonCancel = button(dialog, "ButtonCancel", t.CancelButton);
    ButtonExit = button(dialog, "ButtonExit", t.ExitButton);
    buttons->addStretch(1);
    // Added in this order to the right of a stretch, so they sit right-aligned.
    for (QPushButton* b : {ButtonStart, ButtonNext, ButtonGetUpdate, ButtonRestart, ButtonCancel, ButtonExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
}
