#pragma once

#include "../services/GlobalsScope.h"
#include "DataModuleFixture.h"
#include "TestDatabase.h"
#include "data/Globals.h"
#include "services/LogAndWeb.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "ui/ProgramParts.h"

#include <QDir>
#include <QUrl>
#include <memory>

// The data module on a test database of either engine with the services module beside it, as the
// program has them once connected, so that a page or dialog can be built on `parts` and driven on
// its own. Help pages and opened files are recorded instead of shown.
class PageBook
{
public:
    PageBook(const TestDatabase& db, const QString& folder) : m(db)
    {
        globals.set(DM2, &m.dm);
        globals.set(ExePath, QDir(folder).absolutePath() + QLatin1Char('/'));
        globals.set(ReportsDir, ExePath + QStringLiteral("EigeneBerichte/"));
        gf = std::make_unique<TGF>();
        globals.set(GF, gf.get());
        gf->logAndWeb().setHelpBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        gf->logAndWeb().setUrlOpener([this](const QUrl& url) { urls << url.toString(); });
        gf->logAndWeb().setFileOpener([this](const QString& path) {
            files << path;
            return true;
        });
        parts.dm = &m.dm;
        parts.gf = gf.get();
    }

    // The customer and kind tables open, as the connection step leaves them.
    void openMasterData()
    {
        m.dm.tablekunden->open();
        m.dm.tablePalettenarten->open();
    }

    DataModuleFixture m;
    std::unique_ptr<TGF> gf;
    ProgramParts parts;
    QStringList urls;
    QStringList files;
    // Last, so that the modules' globals go back before the modules do.
    GlobalsScope globals;
};
