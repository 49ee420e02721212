/*
 * Hands a statement's lines and bound values over to a data set.
 */
#include "SqlStatement.h"

#include "DataSet.h"

void replaceStatement(DataSet* dataSet, const SqlStatement& statement)
{
    dataSet->close();
    dataSet->sql() = statement.lines;
    dataSet->setParams(statement.values);
}
