/*
 * Keeps the cells in a sparse map keyed by row and column and turns them into SYLK text in one
 * pass. The text starts with a header that holds the two date formats and the sheet's bounds, then
 * the column widths, then one C record per cell in row-major order, with an F record after each
 * date cell naming its format. setCell keeps the bounds current as cells are added. toByteArray
 * and replacedCharacters both walk the same map and send text through quotedText. write wraps
 * toByteArray in an all-or-nothing save.
 */
#include "SylkWriter.h"

#include "Field.h"
#include "XlsWriter.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

namespace {

// The formats of the date cells, in the order of the P records; English codes, as the format has them.
constexpr int DateFormat = 0;
// Must stay the position of the second P record, the one with a time; swapping the P lines in
// toByteArray would swap the two formats.
constexpr int DateTimeFormat = 1;

// A bare QDate becomes midnight of its day, which toByteArray then writes with the date-only
// format.
QDateTime dateTimeOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value.toDateTime();
}

bool isDate(const QVariant& value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

} // namespace

// Negative positions are ignored, and null erases the cell, but the bounds never shrink: setting
// (5,2) and then clearing it still leaves rowCount 6 and columnCount 3.
void SylkWriter::setCell(int row, int column, const QVariant& value)
{
    if (row < 0 || column < 0)
        return;
    if (value.isNull()) {
        m_cells.erase({row, column});
        return;
    }
    m_cells[{row, column}] = value;
    m_rowCount = std::max(m_rowCount, row + 1);
    m_columnCount = std::max(m_columnCount, column + 1);
}

// An absent cell reads as a null QVariant, the same as one cleared by setCell.
QVariant SylkWriter::cell(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? QVariant() : it->second;
}

void SylkWriter::setColumnWidth(int column, int characters)
{
    // Widths are capped at 255 characters; a zero or negative width or a negative column is
    // ignored and keeps any earlier width.
    if (column >= 0 && characters > 0)
        m_columnWidths[column] = std::min(characters, 255);
}

int SylkWriter::rowCount() const
{
    return m_rowCount;
}

int SylkWriter::columnCount() const
{
    return m_columnCount;
}

QString SylkWriter::number(double value)
{
    // 'g' with FloatingPointShortest gives the fewest digits that read back to the same double,
    // and QString::number ignores the locale, so the point is always '.': 0.1 gives "0.1", 1e20
    // gives "1e+20".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString SylkWriter::quotedText(const QString& text, int* replaced)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR LF pair counts as one break: the LF is skipped, so "a\r\nb" yields a single ESC
            // " :", and a lone CR or LF yields one as well.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("\x1b :");
        } else if (c == QLatin1Char(';')) {
            out += QStringLiteral(";;");
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
            // ESC would start an escape sequence, the others end or break the line for some readers.
            out += QLatin1Char('?');
            if (replaced)
                ++*replaced;
        } else {
            // Tab is let through as it is.
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Counts only, throwing the quoted text away; dates, numbers and Booleans are left out because
// their written forms hold no control characters.
int SylkWriter::replacedCharacters() const
{
    int replaced = 0;
    for (const auto& [at, value] : m_cells) {
        if (!isDate(value) && !isNumberType(value.typeId()) && value.typeId() != QMetaType::Bool)
            quotedText(value.toString(), &replaced);
    }
    return replaced;
}

QByteArray SylkWriter::toByteArray() const
{
    QString out;
    // Every record ends in CR LF.
    const auto line = [&out](const QString& text) {
        out += text;
        out += QStringLiteral("\r\n");
    };
    // LibreOffice reads a file of this producer by the rules of the format as Excel writes it: ";"
    // doubled, quotes inside a text as they are, ESC " :" a line break. Under any other name it
    // would keep ";;" as two characters.
    line(QStringLiteral("ID;PCALCOOO32"));
    // First P record, format 0, for dates at midnight; the next is format 1, with the time.
    line(QStringLiteral("P;PDD.MM.YYYY"));
    line(QStringLiteral("P;PDD.MM.YYYY HH:MM:SS"));
    // The sheet's extent comes from the bounds that setCell keeps; an empty sheet writes Y0;X0.
    line(QStringLiteral("B;Y%1;X%2").arg(m_rowCount).arg(m_columnCount));
    for (auto it = m_columnWidths.cbegin(); it != m_columnWidths.cend(); ++it)
        line(QStringLiteral("F;W%1 %1 %2").arg(it.key() + 1).arg(it.value()));

    for (const auto& [at, value] : m_cells) {
        // SYLK counts from 1, so cell (0,0) is Y1;X1.
        const QString position = QStringLiteral("Y%1;X%2").arg(at.first + 1).arg(at.second + 1);
        if (isDate(value)) {
            const QDateTime dateTime = dateTimeOf(value);
            // An invalid date is left out of the file, though it still counts in the bounds.
            if (!dateTime.isValid())
                continue;
            // Midnight selects the date-only format, so a QDate and a QDateTime at 00:00 look the
            // same in the sheet.
            const bool midnight = dateTime.time() == QTime(0, 0);
            line(QStringLiteral("C;%1;K%2").arg(position, number(XlsWriter::serialDate(dateTime))));
            // The F record follows its C record and gives the cell the P format chosen above.
            line(QStringLiteral("F;P%1;FG0G;%2").arg(midnight ? DateFormat : DateTimeFormat).arg(position));
        } else if (value.typeId() == QMetaType::Bool) {
            line(QStringLiteral("C;%1;K%2")
                     .arg(position, quotedText(value.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch"))));
        } else if (isNumberType(value.typeId())) {
            // Integer types are written from their own text, so a 64-bit value such as
            // 9007199254740993 keeps every digit that a double would lose. Finite floating values
            // go through number(), and infinity or NaN are written as quoted text because they
            // have no number form.
            const bool integral = value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
            const double d = value.toDouble();
            if (integral)
                line(QStringLiteral("C;%1;K%2").arg(position, value.toString()));
            else if (std::isfinite(d))
                line(QStringLiteral("C;%1;K%2").arg(position, number(d)));
            else
                line(QStringLiteral("C;%1;K%2").arg(position, quotedText(value.toString())));
        } else {
            line(QStringLiteral("C;%1;K%2").arg(position, quotedText(value.toString())));
        }
    }
    // E ends the file.
    line(QStringLiteral("E"));
    return out.toUtf8();
}

bool SylkWriter::write(const QString& path, QString* error) const
{
    const auto fail = [error, &path](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, reason);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray data = toByteArray();
    if (file.write(data) != data.size()) {
        // cancelWriting replaces the error string with its own, so the reason is read first.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
