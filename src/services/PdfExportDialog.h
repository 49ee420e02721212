#pragma once

#include "platform/report/PdfWriter.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Asks for the file of a PDF export and the four options of the INI section "PDF".
class PdfExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PdfExportDialog(QWidget* parent = nullptr);

    void setFileName(const QString& fileName);
    QString fileName() const;
    void setOptions(const Report::PdfOptions& options);
    Report::PdfOptions options() const;

    // Chooses a file for the "..." button; by default the desktop's save dialog. Returns empty
    // when the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& current)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void chooseFile();

    // Shows the dialog modally; false when cancelled, otherwise the choices are in the arguments.
    static bool ask(QString& fileName, Report::PdfOptions& options, QWidget* parent = nullptr);

private:
    void updateOk();

    QLineEdit* m_fileName = nullptr;
    QCheckBox* m_compressed = nullptr;
    QCheckBox* m_embeddedFonts = nullptr;
    QCheckBox* m_printOptimized = nullptr;
    QCheckBox* m_background = nullptr;
    QPushButton* m_ok = nullptr;
    FileChooser m_chooser;
};
