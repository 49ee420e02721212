#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QProgressDialog;

// Brings the report layouts and support files of the program folder up to date from the download
// server: a file is fetched when it is missing or older than the date fixed for it below. Only the
// program folder is compared and written, never the user's own layouts.
class TemplateDownload
{
public:
    struct Entry
    {
        QString name;
        QDate date;
    };

    // `programFolder` is ExePath; an empty `downloadBase` keeps the check offline. The progress window
    // is centred on `window`.
    TemplateDownload(const QString& programFolder, const QUrl& downloadBase, QWidget* window = nullptr);
    ~TemplateDownload();
    TemplateDownload(const TemplateDownload&) = delete;
    TemplateDownload& operator=(const TemplateDownload&) = delete;

    static QString serverFolder() { return QStringLiteral("/secure/VovozIdizada/"); }
    // Holds the workstation's own settings: fetched when missing, never replaced.
    static QString localSettingsFile() { return QStringLiteral("grunddat.mdb"); }
    // Object name of the progress window.
    static QString progressWindowName() { return QStringLiteral("WebCopy1"); }

    // The files in the order they are checked; "changelog.txt" goes with the program's build date.
    static QList<Entry> entries(const QDate& buildDate);

    // By default the date of the program file, which the linker wrote.
    QDate buildDate() const;
    void setBuildDate(const QDate& date) { m_buildDate = date; }
    // Without data for this long, a file is given up until the next check.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    QUrl fileUrl(const QString& name) const;

    // Missing, or last written before `reference` (a file of the reference day itself is current).
    bool needsFetch(const QString& name, const QDateTime& reference) const;

    // Works through entries(buildDate()); Cancel in the progress window ends it, and so does the
    // first file for which the server cannot be reached or does not answer in time.
    void Berichtsvorlagencheck();
    // Fetches one file when needsFetch(); a failed or cancelled fetch leaves the old file and is tried
    // again at the next check.
    void Berichtsvorlagendownload(const QString& eintragname, const QDateTime& eintragdatum);

private:
    QString localPath(const QString& name) const;
    void showProgress(const QString& name, const QUrl& url, qint64 received, qint64 total, qint64 elapsedMs);

    QString m_programFolder;
    QUrl m_downloadBase;
    QPointer<QWidget> m_window;
    QPointer<QProgressDialog> m_progress;
    QDate m_buildDate;
    int m_timeoutMs = 30000;
    bool m_cancelled = false;
    bool m_unanswered = false;
};
