#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class DataSet;

// A statement: its lines and the values bound to its "?" in order. Values never enter the text.
// The connection runs it (execute, select, scalar), or a data set takes it over (replaceStatement).
struct SqlStatement
{
    QStringList lines;
    QVariantList values;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// Puts the statement into a closed data set: the data set is closed (a pending edit is posted by
// its rules first), its SQL replaced and its parameters bound; the caller opens or executes it.
void replaceStatement(DataSet* dataSet, const SqlStatement& statement);
