#include "TemplateDownload.h"

#include "platform/WebFetch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QTime>

namespace {
QString duration(qint64 ms)
{
    return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("HH:mm:ss"));
}

QString kilobytes(qint64 bytes)
{
    return QLocale().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}
} // namespace

TemplateDownload::TemplateDownload(const QString& programFolder, const QUrl& downloadBase, QWidget* window)
    : m_programFolder(programFolder), m_downloadBase(downloadBase), m_window(window)
{
}

TemplateDownload::~TemplateDownload()
{
    delete m_progress;
}

QList<TemplateDownload::Entry> TemplateDownload::entries(const QDate& buildDate)
{
    // Left out, as they only served the Windows program: "German.frc" (the report engine keeps its
    // German texts built in), "JETCOMP.exe", "libeay32.dll", "ssleay32.dll" and "AnyDesk.exe".
    return {
        {QStringLiteral("changelog.txt"), buildDate},
        {QStringLiteral("Einzelbewegungen.fr3"), QDate(2014, 3, 17)},
        {QStringLiteral("Einzelbewegungen2.fr3"), QDate(2014, 3, 17)},
        {QStringLiteral("BewegungenSummen.fr3"), QDate(2013, 8, 10)},
        {QStringLiteral("Diverov.fr3"), QDate(2013, 8, 10)},
        {QStringLiteral("Kundenliste.fr3"), QDate(2008, 2, 5)},
        {QStringLiteral("Erfassungsbeleg.fr3"), QDate(2013, 8, 10)},
        {QStringLiteral("Schnellerfassung.fr3"), QDate(2013, 8, 10)},
        {localSettingsFile(), QDate(2010, 2, 11)},
    };
}

QDate TemplateDownload::buildDate() const
{
    if (m_buildDate.isValid())
        return m_buildDate;
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
}

QString TemplateDownload::localPath(const QString& name) const
{
    return QDir(m_programFolder).filePath(name);
}

QUrl TemplateDownload::fileUrl(const QString& name) const
{
    return WebFetch::underBase(m_downloadBase, serverFolder() + name);
}

bool TemplateDownload::needsFetch(const QString& name, const QDateTime& reference) const
{
    const QFileInfo file(localPath(name));
    if (!file.exists())
        return true;
    if (name == localSettingsFile())
        return false;
    return file.lastModified() < reference;
}

void TemplateDownload::Berichtsvorlagencheck()
{
    if (fileUrl(QString()).isEmpty())
        return;
    const QList<Entry> list = entries(buildDate());
    m_cancelled = false;
    m_unanswered = false;
    for (const Entry& entry : list) {
        Berichtsvorlagendownload(entry.name, QDateTime(entry.date, QTime(0, 0)));
        // The user wants to get on, or the server is out of reach and every further file would
        // wait as long again; what is left is fetched at the next check.
        if (m_cancelled || m_unanswered)
            break;
    }
}

void TemplateDownload::Berichtsvorlagendownload(const QString& eintragname, const QDateTime& eintragdatum)
{
    const QUrl url = fileUrl(eintragname);
    if (url.isEmpty() || !needsFetch(eintragname, eintragdatum))
        return;
    const QString target = localPath(eintragname);
    QElapsedTimer elapsed;
    elapsed.start();
    if (m_progress)
        m_progress->setCancelButtonText(QStringLiteral("Cancel"));
    showProgress(eintragname, url, 0, -1, 0);
    const WebFetchResult result = WebFetch::download(
        url, target, m_timeoutMs, "WebCopy",
        [&](qint64 received, qint64 total) { showProgress(eintragname, url, received, total, elapsed.elapsed()); },
        !m_progress.isNull());
    m_cancelled = result.cancelled;
    m_unanswered = result.unanswered;
    if (m_progress) {
        if (result.ok) {
            // The copy is complete: the window says so, and there is nothing left to cancel. The
            // caption comes first, so that the last step, which the modal window draws, shows it.
            m_progress->setCancelButtonText(QStringLiteral("Close"));
            const qint64 size = QFileInfo(target).size();
            showProgress(eintragname, url, size, size, elapsed.elapsed());
        }
        m_progress->hide();
        m_progress->reset();
    }
    // Like the database the program creates: only this user may read the workstation's settings.
    if (result.ok && eintragname == localSettingsFile())
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TemplateDownload::showProgress(const QString& name, const QUrl& url, qint64 received, qint64 total,
                                    qint64 elapsedMs)
{
    // Without widgets (a console run) the copy goes on without its window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!m_progress) {
        m_progress = new QProgressDialog(m_window);
        m_progress->setObjectName(progressWindowName());
        m_progress->setWindowTitle(QStringLiteral("Downloading"));
        m_progress->setCancelButtonText(QStringLiteral("Cancel"));
        // It only reports: it closes itself and never waits for an answer.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        // The wait lets the Cancel click through; the rest of the program must not take input then.
        m_progress->setWindowModality(Qt::ApplicationModal);
        QObject::connect(m_progress, &QProgressDialog::canceled, [] { WebFetch::cancel(); });
    }
    QStringList lines;
    lines << QStringLiteral("File : %1").arg(name) << QStringLiteral("from %1").arg(url.toDisplayString())
          << QStringLiteral("to %1").arg(QDir::toNativeSeparators(localPath(name)));
    if (total > 0) {
        const int percent = int(received * 100 / total);
        lines << QStringLiteral("Progress : %1 of %2 (%3 % completed)")
                     .arg(kilobytes(received), kilobytes(total))
                     .arg(percent);
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
    } else {
        lines << QStringLiteral("Progress : %1").arg(kilobytes(received));
        m_progress->setRange(0, 0);
    }
    const double seconds = elapsedMs / 1000.0;
    const double rate = seconds > 0 ? received / 1024.0 / seconds : 0;
    lines << QStringLiteral("Transfer rate : %1 KB/s").arg(QLocale().toString(rate, 'f', 1));
    if (total > 0 && rate > 0)
        lines << QStringLiteral("Estimated time left : %1")
                     .arg(duration(qint64((total - received) / 1024.0 / rate * 1000)));
    lines << QStringLiteral("Elapsed time : %1").arg(duration(elapsedMs));
    m_progress->setLabelText(lines.join(QLatin1Char('\n')));
    if (!m_progress->isVisible())
        m_progress->show();
}
