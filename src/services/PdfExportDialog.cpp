/*
 * Shows a modal dialog that asks for a target file name and four PDF options and hands them back
 * through ask. The constructor connects the line edit's textChanged to updateOk, so Save is
 * enabled exactly while the trimmed name is not empty. The "..." button calls chooseFile, which
 * asks the replaceable m_chooser. setFileName and setOptions fill the widgets before exec, and
 * fileName and options read them afterwards.
 */
#include "PdfExportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The default chooser is the desktop's save dialog, limited to *.pdf and starting at the current
// name; cancelling returns an empty text.
QString chooseWithDialog(QWidget* parent, const QString& current)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("PDF speichern unter"), current,
                                        QStringLiteral("PDF-Dateien (*.pdf)"));
}

// The object name lets callers look the box up with findChild, and the parent makes the group box
// own it.
QCheckBox* optionBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

PdfExportDialog::PdfExportDialog(QWidget* parent) : QDialog(parent), m_chooser(chooseWithDialog)
{
    setObjectName(QStringLiteral("PdfExportDialog"));
    setWindowTitle(QStringLiteral("Export als PDF"));
    setModal(true);

    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setMinimumWidth(360);
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setText(QStringLiteral("..."));
    // The browse button only fills the line edit; the text change then updates Save through
    // updateOk.
    connect(browse, &QToolButton::clicked, this, &PdfExportDialog::chooseFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(browse);

    auto* options = new QGroupBox(QStringLiteral("Optionen"), this);
    m_compressed = optionBox(QStringLiteral("compressed"), QStringLiteral("Komprimiert"), options);
    m_embeddedFonts = optionBox(QStringLiteral("embeddedFonts"), QStringLiteral("Schriften einbetten"), options);
    m_printOptimized = optionBox(QStringLiteral("printOptimized"), QStringLiteral("Für den Druck optimiert"), options);
    m_background = optionBox(QStringLiteral("background"), QStringLiteral("Hintergrund"), options);
    auto* optionsLayout = new QVBoxLayout(options);
    for (QCheckBox* box : {m_compressed, m_embeddedFonts, m_printOptimized, m_background})
        optionsLayout->addWidget(box);

    // Ok and Cancel are relabelled; accepted and rejected end exec with the matching result.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Speichern"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_fileName, &QLineEdit::textChanged, this, &PdfExportDialog::updateOk);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datei:"), fileRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(options);
    layout->addWidget(buttons);
    // Called once by hand, because textChanged fires only on later edits, so the empty start
    // leaves Save disabled.
    updateOk();
}

void PdfExportDialog::setFileName(const QString& fileName)
{
    m_fileName->setText(fileName);
}

QString PdfExportDialog::fileName() const
{
    // Trimmed, so a name of blanks counts as empty for updateOk and is never handed back with
    // surrounding blanks.
    return m_fileName->text().trimmed();
}

void PdfExportDialog::setOptions(const Report::PdfOptions& options)
{
    m_compressed->setChecked(options.compressed);
    m_embeddedFonts->setChecked(options.embeddedFonts);
    m_printOptimized->setChecked(options.printOptimized);
    m_background->setChecked(options.background);
}

Report::PdfOptions PdfExportDialog::options() const
{
    Report::PdfOptions options;
    options.compressed = m_compressed->isChecked();
    options.embeddedFonts = m_embeddedFonts->isChecked();
    options.printOptimized = m_printOptimized->isChecked();
    options.background = m_background->isChecked();
    return options;
}

void PdfExportDialog::chooseFile()
{
    // The trimmed current name is the start of the chooser. An empty result, from cancelling or
    // with no chooser set, keeps the text.
    const QString chosen = m_chooser ? m_chooser(this, fileName()) : QString();
    if (!chosen.isEmpty())
        m_fileName->setText(chosen);
}

bool PdfExportDialog::ask(QString& fileName, Report::PdfOptions& options, QWidget* parent)
{
    PdfExportDialog dialog(parent);
    dialog.setFileName(fileName);
    dialog.setOptions(options);
    // On cancel the arguments are left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fileName = dialog.fileName();
    options = dialog.options();
    return true;
}

void PdfExportDialog::updateOk()
{
    // Without a file there is nothing to write.
    m_ok->setEnabled(!fileName().isEmpty());
}
