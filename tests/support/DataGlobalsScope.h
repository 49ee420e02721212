#pragma once

#include "data/Globals.h"

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// The data layer's globals as they were when the scope began, put back when it ends. A test sets
// globals through it, `globals.set(WindowsUser, QStringLiteral("anna")).set(IsSqlServer, true)`,
// and whatever the code under test changes in them is undone as well, so that nothing carries
// over into the next test. Scopes end in the reverse order of their start, as locals and members
// do: one that ended out of turn would put back stale values, so it stops the test program.
class DataGlobalsScope
{
public:
    DataGlobalsScope() : m_outer(s_innermost)
    {
        s_innermost = this;
        keep(DM2, DatabaseChecker, IsSqlServer, WindowsUser, ExePath, LogDir, SqlServerAdresse, SqlDatenbankname,
             SqlBenutzername, SqlPasswort, SqlProvider, ConnString, ArchiveDir);
    }
    ~DataGlobalsScope()
    {
        if (s_innermost != this)
            qFatal("A scope of globals ends while one begun after it is still open");
        for (auto restore = m_restore.rbegin(); restore != m_restore.rend(); ++restore)
            (*restore)();
        s_innermost = m_outer;
    }
    DataGlobalsScope(const DataGlobalsScope&) = delete;
    DataGlobalsScope& operator=(const DataGlobalsScope&) = delete;

    // Sets a global, or one slot of the report globals, until the scope ends; `{}` empties it.
    template <typename T, typename V = T> DataGlobalsScope& set(T& global, V&& value)
    {
        keep(global);
        global = std::forward<V>(value);
        return *this;
    }

protected:
    template <typename... T> void keep(T&... globals) { (keepOne(globals), ...); }

private:
    template <typename T> void keepOne(T& global)
    {
        m_restore.push_back([&global, old = global] { global = old; });
    }

    static inline DataGlobalsScope* s_innermost = nullptr;
    DataGlobalsScope* m_outer;
    std::vector<std::function<void()>> m_restore;
};
