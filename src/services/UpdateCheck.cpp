/*
 * Reads the update server's sectioned description into an Offer and decides whether it is newer
 * than the running version. readDescription walks the text line by line, tracking the current
 * [section]. Update supplies the version, Files supplies name=checksum pairs, and WhatsNew is kept
 * verbatim. It then rejects the whole description on an unusable version or an empty or unsound
 * file list. parse and NewVersionAvailable both build on it; the latter fetches the text first,
 * logs the outcome and keeps the offer only when it is newer.
 */
#include "UpdateCheck.h"

#include "UpdateLog.h"

#include "platform/WebFetch.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

bool isSection(const QString& line)
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

bool sameName(const QString& a, const char* b)
{
    // Section and key names match regardless of case, so "[files]" and "[FILES]" both select the
    // Files section.
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Reads every part of a description into `offer`; false, with the reason, when a part is unsound:
// an update whose file list cannot be trusted is not installed in part.
bool readDescription(const QByteArray& description, const QUrl& descriptionUrl, UpdateCheck::Offer& offer,
                     QString& fault)
{
    QString text = QString::fromUtf8(description);
    // A leading byte-order mark would otherwise sit before the first '[' and hide the first
    // section header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString section;
    QStringList whatsNew;
    QList<std::pair<QString, QString>> files;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting on '\n' and dropping a trailing '\r' accepts both Unix and Windows line
        // endings.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Headers are tested before the WhatsNew capture, so a bracketed line ends the free text
        // and starts a new section.
        if (isSection(trimmed)) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        // The text of what is new is taken as it stands, blank lines and semicolons included.
        if (sameName(section, "WhatsNew")) {
            whatsNew << line;
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // With no '=' eq is -1; Qt then gives the whole line as both key and value, and the eq
        // checks below decide what that means. Lines before any header, or in unknown sections,
        // are ignored.
        const QString key = trimmed.left(eq).trimmed();
        const QString value = trimmed.mid(eq + 1).trimmed();
        if (sameName(section, "Update")) {
            // A later Version line overrides an earlier one.
            if (eq > 0 && sameName(key, "Version"))
                offer.version = value;
        } else if (sameName(section, "Files")) {
            // eq <= 0 covers both a missing '=' (-1) and an empty name (0). A single such line
            // rejects the whole description.
            if (eq <= 0) {
                fault = QStringLiteral("Zeile ohne Prüfsumme: ") + trimmed;
                return false;
            }
            files.append({key, value});
        }
    }
    // Only leading and trailing blank lines are dropped; blank lines inside the text stay.
    while (!whatsNew.isEmpty() && whatsNew.last().trimmed().isEmpty())
        whatsNew.removeLast();
    while (!whatsNew.isEmpty() && whatsNew.first().trimmed().isEmpty())
        whatsNew.removeFirst();
    offer.whatsNew = whatsNew.join(QLatin1Char('\n'));

    if (UpdateCheck::toVersion(offer.version).isNull()) {
        fault = QStringLiteral("keine Versionsnummer");
        return false;
    }
    if (files.isEmpty()) {
        fault = QStringLiteral("keine Dateien");
        return false;
    }
    // Exactly eight hex digits, so toUInt with base 16 below always fits in 32 bits; for example
    // "0000ABCD" becomes 0xABCD.
    static const QRegularExpression hex8(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    // Each version's files lie in a folder of their own beside the description, so that a new
    // version can be laid there before its description is.
    const QUrl folder = descriptionUrl.resolved(QUrl(QStringLiteral("VovozIdizada-%1/").arg(offer.version)));
    // A name listed twice is rejected like an unsound one.
    QSet<QString> seen;
    for (const auto& [name, crc] : files) {
        if (!UpdateCheck::isPlainFileName(name) || seen.contains(name)) {
            fault = QStringLiteral("unzulässiger Dateiname: ") + name;
            return false;
        }
        if (!hex8.match(crc).hasMatch()) {
            fault = QStringLiteral("unzulässige Prüfsumme bei ") + name;
            return false;
        }
        seen.insert(name);
        UpdateCheck::File file;
        file.name = name;
        file.crc32 = crc.toUInt(nullptr, 16);
        file.url = WebFetch::underBase(folder, QLatin1Char('/') + name);
        offer.files << file;
    }
    return true;
}
} // namespace

// An unparsable currentVersion leaves m_current null, which makes every later check answer false.
UpdateCheck::UpdateCheck(const QUrl& updateBase, const QString& currentVersion)
    : m_updateBase(updateBase), m_currentText(currentVersion.trimmed()), m_current(toVersion(currentVersion))
{
}

QUrl UpdateCheck::descriptionUrl() const
{
    return WebFetch::underBase(m_updateBase, descriptionPath());
}

QVersionNumber UpdateCheck::toVersion(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    // end receives the index where parsing stopped. For "1.2beta" parsing stops at 3, not at the
    // length of 7, so the version is rejected.
    const QVersionNumber version = QVersionNumber::fromString(trimmed, &end);
    // "1.2beta" or "1..2" is not a version we can order.
    if (version.isNull() || end != trimmed.size())
        return {};
    // normalized drops trailing zero segments, so "1.2.0" and "1.2" yield the same version and
    // compare equal.
    return version.normalized();
}

bool UpdateCheck::isPlainFileName(const QString& name)
{
    // A leading dot also excludes "." and "..", and keeps update files apart from the hidden
    // ".update-" staging folders the installer makes.
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.')))
        return false;
    // What the installing moves aside carries this ending.
    if (name.endsWith(QLatin1String(".old")))
        return false;
    for (const QChar c : name) {
        // Without slashes or backslashes the name cannot reach outside the program folder.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool UpdateCheck::parse(const QByteArray& description, const QUrl& descriptionUrl, const QVersionNumber& current,
                        Offer* offer)
{
    Offer read;
    QString fault;
    if (current.isNull() || !readDescription(description, descriptionUrl, read, fault))
        return false;
    // An equal or older offered version gives false, just as a malformed description does.
    if (QVersionNumber::compare(toVersion(read.version), current) <= 0)
        return false;
    // offer may be null when only the answer is wanted.
    if (offer)
        *offer = read;
    return true;
}

bool UpdateCheck::NewVersionAvailable()
{
    // Cleared first, so after a failed check offer() never shows an earlier result.
    m_offer = {};
    const QUrl url = descriptionUrl();
    // An empty update base or an unusable current version ends the check before any request is
    // made.
    if (url.isEmpty() || m_current.isNull())
        return false;
    const UpdateLog log(m_logFile);
    const WebFetchResult page = WebFetch::get(url, m_timeoutMs, userAgent());
    if (!page.ok) {
        log.write(QStringLiteral("Update-Beschreibung %1 nicht geladen: %2").arg(url.toDisplayString(), page.error));
        return false;
    }
    Offer read;
    QString fault;
    if (!readDescription(page.body, url, read, fault)) {
        log.write(QStringLiteral("Update-Beschreibung %1 unbrauchbar: %2").arg(url.toDisplayString(), fault));
        return false;
    }
    // The version has already been validated by readDescription, so toVersion cannot return null
    // here.
    const bool newer = QVersionNumber::compare(toVersion(read.version), m_current) > 0;
    log.write(QStringLiteral("Versionsprüfung: installiert %1, auf dem Server %2%3")
                  .arg(m_currentText, read.version, newer ? QStringLiteral(", neuer") : QString()));
    if (newer)
        m_offer = read;
    return newer;
}
