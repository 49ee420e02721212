#pragma once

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
        DM2 = dm.get();
        gf = std::make_unique<TGF>();
        GF = gf.get();
        checker = std::make_unique<TDatabaseChecker>(*dm);
        DatabaseChecker = checker.get();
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
        form.reset();
        DatabaseChecker = nullptr;
        checker.reset();
        GF = nullptr;
        gf.reset();
        DM2 = nullptr;
        dm.reset();
        qunsetenv("VOVOZIDIZADA_PROGRAM_DIR");
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TDM2> dm;
    std::unique_ptr<TGF> gf;
    std::unique_ptr<TDatabaseChecker> checker;
    QStringList statuses;
    QList<int> progresses;
    bool menusOff = true;
};

// What each test of the running program works in: a folder of its own, the prompts recorded
// instead of shown, and the working folder put back afterwards.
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
    }
    void endProgramTest()
    {
        Prompt::install(nullptr);
        QDir::setCurrent(m_startDir);
        m_dir.reset();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingPrompt m_prompt;
    QString m_startDir;
};
