#include "TGF.h"

#include "FocusHelper.h"
#include "FormFitting.h"
#include "ProgramIni.h"
#include "WebLinks.h"

#include "ServicesGlobals.h"
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include "data/Globals.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Cp1252.h"
#include "platform/DataSet.h"
#include "platform/DesktopOpen.h"
#include "platform/Prompt.h"
#include "platform/WebFetch.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

#include <vector>

TWebData::TWebData(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("WebData1"));
}

QString TWebData::scan(const QUrl& url, const QString& first, const QString& from, const QString& to) const
{
    const WebFetchResult page = WebFetch::get(url, m_timeoutMs, m_userAgent);
    if (!page.ok)
        return {};
    return cut(QString::fromUtf8(page.body), first, from, to);
}

QString TWebData::cut(const QString& page, const QString& first, const QString& from, const QString& to)
{
    qsizetype i = page.indexOf(first);
    if (i < 0)
        return {};
    i = page.indexOf(from, i + first.size());
    if (i < 0)
        return {};
    const qsizetype start = i + from.size();
    const qsizetype end = page.indexOf(to, start);
    if (end < 0)
        return {};
    return page.mid(start, end - start);
}

TGF::TGF(QObject* parent) : QObject(parent), WebData1(new TWebData(this)), AdvFocusHelper1(new FocusHelper(this))
{
    setObjectName(QStringLiteral("GF"));
    m_urlOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The web servers are set in the program INI; without them the program works offline.
    if (IniFile) {
        m_helpBaseUrl = IniFile->serverBase(ProgramIni::Server::Help);
        m_webBaseUrl = IniFile->serverBase(ProgramIni::Server::PublicAddress);
    }
    localconnect = new Connection(this, QStringLiteral("localconnect"));
    tablelocalsysdat = new DataSet(localconnect, QStringLiteral("tablelocalsysdat"), this);
    tablelocalsysdat->setTableName(QStringLiteral("localsysdat"));
}

void TGF::writelogentry(const QString& entrytext)
{
    // A lost entry must never stop the caller.
    try {
        // Without a log folder the entry would land in whatever the current folder is.
        if (LogDir.isEmpty())
            return;
        LogFileName = LogDir + Clock::today().toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt");
        QFile file(LogFileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QDateTime now = Clock::now();
        const QString line = now.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
                             now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + entrytext +
                             QStringLiteral("\r\n");
        // One write, so that entries of several instances do not interleave; in the code page the
        // log is read in, so that "€", dashes and quotes survive.
        file.write(Cp1252::encode(line));
    } catch (...) {
    }
}

QString TGF::getuserfromwindows()
{
    const QString unknown = QStringLiteral("Unknown");
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return unknown;
    const QString name = QString::fromLocal8Bit(found->pw_name);
    // The name has to fit the 255 characters the stamps were made for, terminator included.
    if (name.isEmpty() || name.size() > 254)
        return unknown;
    return name;
}

QString TGF::lowerAZ(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

QUrl TGF::helpUrl(const QString& urlpart) const
{
    return WebFetch::underBase(m_helpBaseUrl, QStringLiteral("/hilfe4/") + lowerAZ(urlpart));
}

void TGF::hilfeaufruf(const QString& urlpart)
{
    const QUrl url = helpUrl(urlpart);
    if (url.isEmpty()) {
        Prompt::current().message(WebLinks::notConfigured(ProgramIni::Server::Help));
        return;
    }
    openUrl(url);
}

void TGF::openUrl(const QUrl& url)
{
    if (m_urlOpener && !url.isEmpty())
        m_urlOpener(url);
}

bool TGF::startProgram(const QString& program)
{
    if (m_programStarter)
        return m_programStarter(program);
    return QProcess::startDetached(program, {}, ExePath);
}

bool TGF::checkinternetconnection()
{
    const QUrl url = WebFetch::underBase(m_webBaseUrl, QStringLiteral("/myip.php"));
    OeffentlicheIP = url.isEmpty()
                         ? QString()
                         : WebData1->scan(url, QStringLiteral("IP"), QStringLiteral("ADR"), QStringLiteral("</"));
    return !OeffentlicheIP.isEmpty();
}

namespace {
// Settings of the run for every control of a fitted window, by kind.
void fitControl(QWidget* control, double ratio)
{
    if (auto* grid = qobject_cast<QTableView*>(control)) {
        QFont font(FontName);
        font.setPointSizeF(FontSize * ratio);
        grid->setFont(font);
        grid->horizontalHeader()->setFont(font);
        const bool alternate = AlternatingRowColor != ProgramIni::NoColor;
        grid->setAlternatingRowColors(alternate);
        if (alternate) {
            // That colour alone: the others follow the style, also when it changes later.
            QPalette palette;
            palette.setColor(QPalette::AlternateBase, ProgramIni::toColor(AlternatingRowColor));
            grid->setPalette(palette);
        }
        const bool hasMenu =
            grid->contextMenuPolicy() == Qt::CustomContextMenu || grid->contextMenuPolicy() == Qt::ActionsContextMenu;
        grid->setToolTip(hasMenu
                             ? QStringLiteral("Hier finden Sie spezielle Funktionen über re.Maustaste (Kontextmenü)")
                             : QString());
        if (!hasMenu) {
            // The style's text colour: black on the light styles, readable on the dark ones.
            QPalette titles;
            titles.setColor(QPalette::ButtonText, QGuiApplication::palette().color(QPalette::ButtonText));
            grid->horizontalHeader()->setPalette(titles);
        }
        return;
    }
    if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
        qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control) ||
        qobject_cast<QGroupBox*>(control)) {
        // Follows the window's font.
        control->setFont(QFont());
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
}
} // namespace

void TGF::translation(QWidget* formname)
{
    if (!formname)
        return;
    // Fitting works from the size the window was designed with, never from a size an earlier fit
    // or a stored placement gave it, so fitting again or starting again changes nothing. A window
    // may name its design size in the property "designSize"; otherwise its size at the first fit.
    QVariant design = formname->property("designSize");
    if (!design.isValid()) {
        design = formname->size();
        formname->setProperty("designSize", design);
    }
    const QScreen* screen = formname->screen() ? formname->screen() : QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    // A size and place the user gave the window (a stored placement) stay, as long as the window
    // fits the work area with them.
    const bool keptByUser = formname->property("userPlacement").toBool() && formname->width() <= WorkareaBreite &&
                            formname->height() <= WorkareaHoehe;
    const bool placedByUser = formname->isMaximized() || formname->isFullScreen() || keptByUser;
    double ratio = 1.0;
    if (const auto fit = fitForm(design.toSize(), ScaleFactor, QSize(WorkareaBreite, WorkareaHoehe))) {
        ratio = fit->contentScale;
        if (!placedByUser) {
            formname->move(fit->geometry.topLeft() + origin);
            formname->resize(fit->geometry.size());
        }
    } else if (ScaleFactor != 100 && formname->size() != design.toSize() && !placedByUser) {
        formname->resize(design.toSize()); // an earlier scale no longer fits
    }
    formname->setProperty("contentScale", ratio);

    // The contents scale with the window: its font and the fonts its controls set for themselves.
    formname->setFont(scaledFont(formname));
    const QList<QWidget*> controls = formname->findChildren<QWidget*>();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        QWidget* control = *it;
        // A style sheet keeps the font a control had when the sheet was set: one that names no font
        // is given the window's font, as the others inherit it.
        const bool sheetOnly =
            control->property("followsWindowFont").toBool() ||
            (!control->styleSheet().isEmpty() && !control->styleSheet().contains(QLatin1String("font")) &&
             !control->testAttribute(Qt::WA_SetFont));
        if (sheetOnly) {
            control->setProperty("followsWindowFont", true);
            control->setFont(formname->font());
        } else if (control->testAttribute(Qt::WA_SetFont) && !qobject_cast<QTableView*>(control)) {
            QVariant own = control->property("designPointSize");
            if (!own.isValid()) {
                own = control->font().pointSizeF();
                control->setProperty("designPointSize", own);
            }
            if (own.toDouble() > 0) {
                QFont font = control->font();
                font.setPointSizeF(own.toDouble() * ratio);
                control->setFont(font);
            }
        }
        fitControl(*it, ratio);
    }
}

QFont TGF::scaledFont(const QWidget* window)
{
    const QVariant ratio = window ? window->property("contentScale") : QVariant();
    QFont font(FontName);
    font.setPointSizeF(FontSize * (ratio.isValid() ? ratio.toDouble() : 1.0));
    return font;
}

QString TGF::notOpenedMessage(const QString& path)
{
    return QStringLiteral("Die Datei wurde gespeichert unter:\n%1\n\nSie konnte nicht geöffnet werden, weil kein "
                          "Programm für diese Dateiart eingerichtet ist. Öffnen Sie sie bitte von dort aus.")
        .arg(QDir::toNativeSeparators(path));
}

bool TGF::openWrittenFile(const QString& path)
{
    const bool opened = m_fileOpener ? m_fileOpener(path) : DesktopOpen::openFile(path);
    if (!opened)
        Prompt::current().message(notOpenedMessage(path));
    return opened;
}

bool TGF::WebConnect1Connected() const
{
    // The maker's servers are reachable only where they are configured; whether they answer is
    // left to each request and its time-out.
    if (!IniFile)
        return false;
    for (auto server : {ProgramIni::Server::Update, ProgramIni::Server::Downloads, ProgramIni::Server::PublicAddress}) {
        if (IniFile->serverBase(server).isValid())
            return true;
    }
    return false;
}
