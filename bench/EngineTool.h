// The engine's own command-line tool, as the yardstick of a step: sqlite3 on the book's file, psql
// on its database, the rows of each statement written to /dev/null.

#pragma once

#include "platform/Connection.h"
#include "platform/Errors.h"
#include "platform/SqlDialect.h"
#include "platform/SqlStatement.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <algorithm>
#include <limits>

// A statement of a tool's script; rows: it returns rows, which psql reads by COPY ... TO STDOUT.
struct ToolStatement
{
    SqlStatement statement;
    bool rows = true;
};

class EngineTool
{
public:
    explicit EngineTool(const ConnectionSettings& settings) : m_settings(settings) {}

    // The seconds the tool takes for the statements, run as one script, less what it takes to start
    // and connect (a script of "SELECT 1"); throws DbError with the tool's text when it fails.
    double seconds(const QList<ToolStatement>& statements)
    {
        if (m_start < 0) {
            m_start = std::numeric_limits<double>::max();
            for (int i = 0; i < 5; ++i)
                m_start = std::min(m_start, run({{{{QStringLiteral("SELECT 1")}, {}}, true}}));
        }
        return std::max(run(statements) - m_start, 1e-4);
    }

    // The statement with its values written into it as the engine reads them.
    static QString inlined(const SqlStatement& statement, const SqlDialect& dialect)
    {
        const QString text = statement.text();
        QString result;
        qsizetype next = 0;
        bool quoted = false;
        for (const QChar c : text) {
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            if (c != QLatin1Char('?') || quoted) {
                result += c;
                continue;
            }
            result += literal(dialect.bindValue(statement.values.value(next++)), dialect);
        }
        return result;
    }

private:
    static QString literal(const QVariant& value, const SqlDialect& dialect)
    {
        if (value.isNull())
            return QStringLiteral("NULL");
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            return dialect.boolLiteral(value.toBool());
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(value.toDouble(), 'g', 17);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return QString::number(value.toLongLong());
        default:
            return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        }
    }

    double run(const QList<ToolStatement>& statements) const
    {
        const bool server = m_settings.engine == Engine::Postgres;
        const SqlDialect dialect(m_settings.engine);
        QString script = server ? QString() : QStringLiteral(".timeout 10000\n");
        for (const ToolStatement& s : statements) {
            const QString text = inlined(s.statement, dialect);
            script +=
                server && s.rows ? QStringLiteral("COPY (%1) TO STDOUT;\n").arg(text) : text + QStringLiteral(";\n");
        }
        QTemporaryFile file;
        if (!file.open())
            throw DbError(QStringLiteral("no script file for the tool"));
        file.write(script.toUtf8());
        file.close();

        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        if (server) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGHOST"), m_settings.host);
            env.insert(QStringLiteral("PGPORT"), QString::number(m_settings.port));
            env.insert(QStringLiteral("PGUSER"), m_settings.user);
            env.insert(QStringLiteral("PGPASSWORD"), m_settings.password);
            env.insert(QStringLiteral("PGDATABASE"), m_settings.database);
            tool.setProcessEnvironment(env);
            tool.setProgram(QStringLiteral("psql"));
            tool.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                               QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), file.fileName()});
        } else {
            tool.setStandardInputFile(file.fileName());
            tool.setProgram(QStringLiteral("sqlite3"));
            tool.setArguments({QStringLiteral("-batch"), m_settings.file});
        }
        QElapsedTimer timer;
        timer.start();
        tool.start();
        const bool done = tool.waitForFinished(-1);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const QString errors = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
        if (!done || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0 || !errors.isEmpty())
            throw DbError(QStringLiteral("%1 failed: %2\n%3").arg(tool.program(), errors, script.left(2000)));
        return seconds;
    }

    ConnectionSettings m_settings;
    double m_start = -1;
};
