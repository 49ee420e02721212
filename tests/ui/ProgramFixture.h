#pragma once

#include "../services/GlobalsScope.h"
#include "TestSupport.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Prompt.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "ui/TForm1.h"

#include <QDir>
#include <QMenuBar>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// The program as it starts: window, data module, services module and checker on a program folder
// of its own, with the settings file the build lays there.
class Program
{
public:
    explicit Program(const QString& folder, bool withSettingsFile = true)
    {
        if (withSettingsFile)
            LocalSettings::createFile(QDir(folder).filePath(QStringLiteral("grunddat.mdb")));
        qputenv("VOVOZIDIZADA_PROGRAM_DIR", folder.toLocal8Bit());
        form = std::make_unique<TForm1>();
        dm = std::make_unique<TDM2>();
        globals.set(DM2, dm.get());
        gf = std::make_unique<TGF>();
        globals.set(GF, gf.get());
        checker = std::make_unique<TDatabaseChecker>(*dm);
        globals.set(DatabaseChecker, checker.get());
        QObject::connect(form.get(), &TForm1::startupStep, form.get(), [this](const QString& status, int progress) {
            if (!status.isEmpty())
                statuses << status;
            if (progress >= 0 && (progresses.isEmpty() || progresses.last() != progress))
                progresses << progress;
            // The menus are off while the sequence runs.
            menusOff = menusOff && !form->ActionMainMenuBar1->isEnabled();
        });
    }
    ~Program()
    {
        // The window goes while the modules it works on are still there; they follow after
        // `globals` has put their globals back.
        form.reset();
        qunsetenv("VOVOZIDIZADA_PROGRAM_DIR");
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TDM2> dm;
    std::unique_ptr<TGF> gf;
    std::unique_ptr<TDatabaseChecker> checker;
    QStringList statuses;
    QList<int> progresses;
    bool menusOff = true;
    // Last, so that it ends first: what the program set in the globals goes back before the modules.
    GlobalsScope globals;
};

// What each test of the running program works in: a folder of its own, the prompts recorded
// instead of shown, and the working folder and the globals put back afterwards.
class ProgramTestBase
{
protected:
    void startProgramTests()
    {
        TestSupport::useGermanLocale();
        m_startDir = QDir::currentPath();
    }
    void beginProgramTest()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompt = RecordingPrompt();
        Prompt::install(&m_prompt);
        m_globals.emplace();
    }
    void endProgramTest()
    {
        Prompt::install(nullptr);
        QDir::setCurrent(m_startDir);
        m_dir.reset();
        m_globals.reset();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingPrompt m_prompt;
    QString m_startDir;
    std::optional<GlobalsScope> m_globals;
};
